/*
 * Routes each key of the alpha keyboard either into the entry field through AlphaKeys' own
 * handlers or, in free typing, to the desktop as a key string that KeyStrings builds with the
 * latched modifier prefix. Character keys wait until delivered and then drop Shift, Ctrl and Alt.
 * Editing, Enter and Esc keys are sent without waiting and keep the latches.
 */
#include "keyboard/AlphaKeyboard.h"

#include "keyboard/KeyStrings.h"
#include "keyboard/modKibrun.h"

namespace Kibrun {

void AlphaKeyboard::SendKeyString(const std::string& keys, bool wait) {
  // An empty key string skips both the pending-message pump and the desktop.
  if (keys.empty()) return;
  try {
    if (PendingMessages) PendingMessages();
    m_desktop.SendKeys(keys, wait);
  } catch (const std::exception& e) {
    // A failed send is logged rather than thrown, so the calling key method still releases the
    // modifiers afterwards.
    LogLine(std::string("keys not sent: ") + e.what());
  }
}

void AlphaKeyboard::ReleaseModifiers() {
  Keys.SetShift(false);
  Keys.SetControl(false);
  Keys.SetAlt(false);
}

void AlphaKeyboard::PressLetter(int index) {
  if (EntryMode()) return Keys.PressLetter(Field, index);
  if (!AlphaKeys::IsLetterKey(index)) return;
  SendKeyString(LetterKeys(Keys, index), true);
  ReleaseModifiers();
}

void AlphaKeyboard::PressSymbol(int index) {
  if (EntryMode()) return Keys.PressSymbol(Field, index);
  if (!AlphaKeys::IsSymbolKey(index)) return;
  SendKeyString(SymbolKeys(Keys, index), true);
  ReleaseModifiers();
}

void AlphaKeyboard::PressSpace() {
  if (EntryMode()) return Keys.PressSpace(Field);
  SendKeyString(SpaceKeys(Keys), true);
  ReleaseModifiers();
}

void AlphaKeyboard::PressEdit(EditKey key) {
  if (EntryMode()) return Keys.PressEdit(Field, key);
  SendKeyString(EditKeys(Keys, key), false);
}

AlphaKeyboard::Outcome AlphaKeyboard::PressEnter() {
  if (EntryMode()) return Keys.PressOk() ? Outcome::Ok : Outcome::None;
  SendKeyString(KeyString(Keys, "{ENTER}"), false);
  return Outcome::None;
}

AlphaKeyboard::Outcome AlphaKeyboard::PressEscape() {
  if (EntryMode()) return Keys.PressCancel() ? Outcome::Cancel : Outcome::None;
  SendKeyString(KeyString(Keys, "{ESC}"), false);
  return Outcome::None;
}

}  // namespace Kibrun
