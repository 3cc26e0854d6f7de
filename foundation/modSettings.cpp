/*
 * Reads and writes settings in a profile file and restores window placements and list-view layouts
 * from it. Values pass through SettingValue, which keeps them as text with the user's decimal
 * separator. They are escaped so line breaks and quotes survive a one-line entry. Writes go
 * straight to the file unless an IniSaveGroup is open on it. Nested groups share one
 * PrivateProfileEdit, keyed by file name, and only the outermost group's end commits it; reads see
 * the pending changes. ReadOr and the SettingTo converters turn text into numbers, logging and
 * falling back on text that does not convert.
 */
#include "foundation/modSettings.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>

#include "foundation/modHelpers.h"
#include "foundation/modListView.h"
#include "foundation/modMain.h"
#include "platform/Error.h"
#include "platform/Numeric.h"
#include "platform/PrivateProfile.h"

namespace {

// Reads ask for at most 4095 characters.
constexpr int32_t kValueBuffer = 4096;

std::string LocaleNumber(std::string text) {
  // Only "." is replaced: 1.5 is stored as 1,5 when the separator is a comma.
  if (DecimalSeparator != ".") text = ReplaceText(text, ".", DecimalSeparator);
  return text;
}

// Most values hold neither a line break nor a quote (nor a "?"), and pass as they are.
std::string Escape(std::string_view text) {
  if (text.find("\r\n") == std::string_view::npos && text.find(QuoteChar) == std::string_view::npos)
    return std::string(text);
  // CR LF becomes ?||? and a quote becomes ?QQ?; a lone CR or LF is left as it is.
  return ReplaceText(ReplaceText(text, "\r\n", "?||?"), QuoteChar, "?QQ?");
}
void Unescape(std::string& text) {
  // Only text that holds a "?" can hold an escape, so any other text skips both replacements.
  if (text.find('?') != std::string::npos) text = ReplaceText(ReplaceText(text, "?||?", "\r\n"), "?QQ?", QuoteChar);
}

// An empty file argument means the program's settings file.
std::string_view FileOf(std::string_view iniFile) { return iniFile.empty() ? std::string_view(IniFileName) : iniFile; }

// The open save groups, by file: the changes collected so far and how many groups share them.
struct OpenGroup {
  std::unique_ptr<PrivateProfileEdit> edit;
  // The number of live IniSaveGroup objects on this file: the edit is made by the first and
  // committed by the last.
  int depth = 0;
};
std::map<std::string, OpenGroup, std::less<>>& OpenGroups() {
  // A function-local static, so the map exists before the first group is made.
  static std::map<std::string, OpenGroup, std::less<>> groups;
  return groups;
}
PrivateProfileEdit* GroupOf(std::string_view file) {
  auto& groups = OpenGroups();
  // Skips the lookup when no group is open.
  if (groups.empty()) return nullptr;
  auto it = groups.find(file);
  return it == groups.end() ? nullptr : it->second.edit.get();
}

// Cleared again by ResetSettingsReports.
bool g_notSavedTold = false;

// The settings could not be written: logged every time, the user told once per run.
void ReportNotSaved(const std::string& file, int err) {
  Error e = Error::System(err, "modSettings.SaveIniSetting");
  std::string text = "The settings could not be saved to " + file + ": " + e.Description +
                     "\r\nThe file keeps its earlier settings.";
  // Also printed to standard error, so the failure shows even when debug mode is off and
  // LogErrorReport writes nothing.
  std::fprintf(stderr, "Torvan: the settings could not be saved to %s: %s\n", file.c_str(), e.Description.c_str());
  LogErrorReport(e.Number, text, e.Source);
  if (g_notSavedTold) return;
  g_notSavedTold = true;
  ShowErrorReport(e.Number, text, e.Source);
}

// A stored value converted, or the fallback when it is no value of that kind.
template <class T>
T ReadOr(std::string_view section, std::string_view key, T fallback, const SettingValue& defaultValue,
         const std::function<T(std::string_view)>& convert, const char* source) {
  // The default goes in as text too. When the key is absent, convert sees the default, and the
  // fallback is used only when that text does not convert either.
  std::string text = GetIniSetting("", section, key, defaultValue);
  try {
    return convert(text);
  } catch (const Error& e) {
    LogErrorReport(e.Number, e.Description + " (" + std::string(section) + ", " + std::string(key) + ")", source);
    return fallback;
  }
}

}  // namespace

// Goes through DblToStr and then the locale separator: 0.25 is stored as 0,25 under a comma
// locale.
SettingValue::SettingValue(double value) : m_text(LocaleNumber(DblToStr(value))) {}

SettingValue::SettingValue(float value) {
  // Single-precision values read back from their shortest form (7 digits at most).
  char buf[32];
  // to_chars with no format gives the shortest text that reads back to the same float, so 0.1f
  // gives "0.1".
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  std::string s(buf, r.ptr);
  // Non-finite values and exponent forms are written by DblToStr instead, in its 1E-05 style.
  if (!std::isfinite(value) || s.find('e') != std::string::npos) s = DblToStr(value);
  m_text = LocaleNumber(s);
}

IniSaveGroup::IniSaveGroup(std::string_view iniFile) : m_file(std::string(FileOf(iniFile))) {
  OpenGroup& g = OpenGroups()[m_file];
  // Only the first group on a file creates the edit; inner groups just raise the depth.
  if (g.depth++ == 0) g.edit = std::make_unique<PrivateProfileEdit>(m_file);
}

IniSaveGroup::~IniSaveGroup() {
  auto& groups = OpenGroups();
  auto it = groups.find(m_file);
  // An inner group only lowers the count. The outermost erases the entry before committing, so a
  // save made while reporting goes to the file directly.
  if (it == groups.end() || --it->second.depth > 0) return;
  std::unique_ptr<PrivateProfileEdit> edit = std::move(it->second.edit);
  groups.erase(it);
  try {
    // An edit with no changes writes nothing; a failed commit is reported with the edit's error
    // number.
    if (edit && edit->Changed() && !edit->Commit()) ReportNotSaved(m_file, edit->ErrorNumber());
  } catch (...) {
    // A report that itself fails must not end the program from a destructor.
  }
}

void SaveIniSetting(std::string_view, std::string_view section, std::string_view key, const SettingValue& value,
                    std::string_view iniFile) {
  const std::string_view file = FileOf(iniFile);
  // With no file name at all, as before Main sets the settings file, nothing is stored.
  if (file.empty()) return;
  int err = 0;
  if (PrivateProfileEdit* edit = GroupOf(file)) {
    // A file that cannot be read is reported when the group ends.
    (void)edit->Set(section, key, Escape(value.Text()));
    return;
  }
  const std::string name(file);
  // Outside a group each call writes the file at once, and a failure is reported.
  if (!WritePrivateProfileString(section, key, Escape(value.Text()), name, &err)) ReportNotSaved(name, err);
}

std::string GetIniSetting(std::string_view, std::string_view section, std::string_view key,
                          const SettingValue& defaultValue, std::string_view iniFile) {
  std::string out;
  const std::string_view file = FileOf(iniFile);
  // Inside a group, reads come from the pending edit, so a value saved earlier in the same group
  // reads back before the commit.
  if (PrivateProfileEdit* edit = GroupOf(file)) edit->Get(section, key, defaultValue.Text(), out, kValueBuffer - 1);
  else GetPrivateProfileString(section, key, defaultValue.Text(), out, kValueBuffer - 1, std::string(file));
  Unescape(out);
  return out;
}

void ResetSettingsReports() { g_notSavedTold = false; }

double SettingToDbl(std::string_view text) { return StrToDbl(text); }
float SettingToSng(std::string_view text) {
  double v = StrToDbl(text);
  // A finite value beyond float's largest raises Overflow instead of becoming infinity; infinities
  // pass unchanged.
  if (std::isfinite(v) && std::fabs(v) > 3.4028234663852886e38) throw Error::Runtime(RtErr::Overflow);
  return static_cast<float>(v);
}
int32_t SettingToLng(std::string_view text) { return CLng(StrToDbl(text)); }
int16_t SettingToInt(std::string_view text) { return CInt(StrToDbl(text)); }
bool SettingToBool(std::string_view text) {
  try {
    return CBool(text);
  } catch (const Error&) {
    // Any text CBool rejects is read as a number, and nonzero counts as true.
    return StrToDbl(text) != 0;  // a number in the locale's form
  }
}

void SaveFormPlacement(IFormPlacement& form) {
  // One group, so up to five values go out in one commit.
  IniSaveGroup group;
  const std::string section = form.Name();
  const int16_t state = form.WindowState();
  // State 1 is stored as 0. Position and size are saved only in state 0, so a state-2 window keeps
  // its earlier stored size.
  SaveIniSetting("", section, "WindowState", state == 1 ? int16_t{0} : state);
  if (state != 0) return;
  SaveIniSetting("", section, "Left", CLng(form.Left()));
  SaveIniSetting("", section, "Top", CLng(form.Top()));
  SaveIniSetting("", section, "Width", CLng(form.Width()));
  SaveIniSetting("", section, "Height", CLng(form.Height()));
}

void LoadFormPlacement(IFormPlacement& form, bool positionOnly) {
  constexpr const char* src = "modSettings.LoadFormPlacement";
  const std::string section = form.Name();
  const int16_t current = form.WindowState();
  form.SetWindowState(ReadOr<int16_t>(section, "WindowState", current, current, SettingToInt, src));
  // A stored 1 also becomes 0; in state 2 the window keeps its present position and size.
  if (form.WindowState() == 1) form.SetWindowState(0);
  if (form.WindowState() == 2) return;
  // Values out of range are replaced, not clamped: a stored Left of 25000 becomes 100.
  auto ranged = [](float v, float lo, float hi, float replacement) { return v < lo || v > hi ? replacement : v; };
  float left = ranged(ReadOr<float>(section, "Left", form.Left(), form.Left(), SettingToSng, src), -400, 20000, 100);
  float top = ranged(ReadOr<float>(section, "Top", form.Top(), form.Top(), SettingToSng, src), -400, 20000, 100);
  if (positionOnly) {
    form.Move(left, top);
    return;
  }
  float width = ranged(ReadOr<float>(section, "Width", form.Width(), form.Width(), SettingToSng, src), 100, 30000, 400);
  float height =
      ranged(ReadOr<float>(section, "Height", form.Height(), form.Height(), SettingToSng, src), 100, 30000, 400);
  form.Move(left, top, width, height);
}

// The owner "Main", control "List1" and suffix "2" give "Main List1 2"; an empty part adds no
// blank.
std::string ControlKey(std::string_view controlName, std::string_view ownerText, std::string_view suffix) {
  std::string key(ownerText);
  if (!key.empty()) key += ' ';
  key += controlName;
  if (!suffix.empty()) {
    key += ' ';
    key += suffix;
  }
  return key;
}

void SaveListViewSettings(IListView& lv, std::string_view ownerText, std::string_view suffix) {
  IniSaveGroup group;
  const std::string section = ControlKey(lv.Name(), ownerText, suffix);
  for (int32_t c = 1; c <= lv.ColumnCount(); ++c)
    SaveIniSetting("", section, "Width " + lv.ColumnKey(c), CLng(lv.ColumnWidth(c)));
  SaveIniSetting("", section, "Sorted", lv.Sorted());
  SaveIniSetting("", section, "SortKey", lv.SortKey());
  SaveIniSetting("", section, "SortOrder", lv.SortOrder());
}

void LoadListViewSettings(IListView& lv, std::string_view ownerText, std::string_view suffix) {
  constexpr const char* src = "modSettings.LoadListViewSettings";
  const std::string section = ControlKey(lv.Name(), ownerText, suffix);
  for (int32_t c = 1; c <= lv.ColumnCount(); ++c) {
    float w = ReadOr<float>(section, "Width " + lv.ColumnKey(c), 1000, 1000, SettingToSng, src);
    // An absent width reads as 1000; any width is clamped to 10..50000 twips.
    lv.SetColumnWidth(c, w < 10 ? 10 : w > 50000 ? 50000 : w);
  }
  // Missing entries give an unsorted list, key 0 and ascending order.
  lv.SetSorted(ReadOr<bool>(section, "Sorted", false, false, SettingToBool, src));
  lv.SetSortKey(ReadOr<int16_t>(section, "SortKey", 0, 0, SettingToInt, src));
  lv.SetSortOrder(ReadOr<int32_t>(section, "SortOrder", 0, 0, SettingToLng, src));
}
