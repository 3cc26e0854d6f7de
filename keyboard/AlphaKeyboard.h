#pragma once

#include <functional>
#include <string>

#include "foundation/EntryKeys.h"
#include "keyboard/Desktop.h"

// What the keyboard program's alpha keyboard decides, without its window: in free typing its keys
// go to the window with the focus as key strings, in entry mode they edit its text box.
namespace Kibrun {

// The window's inner size in twips: the keys (and in entry mode the prompt line above them) with
// their margins; the width never changes.
constexpr double kKeyboardClientWidth = 11880;
constexpr double kKeysHeight = 2715;
constexpr double kPromptHeight = 735;
constexpr double KeyboardClientHeight(bool entryMode) {
  return entryMode ? kPromptHeight + kKeysHeight + 180 : kKeysHeight + 120;
}
// The tops of the prompt line and of the keys in either mode.
constexpr double kPromptTop = 60;
constexpr double KeysTop(bool entryMode) { return entryMode ? kPromptTop + kPromptHeight + 60 : 60; }

class AlphaKeyboard {
 public:
  explicit AlphaKeyboard(IDesktop& desktop) : m_desktop(desktop) {}

  // The latches (Shift, Ctrl, Alt until the next character key; Caps Lock until pressed again).
  AlphaKeys Keys;
  // The text box of entry mode.
  EntryText Field;
  // Lets pending window messages run once before keys are sent.
  std::function<void()> PendingMessages;

  bool EntryMode() const { return Keys.Editing; }
  void SetEntryMode(bool on) { Keys.Editing = on; }

  // Character keys: typed (free typing, waiting until they arrived) or put into Field; then the
  // latches of Shift, Ctrl and Alt go.
  void PressLetter(int index);
  void PressSymbol(int index);
  void PressSpace();
  // Editing keys: sent without waiting, or applied to Field; the latches stay.
  void PressEdit(EditKey key);

  // Enter and Esc: sent in free typing ("{ENTER}", "{ESC}"); in entry mode they are OK and Cancel.
  enum class Outcome { None, Ok, Cancel };
  Outcome PressEnter();
  Outcome PressEscape();

  // Shift, Ctrl and Alt off; Caps Lock stays.
  void ReleaseModifiers();

 private:
  // Keys, already behind the latches' prefix (KeyStrings), to the desktop after pending messages
  // ran once. Errors of a key are its own and end it.
  void SendKeyString(const std::string& keys, bool wait);

  IDesktop& m_desktop;
};

}  // namespace Kibrun
