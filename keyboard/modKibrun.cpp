/*
 * Sets up the program-wide values, shows error reports, and saves and restores each window's
 * state, position and size in the settings file, in a section named after the window. InitGlobals
 * must run before the placement functions, because they all read or write IniFile. Loading reads
 * each value through ReadOr, which falls back to the window's present value and logs a conversion
 * error instead of raising it.
 */
#include "keyboard/modKibrun.h"

#include <cmath>
#include <functional>
#include <iostream>

#include "foundation/AppFolders.h"
#include "foundation/AppHooks.h"
#include "foundation/modMain.h"
#include "platform/Error.h"

namespace Kibrun {

std::string QuoteChar;
std::string IniFile;
bool InIDE = false;

void InitGlobals() {
  QuoteChar = "\"";
  IniFile = DataFolder() + ProgramName() + ".ini";
  InitCommonCtrls();
}

bool ShowErrorReport(int32_t number, const std::string& description, const std::string& source) {
  std::string text = FormatErrorReport(number, description, source);
  if (InIDE) {
    text += "\r\n\r\nDo you want to debug?";
    // Returns true for Yes and for any answer other than No.
    return ShowMessage(text, MsgBox::Critical | MsgBox::YesNo, kTitle) != MsgBox::ResultNo;
  }
  ShowMessage(text, MsgBox::Critical | MsgBox::OKOnly, kTitle);
  return false;
}

void LogLine(const std::string& text) { std::clog << kTitle << ": " << text << std::endl; }

void SaveWindowPlacement(IFormPlacement& window) {
  IniSaveGroup group(IniFile);
  const std::string section = window.Name();
  const int16_t state = window.WindowState();
  SaveIniSetting(kTitle, section, "WindowState", static_cast<int32_t>(state), IniFile);
  // A minimised (1) or maximised (2) window rewrites only its state, so the file keeps its last
  // normal rectangle for when it is restored.
  if (state == 1 || state == 2) return;
  // Rounds by the current rounding mode, which is to nearest by default; for example, 1234.6 twips
  // is stored as 1235.
  auto whole = [](float v) { return static_cast<int32_t>(std::nearbyint(v)); };
  SaveIniSetting(kTitle, section, "Left", whole(window.Left()), IniFile);
  SaveIniSetting(kTitle, section, "Top", whole(window.Top()), IniFile);
  SaveIniSetting(kTitle, section, "Width", whole(window.Width()), IniFile);
  SaveIniSetting(kTitle, section, "Height", whole(window.Height()), IniFile);
}

namespace {

// The current value is passed to GetIniSetting as text as the default, so a missing key reads back
// the present value. Only an Error thrown by convert is caught; it is logged with its section and
// key, and current is returned.
template <class T>
T ReadOr(const std::string& section, const char* key, T current, const std::function<T(std::string_view)>& convert) {
  const std::string text = GetIniSetting(kTitle, section, key, SettingValue(current), IniFile);
  try {
    return convert(text);
  } catch (const Error& e) {
    LogLine(FormatErrorReport(e.Number, e.Description + " (" + section + ", " + key + ")",
                              "modMain.LoadWindowPlacement"));
    return current;
  }
}

}  // namespace

void LoadWindowPlacement(IFormPlacement& window, bool positionOnly) {
  const std::string section = window.Name();
  // The state is applied first and then read back, so the state the window actually took decides
  // whether the position is read.
  window.SetWindowState(ReadOr<int16_t>(section, "WindowState", window.WindowState(), SettingToInt));
  const int16_t state = window.WindowState();
  if (state == 1 || state == 2) return;
  const float left = ReadOr<float>(section, "Left", window.Left(), SettingToSng);
  const float top = ReadOr<float>(section, "Top", window.Top(), SettingToSng);
  // With positionOnly, the window's size stays as it is.
  if (positionOnly) {
    window.Move(left, top);
    return;
  }
  const float width = ReadOr<float>(section, "Width", window.Width(), SettingToSng);
  const float height = ReadOr<float>(section, "Height", window.Height(), SettingToSng);
  window.Move(left, top, width, height);
}

}  // namespace Kibrun
