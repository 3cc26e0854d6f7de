/*
 * Tests the widget-free model behind the on-screen keyboards. EntryText holds text with a
 * selection counted in characters, and PressEditKey applies the editing keys to it. AlphaKeys maps
 * key numbers to letters and symbols and keeps the shift, Caps Lock, Ctrl and Alt states.
 * NumericKeys keeps entries within limits and handles the sign key and OK. Most tests are tables
 * that name the failing row; a FakeHooks counts the beeps that mark refused keys.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "foundation/EntryKeys.h"
#include "tests/support/FakeHooks.h"

namespace {

// Start and length count characters, not bytes, as the two-byte rows below rely on.
EntryText Field(const std::string& text, int32_t start, int32_t length) {
  EntryText f;
  f.Text = text;
  f.SelStart = start;
  f.SelLength = length;
  return f;
}

struct EditCase {
  const char* name;
  const char* text;
  int32_t start, length;
  EditKey key;
  const char* expText;
  int32_t expStart, expLength;
};

// Back with a selection away from the start deletes the character before the selection, not the
// selection itself; at the start it deletes the selection. Every edit ends with no selection
// except Left at the start and SelectAll.
TEST(EntryKeys, EditingKeysOnTextAndSelection) {
  const EditCase cases[] = {
      {"Back deletes before the selection", "abcdef", 3, 2, EditKey::Back, "abdef", 2, 0},
      {"Back at the start deletes the selection", "abcdef", 0, 2, EditKey::Back, "cdef", 0, 0},
      {"Back at the start without selection", "abc", 0, 0, EditKey::Back, "abc", 0, 0},
      {"Back on a two-byte character", "a\xC3\xA9" "b", 2, 0, EditKey::Back, "ab", 1, 0},
      {"Delete after the caret", "abc", 1, 0, EditKey::Delete, "ac", 1, 0},
      {"Delete the selection", "abc", 0, 2, EditKey::Delete, "c", 0, 0},
      {"Delete at the end", "abc", 3, 0, EditKey::Delete, "abc", 3, 0},
      {"Home", "abc", 2, 1, EditKey::Home, "abc", 0, 0},
      {"End", "abc", 0, 2, EditKey::End, "abc", 3, 0},
      {"Left collapses", "abc", 2, 1, EditKey::Left, "abc", 1, 0},
      {"Left at the start keeps the selection", "abc", 0, 2, EditKey::Left, "abc", 0, 2},
      {"Right", "abc", 1, 1, EditKey::Right, "abc", 2, 0},
      {"Right at the end", "abc", 3, 0, EditKey::Right, "abc", 3, 0},
      {"Select all counts characters", "\xC3\xA4\xC3\xB6", 1, 0, EditKey::SelectAll, "\xC3\xA4\xC3\xB6", 0, 2},
      {"Erase", "abc", 1, 1, EditKey::Erase, "", 0, 0},
  };
  for (const EditCase& c : cases) {
    EntryText f = Field(c.text, c.start, c.length);
    PressEditKey(f, c.key);
    EXPECT_EQ(f.Text, c.expText) << c.name;
    EXPECT_EQ(f.SelStart, c.expStart) << c.name;
    EXPECT_EQ(f.SelLength, c.expLength) << c.name;
  }
}

// Every key number is checked to be a letter, a symbol or neither, never both. The letters come
// out in keyboard row order, and there are 21 symbol keys.
TEST(EntryKeys, TheKeyboardsLettersAndSymbols) {
  std::string letters;
  int symbols = 0;
  for (int i = 0; i < AlphaKeys::KeyCount; ++i) {
    EXPECT_FALSE(AlphaKeys::IsLetterKey(i) && AlphaKeys::IsSymbolKey(i)) << i;
    if (AlphaKeys::IsLetterKey(i)) letters += AlphaKeys::Letter(i);
    if (AlphaKeys::IsSymbolKey(i)) ++symbols;
  }
  EXPECT_EQ(letters, "qwertyuiopasdfghjklzxcvbnm");
  EXPECT_EQ(symbols, 21);
  // Key 37 is neither a letter nor a symbol.
  EXPECT_FALSE(AlphaKeys::IsLetterKey(37) || AlphaKeys::IsSymbolKey(37));
  EXPECT_EQ(AlphaKeys::ShiftedSymbol(25) + AlphaKeys::UnshiftedSymbol(25), "|\\");
  EXPECT_EQ(AlphaKeys::ShiftedSymbol(36) + AlphaKeys::UnshiftedSymbol(36), "\"'");
  // Shifted and unshifted signs are looked up independently, so different keys can be combined in
  // one check.
  EXPECT_EQ(AlphaKeys::ShiftedSymbol(2) + AlphaKeys::UnshiftedSymbol(10), "@0");
}

TEST(EntryKeys, TypingReplacesTheSelectionAndReleasesShift) {
  AlphaKeys keys;
  keys.Editing = true;
  EntryText f = Field("old text", 0, 0);
  f.SelectAll();
  // Letter key 13 types q over the selected text and leaves the caret after it.
  keys.PressLetter(f, 13);
  EXPECT_EQ(f.Text, "q");
  EXPECT_EQ(f.SelStart, 1);

  // Shift changes the captions at once: a symbol shows only its shifted sign and letters show
  // capitals.
  keys.SetShift(true);
  EXPECT_EQ(keys.SymbolCaption(7), "&&");
  EXPECT_EQ(keys.LetterCaption(26), "A");
  // Typing one shifted symbol releases shift, and the captions revert to both signs separated by
  // two spaces.
  keys.PressSymbol(f, 7);
  EXPECT_EQ(f.Text, "q&");
  EXPECT_FALSE(keys.Shift());
  EXPECT_EQ(keys.SymbolCaption(7), "&&  7");
  EXPECT_EQ(keys.SymbolCaption(36), "\"  '");
  EXPECT_EQ(keys.LetterCaption(26), "a");
  // The same key unshifted types its lower sign, so the text becomes q&7 and then gets a space.
  keys.PressSymbol(f, 7);
  keys.PressSpace(f);
  EXPECT_EQ(f.Text, "q&7 ");
}

// One letter press releases Shift, Ctrl and Alt, while Caps Lock stays on. UpperCase reflects Caps
// Lock, but ShiftOn stays false.
TEST(EntryKeys, CapsLockOutlastsShiftCtrlAndAlt) {
  AlphaKeys keys;
  keys.Editing = true;
  EntryText f;
  keys.SetCapsLock(true);
  keys.SetShift(true);
  keys.SetControl(true);
  keys.SetAlt(true);
  keys.PressLetter(f, 26);
  EXPECT_TRUE(keys.CapsLock());
  EXPECT_FALSE(keys.Shift() || keys.Control() || keys.Alt());
  EXPECT_TRUE(keys.UpperCase());
  EXPECT_FALSE(keys.ShiftOn());
  keys.PressLetter(f, 27);
  // Trace: letters 26 and 27 give A and S under Caps Lock, and symbol key 1 adds 1, giving AS1.
  keys.PressSymbol(f, 1);  // Caps Lock leaves the symbols unshifted
  EXPECT_EQ(f.Text, "AS1");

  keys.SetControl(true);
  keys.PressLetter(f, 38);  // Ctrl changes nothing that is typed
  EXPECT_EQ(f.Text, "AS1Z");
  EXPECT_FALSE(keys.Control());
}

// Until Editing is set, every key press is ignored and OK is refused.
TEST(EntryKeys, AlphaKeysActOnlyWhileEditing) {
  AlphaKeys keys;
  EntryText f = Field("abc", 3, 0);
  keys.PressLetter(f, 13);
  keys.PressSpace(f);
  keys.PressEdit(f, EditKey::Erase);
  EXPECT_EQ(f.Text, "abc");
  EXPECT_FALSE(keys.PressOk());
  EXPECT_FALSE(keys.Accepted);

  keys.Editing = true;
  keys.SetCapsLock(true);
  EXPECT_TRUE(keys.PressOk());
  EXPECT_TRUE(keys.Accepted);
  // PressCancel also returns true but clears Accepted. Reset clears Editing and Caps Lock.
  EXPECT_TRUE(keys.PressCancel());
  EXPECT_FALSE(keys.Accepted);
  keys.Reset();
  EXPECT_FALSE(keys.Editing || keys.CapsLock());
}

// Each limit label shows only when that limit is set. The sign key is enabled with no minimum and
// disabled with a minimum of 0.
TEST(EntryKeys, NumericLimitsAndSignKeyOffer) {
  NumericKeys pad;
  pad.Begin(0, 10);
  EXPECT_TRUE(pad.ShowMinValue() && pad.ShowMaxValue());
  EXPECT_FALSE(pad.SignEnabled());
  pad.Begin(NumericKeys::NoMinimum, NumericKeys::NoMaximum);
  EXPECT_FALSE(pad.ShowMinValue() || pad.ShowMaxValue());
  EXPECT_TRUE(pad.SignEnabled());
  pad.Begin(-5, NumericKeys::NoMaximum);
  EXPECT_TRUE(pad.ShowMinValue());
  EXPECT_FALSE(pad.ShowMaxValue());

  EntryText f = Field("1", 1, 0);
  pad.PressKey(f, 2);
  // The decimal key adds nothing here, so the text stays 12.
  pad.PressKey(f, NumericKeys::DecimalKey);
  EXPECT_EQ(f.Text, "12");
}

struct SignCase {
  const char* name;
  const char* text;
  int32_t start, length, minValue, maxValue;
  const char* expText;
  int32_t expStart, expLength;
  bool beeps;
};

// Inserting or removing a minus moves the caret and selection by one character. The sign is
// refused with a beep when a minimum of 0 forbids negatives, or when a maximum below zero needs
// the minus kept.
TEST(EntryKeys, SignKey) {
  const SignCase cases[] = {
      {"a minus goes in front", "12", 1, 0, -100, 100, "-12", 2, 0, false},
      {"on an empty text", "", 0, 0, -1, 100, "-", 1, 0, false},
      {"no negative values", "12", 1, 0, 0, 100, "12", 1, 0, true},
      {"plus becomes minus", "+5", 2, 0, -10, 10, "-5", 2, 0, false},
      {"plus without negative values", "+5", 2, 0, 0, 10, "+5", 2, 0, true},
      {"minus goes", "-5", 2, 0, -10, 10, "5", 1, 0, false},
      {"minus goes, selection at the start", "-56", 0, 3, -100, 100, "56", 0, 2, false},
      {"minus stays below zero", "-12", 1, 0, -100, -1, "-12", 1, 0, true},
  };
  for (const SignCase& c : cases) {
    // A new FakeHooks for each row makes every row's beep count start at zero.
    FakeHooks hooks;
    NumericKeys pad;
    pad.Begin(c.minValue, c.maxValue);
    EntryText f = Field(c.text, c.start, c.length);
    pad.PressKey(f, NumericKeys::SignKey);
    EXPECT_EQ(f.Text, c.expText) << c.name;
    EXPECT_EQ(f.SelStart, c.expStart) << c.name;
    EXPECT_EQ(f.SelLength, c.expLength) << c.name;
    EXPECT_EQ(hooks.beeps, c.beeps ? 1 : 0) << c.name;
  }
}

struct OkCase {
  const char* text;
  int32_t minValue, maxValue;
  const char* result;  // nullptr: refused with a beep
};

// Leading zeros and a plus are dropped. Empty text, letters, a lone minus and values past the
// 32-bit range are refused.
TEST(EntryKeys, NumericOkAcceptsWholeNumbersWithinTheLimits) {
  constexpr int32_t lo = NumericKeys::NoMinimum, hi = NumericKeys::NoMaximum;
  const OkCase cases[] = {
      {"12", 0, 10, nullptr},      {"007", 0, 10, "7"},     {"+007", 0, 10, "7"},
      {"-1", 0, 10, nullptr},      {"10", 0, 10, "10"},     {"0", 0, 10, "0"},
      {"", lo, hi, nullptr},       {"abc", lo, hi, nullptr}, {"-", lo, hi, nullptr},
      {"2147483648", lo, hi, nullptr}, {"-2147483648", lo, hi, "-2147483648"},
      {"2.5", lo, hi, "2"},        {"3.5", lo, hi, "4"},    {"1e1", 0, 10, "10"},
  };
  for (const OkCase& c : cases) {
    FakeHooks hooks;
    NumericKeys pad;
    pad.Begin(c.minValue, c.maxValue);
    const bool ok = pad.PressOk(Field(c.text, 0, 0));
    EXPECT_EQ(ok, c.result != nullptr) << c.text;
    EXPECT_EQ(pad.Accepted, ok) << c.text;
    // Each refusal beeps exactly once, and acceptance is silent.
    EXPECT_EQ(hooks.beeps, ok ? 0 : 1) << c.text;
    if (ok) {
      EXPECT_EQ(pad.Result(), c.result) << c.text;
    }
  }
}

}  // namespace
