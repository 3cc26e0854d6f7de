/*
 * Implements the entry keyboards' editing on a UTF-8 string, counting positions in characters and
 * turning them into byte offsets only when text is replaced. Most edits are built from
 * EntryText::Select, which clamps the selection, and EntryText::Insert, which replaces it. Erase
 * and the sign key change Text directly and then reselect. AlphaKeys looks its keys up by index in
 * fixed tables. NumericKeys checks its limits only at OK.
 */
#include "foundation/EntryKeys.h"

#include <algorithm>
#include <array>

#include "foundation/AppHooks.h"
#include "foundation/modHelpers.h"
#include "platform/Error.h"
#include "platform/Numeric.h"
#include "platform/Text.h"

namespace {

// Continuation bytes have the form 10xxxxxx, so counting the other bytes counts characters: "é" is
// two bytes and one character.
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

int32_t CharCount(std::string_view s) {
  return static_cast<int32_t>(std::count_if(s.begin(), s.end(), [](char c) { return !IsContinuation(c); }));
}

// The byte offset of the character at a 0-based position (the end for positions past it).
size_t ByteOffset(std::string_view s, int32_t chars) {
  size_t i = 0;
  // For "aéb" and chars 2: the first step passes 'a' (i=1), the second passes 0xC3 and its
  // continuation byte (i=3), so 3 is returned.
  for (; i < s.size() && chars > 0; --chars) {
    ++i;
    while (i < s.size() && IsContinuation(s[i])) ++i;
  }
  return i;
}

// Beeps only when hooks are installed; otherwise it stays silent.
void Beep() {
  if (IAppHooks* hooks = AppHooks()) hooks->Beep();
}

struct SymbolKey {
  int index;
  const char* shifted;
  const char* unshifted;
};

// Indexes run along the physical rows, so the symbol keys fill the gaps that the letter rows
// leave.
constexpr std::array<SymbolKey, 21> kSymbols{{
    {0, "~", "`"},   {1, "!", "1"},   {2, "@", "2"},   {3, "#", "3"},   {4, "$", "4"},   {5, "%", "5"},
    {6, "^", "6"},   {7, "&", "7"},   {8, "*", "8"},   {9, "(", "9"},   {10, ")", "0"},  {11, "_", "-"},
    {12, "+", "="},  {23, "{", "["},  {24, "}", "]"},  {25, "|", "\\"}, {35, ":", ";"},  {36, "\"", "'"},
    {45, "<", ","},  {46, ">", "."},  {47, "?", "/"},
}};

const SymbolKey* FindSymbol(int index) {
  for (const SymbolKey& k : kSymbols)
    if (k.index == index) return &k;
  return nullptr;
}

// The three rows of letters and the index of each row's first key.
struct LetterRow {
  int first;
  const char* letters;
};
// Index 27 lies in the row that starts at 26, so it gives letters[1], "s".
constexpr std::array<LetterRow, 3> kLetterRows{{{13, "qwertyuiop"}, {26, "asdfghjkl"}, {38, "zxcvbnm"}}};

// A caption shows an ampersand doubled, as a single one marks an access key.
std::string Caption(std::string_view text) { return ReplaceText(text, "&", "&&"); }

}  // namespace

int32_t EntryText::Length() const { return CharCount(Text); }

void EntryText::Select(int32_t start, int32_t length) {
  const int32_t n = Length();
  SelStart = std::clamp(start, 0, n);
  // The length is limited to what is left after the start: with 5 characters, Select(4, 3) gives
  // SelStart 4 and SelLength 1.
  SelLength = std::clamp(length, 0, n - SelStart);
}

void EntryText::Insert(std::string_view s) {
  // The fields are public and may hold values out of range for Text, so the selection is clamped
  // before it becomes byte offsets.
  Select(SelStart, SelLength);
  const size_t from = ByteOffset(Text, SelStart);
  const size_t to = ByteOffset(Text, SelStart + SelLength);
  Text.replace(from, to - from, s);
  // The caret moves past the inserted characters, not its bytes.
  SelStart += CharCount(s);
  SelLength = 0;
}

void PressEditKey(EntryText& field, EditKey key) {
  field.Select(field.SelStart, field.SelLength);
  const int32_t s = field.SelStart;
  const int32_t n = field.Length();
  switch (key) {
    case EditKey::Back:
      // The character before the selection goes; the selection itself stays unless it is at the start.
      if (s > 0) {
        // Only the one character before the selection is removed; the caret ends at s-1 and the
        // selected text stays.
        field.Select(s - 1, 1);
        field.Insert("");
      } else if (field.SelLength > 0) {
        field.Insert("");
      }
      break;
    case EditKey::Delete:
      if (s < n) {
        // With a selection, the selection goes; without one, the character after the caret goes.
        if (field.SelLength == 0) field.Select(s, 1);
        field.Insert("");
      }
      break;
    case EditKey::Home: field.Select(0, 0); break;
    case EditKey::End: field.Select(n, 0); break;
    case EditKey::Left:
      // At either end nothing changes, and even an existing selection stays.
      if (s >= 1) field.Select(s - 1, 0);
      break;
    case EditKey::Right:
      if (s < n) field.Select(s + 1, 0);
      break;
    case EditKey::SelectAll: field.SelectAll(); break;
    case EditKey::Erase:
      field.Text.clear();
      field.Select(0, 0);
      break;
  }
}

bool AlphaKeys::IsLetterKey(int index) { return !Letter(index).empty(); }
bool AlphaKeys::IsSymbolKey(int index) { return FindSymbol(index) != nullptr; }

std::string AlphaKeys::Letter(int index) {
  for (const LetterRow& row : kLetterRows) {
    const int count = static_cast<int>(std::char_traits<char>::length(row.letters));
    // Index 40 lies in the row starting at 38, so it gives letters[2], "c".
    if (index >= row.first && index < row.first + count) return std::string(1, row.letters[index - row.first]);
  }
  return {};
}

std::string AlphaKeys::ShiftedSymbol(int index) {
  const SymbolKey* k = FindSymbol(index);
  return k ? k->shifted : "";
}

std::string AlphaKeys::UnshiftedSymbol(int index) {
  const SymbolKey* k = FindSymbol(index);
  return k ? k->unshifted : "";
}

void AlphaKeys::Reset() {
  Editing = false;
  Accepted = false;
  m_capsLock = m_shift = m_control = m_alt = false;
}

std::string AlphaKeys::LetterCaption(int index) const {
  const std::string letter = Letter(index);
  return UpperCase() ? UCase(letter) : letter;
}

std::string AlphaKeys::SymbolCaption(int index) const {
  if (!IsSymbolKey(index)) return {};
  if (ShiftOn()) return Caption(ShiftedSymbol(index));
  // Index 1 without Shift gives "!  1", with two spaces; index 7 gives "&&  7" because of the
  // doubled ampersand.
  return Caption(ShiftedSymbol(index)) + "  " + Caption(UnshiftedSymbol(index));
}

void AlphaKeys::Type(EntryText& field, std::string_view text) {
  field.Insert(text);
  // Shift, Ctrl and Alt act on a single key only; Caps Lock is left as it is.
  SetShift(false);
  SetControl(false);
  SetAlt(false);
}

void AlphaKeys::PressLetter(EntryText& field, int index) {
  if (!Editing || !IsLetterKey(index)) return;
  Type(field, UpperCase() ? UCase(Letter(index)) : Letter(index));
}

void AlphaKeys::PressSymbol(EntryText& field, int index) {
  if (!Editing || !IsSymbolKey(index)) return;
  Type(field, ShiftOn() ? ShiftedSymbol(index) : UnshiftedSymbol(index));
}

void AlphaKeys::PressSpace(EntryText& field) {
  if (Editing) Type(field, " ");
}

void AlphaKeys::PressEdit(EntryText& field, EditKey key) {
  if (Editing) PressEditKey(field, key);
}

bool AlphaKeys::PressOk() {
  if (!Editing) return false;
  Accepted = true;
  return true;
}

bool AlphaKeys::PressCancel() {
  if (!Editing) return false;
  Accepted = false;
  return true;
}

void NumericKeys::Begin(int32_t minValue, int32_t maxValue) {
  m_min = minValue;
  m_max = maxValue;
  // Clears the previous result; the field itself is not touched here.
  m_value = 0;
  Accepted = false;
}

void NumericKeys::PressKey(EntryText& field, int index) {
  // The decimal key and any unknown index fall through and do nothing.
  if (index >= 0 && index <= 9) field.Insert(std::to_string(index));
  else if (index == SignKey) PressSign(field);
}

void NumericKeys::PressSign(EntryText& field) {
  field.Select(field.SelStart, field.SelLength);
  int32_t s = field.SelStart;
  const int32_t l = field.SelLength;
  const char first = field.Text.empty() ? '\0' : field.Text.front();
  // With a text of "12", the caret at 2 and a negative minimum, a '-' is inserted and s becomes 3,
  // so the caret stays after the "2".
  if (first == '+') {
    // The sign is replaced in place, so the length and the selection keep their values.
    if (m_min < 0) field.Text.front() = '-';
    else Beep();
  } else if (first == '-') {
    if (m_max >= 0) {
      field.Text.erase(0, 1);
      // With "-12" and the caret at 0, s stays 0 rather than going negative.
      if (s > 0) --s;
    } else {
      Beep();
    }
  } else if (m_min < 0) {
    field.Text.insert(0, "-");
    ++s;
  } else {
    Beep();
  }
  field.Select(s, l);
}

bool NumericKeys::PressOk(const EntryText& field) {
  int32_t value = 0;
  // When the conversion throws Error, false is returned with a beep, and m_value and Accepted keep
  // their previous values.
  try {
    value = CLng(StrToDbl(field.Text));
  } catch (const Error&) {
    Beep();
    return false;
  }
  // The range check is made on the converted number, so "+007" passes limits of 0..10 and is
  // stored as 7.
  if (value < m_min || value > m_max) {
    Beep();
    return false;
  }
  m_value = value;
  Accepted = true;
  return true;
}

bool NumericKeys::PressCancel() {
  // Unlike AlphaKeys::PressCancel, this one answers true whatever the state.
  Accepted = false;
  return true;
}
