#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

// What the touch entry keyboards decide, without their windows: the one-line text field they edit,
// the editing keys both share, the alpha keyboard's letter, symbol and modifier keys and the numeric
// key pad's sign key and limits. The windows copy their text field into an EntryText, press the key
// here and copy the result back.

// A one-line text field: its text (UTF-8) and its selection, start and length counted in
// characters. SelStart is the caret when nothing is selected.
struct EntryText {
  std::string Text;
  int32_t SelStart = 0;
  int32_t SelLength = 0;

  // The number of characters of Text.
  int32_t Length() const;
  // Sets the selection, held inside the text.
  void Select(int32_t start, int32_t length);
  void SelectAll() { Select(0, Length()); }
  // Replaces the selection by s; the caret ends after it.
  void Insert(std::string_view s);
};

enum class EditKey { Back, Delete, Home, End, Left, Right, SelectAll, Erase };

// The editing keys of both keyboards: Back deletes the character before the selection (or, at the
// start, the selection), Delete the selection or the character after the caret; Home, End, Left and
// Right move the caret (a selection collapses); Erase clears the text.
void PressEditKey(EntryText& field, EditKey key);

// The on-screen typewriter keyboard. Letter keys have the indexes 13..22 (q..p), 26..34 (a..l) and
// 38..44 (z..m); symbol keys 0..12, 23..25, 35, 36 and 45..47, each with a shifted and an unshifted
// symbol. The keys act only while Editing is set.
class AlphaKeys {
 public:
  static constexpr int KeyCount = 48;
  static bool IsLetterKey(int index);
  static bool IsSymbolKey(int index);
  // The key's lower-case letter / its two symbols; empty for an index that is no such key.
  static std::string Letter(int index);
  static std::string ShiftedSymbol(int index);
  static std::string UnshiftedSymbol(int index);

  // Back to the state of a freshly loaded window: not editing, every modifier off.
  void Reset();

  bool Editing = false;
  // Set by OK and Enter, cleared by Cancel and Esc (and by the start of each call).
  bool Accepted = false;

  bool CapsLock() const { return m_capsLock; }
  bool Shift() const { return m_shift; }
  bool Control() const { return m_control; }
  bool Alt() const { return m_alt; }
  void SetCapsLock(bool on) { m_capsLock = on; }
  void SetShift(bool on) { m_shift = on; }
  void SetControl(bool on) { m_control = on; }
  void SetAlt(bool on) { m_alt = on; }
  // Letters show and type in capitals while Caps Lock or Shift is on; symbol keys show and type
  // their shifted symbol while Shift is on.
  bool UpperCase() const { return m_capsLock || m_shift; }
  bool ShiftOn() const { return m_shift; }

  // Captions as the buttons show them, an ampersand doubled: the letter in the present case; the
  // shifted symbol alone while Shift is on, else both, the shifted one first.
  std::string LetterCaption(int index) const;
  std::string SymbolCaption(int index) const;

  // Type into the field (replacing its selection), then release Shift, Ctrl and Alt; Caps Lock
  // stays. Nothing happens while not editing or for an index that is no such key.
  void PressLetter(EntryText& field, int index);
  void PressSymbol(EntryText& field, int index);
  void PressSpace(EntryText& field);
  void PressEdit(EntryText& field, EditKey key);
  // OK / Enter and Cancel / Esc; true when the window is to be hidden (only while editing).
  bool PressOk();
  bool PressCancel();

 private:
  void Type(EntryText& field, std::string_view text);

  bool m_capsLock = false;
  bool m_shift = false;
  bool m_control = false;
  bool m_alt = false;
};

// The numeric key pad: a whole 32-bit number between two limits, both included. A limit at the
// end of the 32-bit range counts as absent.
class NumericKeys {
 public:
  static constexpr int32_t NoMinimum = std::numeric_limits<int32_t>::min();
  static constexpr int32_t NoMaximum = std::numeric_limits<int32_t>::max();
  // Key indexes: 0..9 the digits, 10 the decimal key (always disabled), 11 the sign.
  static constexpr int KeyCount = 12;
  static constexpr int DecimalKey = 10;
  static constexpr int SignKey = 11;

  // The start of a call: keeps the limits and clears Accepted.
  void Begin(int32_t minValue, int32_t maxValue);
  int32_t MinValue() const { return m_min; }
  int32_t MaxValue() const { return m_max; }
  bool ShowMinValue() const { return m_min != NoMinimum; }
  bool ShowMaxValue() const { return m_max != NoMaximum; }
  // The sign key is offered only when the lower limit is negative.
  bool SignEnabled() const { return m_min < 0; }

  bool Accepted = false;

  // A digit key: inserts its digit at the caret. The decimal key does nothing.
  void PressKey(EntryText& field, int index);
  // The sign key: "+" becomes "-" when negative values are allowed, a leading "-" goes when
  // non-negative values are; else a "-" is put in front when negative values are allowed. A change
  // the limits forbid beeps. The selection keeps its place relative to the digits.
  void PressSign(EntryText& field);
  void PressEdit(EntryText& field, EditKey key) { PressEditKey(field, key); }
  // OK: a text that is a whole number within the limits (a fraction is rounded half to even) is
  // accepted and true returned; anything else beeps and leaves the field as it is.
  bool PressOk(const EntryText& field);
  bool PressCancel();
  // The accepted number as plain decimal text ("+007" gives "7").
  std::string Result() const { return std::to_string(m_value); }

 private:
  int32_t m_min = NoMinimum;
  int32_t m_max = NoMaximum;
  int32_t m_value = 0;
};
