/*
 * Checks the text helpers. BytesToText keeps valid UTF-8 and widens any other byte as Latin-1.
 * Latin1ToUtf8 and Utf8ToLatin1 round-trip all 256 byte values, with '?' for characters outside
 * Latin-1. Split keeps empty fields, and the case helpers change ASCII letters only.
 */
#include <gtest/gtest.h>

#include "platform/Text.h"

namespace {

TEST(Text, InvalidUtf8BytesAreTakenAsLatin1) {
  EXPECT_EQ(BytesToText("plain"), "plain");
  EXPECT_EQ(BytesToText("\xC2\xB5" "A"), "\xC2\xB5" "A");  // valid UTF-8 stays
  EXPECT_EQ(BytesToText("\xB5" "A"), "\xC2\xB5" "A");      // a lone Latin-1 micro sign
  EXPECT_EQ(BytesToText("\xE9t\xE9"), "\xC3\xA9t\xC3\xA9");
  EXPECT_EQ(BytesToText("\xC0\x80"), "\xC3\x80\xC2\x80");  // overlong NUL is not UTF-8
  EXPECT_EQ(BytesToText("\xE2\x82"), "\xC3\xA2\xC2\x82");  // cut-off sequence
}

TEST(Text, Latin1RoundTripsEveryByte) {
  std::string all;
  // Every byte value from 0 to 255 once, so the round trip covers control bytes and the upper
  // half.
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  EXPECT_EQ(Utf8ToLatin1(Latin1ToUtf8(all)), all);
  EXPECT_EQ(Utf8ToLatin1("\xE2\x82\xAC"), "?");  // the euro sign has no Latin-1 byte
}

TEST(Text, SplitBehavesAsTheOriginalSplit) {
  EXPECT_TRUE(Split("").empty());
  EXPECT_EQ(Split("a b"), (std::vector<std::string>{"a", "b"}));
  // Separators are never merged: each one ends a field, so adjacent or edge separators give empty
  // fields.
  EXPECT_EQ(Split("a  b"), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(Split(" a "), (std::vector<std::string>{"", "a", ""}));
  EXPECT_EQ(Split("a,,b", ","), (std::vector<std::string>{"a", "", "b"}));
}

TEST(Text, CaseHelpersTouchOnlyAscii) {
  EXPECT_EQ(UCase("abc\xC3\xA9"), "ABC\xC3\xA9");
  EXPECT_TRUE(IEquals("Options", "OPTIONS"));
  EXPECT_FALSE(IEquals("Option", "Options"));
}

}  // namespace
