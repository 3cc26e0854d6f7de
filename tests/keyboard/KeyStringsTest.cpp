/*
 * Checks the functions that turn one key press into a key notation string under the Caps Lock,
 * Shift, Control and Alt states held in AlphaKeys, and the word splitter SplitWords.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keyboard/KeyStrings.h"

using namespace Kibrun;

namespace {
// Key indexes of the keyboard: "a" 26, "1" 1, "7" 7, "9" 9, "=" 12, "[" 23, "`" 0.
constexpr int kA = 26, k1 = 1, k7 = 7, k9 = 9, kEquals = 12, kBracket = 23, kGrave = 0;
}  // namespace

TEST(KeyStrings, Table) {
  struct Row {
    bool caps, shift, ctrl, alt;
    std::string (*send)(const AlphaKeys&);
    std::string expected;
  };
  // Shift adds + and the shifted face, and Caps Lock gives the capital without + but leaves digits
  // as digits. Notation characters such as ( + [ ~ go inside braces.
  const std::vector<Row> rows = {
      {false, false, false, false, [](const AlphaKeys& k) { return LetterKeys(k, kA); }, "a"},
      {false, true, false, false, [](const AlphaKeys& k) { return LetterKeys(k, kA); }, "+A"},
      {true, false, false, false, [](const AlphaKeys& k) { return LetterKeys(k, kA); }, "A"},
      {false, true, false, false, [](const AlphaKeys& k) { return SymbolKeys(k, k1); }, "+!"},
      {false, true, false, false, [](const AlphaKeys& k) { return SymbolKeys(k, k9); }, "+{(}"},
      {false, true, false, false, [](const AlphaKeys& k) { return SymbolKeys(k, k7); }, "+&"},
      {true, false, false, false, [](const AlphaKeys& k) { return SymbolKeys(k, k9); }, "9"},  // caps: digits
      {false, true, false, false, [](const AlphaKeys& k) { return SymbolKeys(k, kEquals); }, "+{+}"},
      {false, false, false, false, [](const AlphaKeys& k) { return SymbolKeys(k, kBracket); }, "{[}"},
      {false, true, false, false, [](const AlphaKeys& k) { return SymbolKeys(k, kGrave); }, "+{~}"},
      {false, false, true, false, [](const AlphaKeys& k) { return LetterKeys(k, kA + 5); }, "^h"},
      {false, false, true, true, [](const AlphaKeys& k) { return EditKeys(k, EditKey::Left); }, "^%{LEFT}"},
      {false, false, false, false, [](const AlphaKeys& k) { return EditKeys(k, EditKey::SelectAll); }, "{HOME}+{END}"},
      {false, false, false, false, [](const AlphaKeys& k) { return EditKeys(k, EditKey::Erase); }, "{HOME}+{END}{DEL}"},
      {false, true, false, false, [](const AlphaKeys& k) { return EditKeys(k, EditKey::Right); }, "+{RIGHT}"},
      {false, false, false, false, [](const AlphaKeys& k) { return SpaceKeys(k); }, " "},
      {false, true, true, true, [](const AlphaKeys& k) { return SpaceKeys(k); }, "+^% "},
  };
  // A fresh AlphaKeys for each row, so no latch carries over from the row before.
  for (size_t i = 0; i < rows.size(); ++i) {
    AlphaKeys keys;
    keys.SetCapsLock(rows[i].caps);
    keys.SetShift(rows[i].shift);
    keys.SetControl(rows[i].ctrl);
    keys.SetAlt(rows[i].alt);
    EXPECT_EQ(rows[i].send(keys), rows[i].expected) << "row " << i;
  }
}

TEST(KeyStrings, NoKeyAtAnIndexSendsNothing) {
  AlphaKeys keys;
  EXPECT_EQ(LetterKeys(keys, 37), "");
  EXPECT_EQ(SymbolKeys(keys, 37), "");
  // An index with no key, or a letter index given to the symbol function and the reverse, gives an
  // empty string.
  EXPECT_EQ(SymbolKeys(keys, kA), "");
  EXPECT_EQ(LetterKeys(keys, k1), "");
}

TEST(KeyStrings, SplitWords) {
  using V = std::vector<std::string>;
  EXPECT_EQ(SplitWords("~ `", " "), (V{"~", "`"}));
  EXPECT_EQ(SplitWords("  a  b ", " "), (V{"a", "b"}));
  // Empty pieces between repeated separators are dropped, and a separator of two characters is
  // matched whole.
  EXPECT_EQ(SplitWords("a--b----c", "--"), (V{"a", "b", "c"}));
  // An empty separator gives no words at all, not the whole text.
  EXPECT_EQ(SplitWords("abc", ""), V{});
  EXPECT_EQ(SplitWords("", " "), V{});
  EXPECT_EQ(SplitWords("   ", " "), V{});
}
