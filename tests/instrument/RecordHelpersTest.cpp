/*
 * Checks the modVNAFuncs record helpers: byte swaps, big-endian 16- and 32-bit fields read and
 * written at a position that each call advances, zero-terminated and fixed-width text carried as
 * Latin-1, unsigned addition, splits and copies of clsIQ arrays, and byte-wise scrambling. A field
 * that would reach outside the array raises SubscriptOutOfRange before the position or any byte
 * changes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "instrument/modVNAFuncs.h"
#include "platform/Error.h"
#include "tests/support/ErrorOf.h"

using namespace modVNAFuncs;
using Bytes = std::vector<uint8_t>;

namespace {

TEST(RecordHelpers, SwapsReverseTheBytes) {
  EXPECT_EQ(SwapLong(0x12345678), 0x78563412);
  // Sign bits move with their bytes: the 0xFF top byte becomes the bottom one and the 0x80 bottom
  // byte becomes the top.
  EXPECT_EQ(SwapLong(static_cast<int32_t>(0xFF000080u)), static_cast<int32_t>(0x800000FFu));
  EXPECT_EQ(SwapLong(SwapLong(-123456789)), -123456789);
  EXPECT_EQ(SwapInteger(0x1234), 0x3412);
  EXPECT_EQ(SwapInteger(static_cast<int16_t>(0x8001)), 0x0180);
}

TEST(RecordHelpers, LongFieldsAreMostSignificantByteFirst) {
  struct Case {
    int32_t value;
    Bytes bytes;
  } cases[] = {{0x01020304, {0x01, 0x02, 0x03, 0x04}},
               {-2, {0xFF, 0xFF, 0xFF, 0xFE}},
               {INT32_MIN, {0x80, 0x00, 0x00, 0x00}},
               {100000000, {0x05, 0xF5, 0xE1, 0x00}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // The 0xAA bytes around the field at 2..5 show that nothing before or after it is written.
    Bytes data(7, 0xAA);
    int32_t pos = 2;
    PutLongBE(data, pos, c.value);
    EXPECT_EQ(pos, 6);
    EXPECT_EQ(Bytes(data.begin() + 2, data.begin() + 6), c.bytes);
    EXPECT_EQ(data[1], 0xAA);
    EXPECT_EQ(data[6], 0xAA);
    pos = 2;
    EXPECT_EQ(GetLongBE(data, pos), c.value);
    EXPECT_EQ(pos, 6);
  }
  Bytes data = {0x80, 0x01};
  int32_t pos = 0;
  // 0x8001 read as a signed 16-bit value is -32767, and the position moves by two.
  EXPECT_EQ(GetIntegerBE(data, pos), -32767);
  EXPECT_EQ(pos, 2);
}

TEST(RecordHelpers, FieldsOutsideTheArrayRaiseTheIndexErrorAndChangeNothing) {
  Bytes data(6, 0x11);
  struct Case {
    const char* what;
    int32_t pos;
    std::function<void(int32_t&)> call;
  } cases[] = {
      {"put at the end", 3, [&](int32_t& p) { PutLongBE(data, p, -1); }},
      {"put before the start", -1, [&](int32_t& p) { PutLongBE(data, p, -1); }},
      {"get past the end", 4, [&](int32_t& p) { GetLongBE(data, p); }},
      {"16-bit get past the end", 5, [&](int32_t& p) { GetIntegerBE(data, p); }},
      {"16-bit put past the end", 5, [&](int32_t& p) { PutIntegerBE(data, p, -1); }},
      {"string without room for its 0", 3, [&](int32_t& p) { PutStringBytes(data, p, "ABC"); }},
      {"fixed text past the end", 0, [&](int32_t& p) { PutFixedText(data, p, "A", 7); }},
  };
  // Each case needs more bytes than are left, or starts before 0: "ABC" with its zero needs four
  // bytes from 3 in a six-byte array, and a fixed field of 7 cannot fit in 6.
  for (auto& c : cases) {
    int32_t pos = c.pos;
    EXPECT_EQ(ErrorOf([&] { c.call(pos); }), RtErr::SubscriptOutOfRange) << c.what;
    EXPECT_EQ(pos, c.pos) << c.what;
    EXPECT_EQ(data, Bytes(6, 0x11)) << c.what;
  }
  int32_t pos = 0;
  EXPECT_EQ(ErrorOf([&] { GetLongBE(Bytes{}, pos); }), RtErr::SubscriptOutOfRange);
}

TEST(RecordHelpers, StringBytesEndAtTheirZero) {
  Bytes data(16, 0xEE);
  int32_t pos = 10;
  PutStringBytes(data, pos, "ABC");
  EXPECT_EQ(pos, 14);
  EXPECT_EQ(Bytes(data.begin() + 10, data.begin() + 14), (Bytes{0x41, 0x42, 0x43, 0x00}));
  pos = 10;
  EXPECT_EQ(GetStringBytes(data, pos), "ABC");
  EXPECT_EQ(pos, 14);

  Bytes zero = {0x41, 0x00, 0x42};
  pos = 1;
  // At position 1 the zero comes first, so the string is empty and only the zero is passed.
  EXPECT_EQ(GetStringBytes(zero, pos), "");
  EXPECT_EQ(pos, 2);
  // A string that runs to the array's end is taken whole; the position ends one past it.
  EXPECT_EQ(GetStringBytes(zero, pos), "B");
  EXPECT_EQ(pos, 3);
  // At or past the end the read gives an empty string and leaves the position where it was, where
  // the numeric gets raise instead.
  EXPECT_EQ(GetStringBytes(zero, pos), "");
  EXPECT_EQ(pos, 3);
  pos = 5;
  EXPECT_EQ(GetStringBytes(Bytes{}, pos), "");
  EXPECT_EQ(pos, 5);

  Bytes bytes = {1, 2, 3};
  // StringToBytes replaces the whole array with the text and its zero, so an empty text gives a
  // single zero byte.
  StringToBytes(bytes, "");
  EXPECT_EQ(bytes, Bytes{0});
  StringToBytes(bytes, "Hi");
  EXPECT_EQ(bytes, (Bytes{'H', 'i', 0}));
}

TEST(RecordHelpers, WireTextIsLatin1) {
  Bytes data;
  // Program text is UTF-8; on the wire each character is one Latin-1 byte (ü 0xFC, ß 0xDF), and
  // reading converts it back.
  StringToBytes(data, "Gr\xC3\xBC\xC3\x9F" "e");  // "Grüße"
  EXPECT_EQ(data, (Bytes{'G', 'r', 0xFC, 0xDF, 'e', 0}));
  int32_t pos = 0;
  EXPECT_EQ(GetStringBytes(data, pos), "Gr\xC3\xBC\xC3\x9F" "e");
  // The euro sign has no single-byte code; a literal "?" is fine.
  EXPECT_EQ(ErrorOf([&] { StringToBytes(data, "5 \xE2\x82\xAC"); }), RtErr::Overflow);
  pos = 0;
  EXPECT_EQ(ErrorOf([&] { PutStringBytes(data, pos, "\xE2\x82\xAC"); }), RtErr::Overflow);
  StringToBytes(data, "a?");
  EXPECT_EQ(data, (Bytes{'a', '?', 0}));
}

TEST(RecordHelpers, FixedTextFieldsArePaddedCutAndReadUpToTheirZero) {
  Bytes data(40, 0);
  int32_t pos = 4;
  // A short text is padded with spaces (0x20) to the full width, and the position moves by the
  // width: 4 + 32 = 36.
  PutFixedText(data, pos, "VNA", 32);
  EXPECT_EQ(pos, 36);
  Bytes expected = {'V', 'N', 'A'};
  expected.resize(32, 0x20);
  EXPECT_EQ(Bytes(data.begin() + 4, data.begin() + 36), expected);
  pos = 0;
  PutFixedText(data, pos, std::string(40, 'x') , 32);
  EXPECT_EQ(data[31], 'x');
  EXPECT_EQ(data[32], 0x20);  // the cut text wrote no further

  Bytes field = {'A', 'B', 'C', 'D', 0};
  for (int k = 0; k < 27; ++k) field.push_back(static_cast<uint8_t>(0x41 + k));
  field.push_back('!');  // the next field, never read
  pos = 0;
  // Reading stops at the first zero, but the position still moves by the whole width, so the next
  // field begins at 32.
  EXPECT_EQ(GetFixedText(field, pos, 32), "ABCD");
  EXPECT_EQ(pos, 32);
  Bytes full(32, 'S');
  full[31] = ' ';
  pos = 0;
  EXPECT_EQ(GetFixedText(full, pos, 32), std::string(31, 'S') + " ");
}

TEST(RecordHelpers, AddUnsignedCountsTheFirstAsUnsigned) {
  // The first argument counts as an unsigned 32-bit value and the second as signed; the sum must
  // stay within 0..2^32 - 1 and comes back as the int32 with the same bits.
  EXPECT_EQ(AddUnsigned(0x7FFFFFFF, 1), static_cast<int32_t>(0x80000000u));
  EXPECT_EQ(AddUnsigned(static_cast<int32_t>(0x80000000u), 4), static_cast<int32_t>(0x80000004u));
  EXPECT_EQ(AddUnsigned(-2, 1), -1);  // 0xFFFFFFFE + 1
  EXPECT_EQ(AddUnsigned(5, -5), 0);
  EXPECT_EQ(ErrorOf([] { AddUnsigned(-1, 1); }), RtErr::Overflow);  // past 2^32 - 1
  EXPECT_EQ(ErrorOf([] { AddUnsigned(0, -1); }), RtErr::Overflow);  // below 0
}

TEST(RecordHelpers, SplitsAndCopiesOfComplexArrays) {
  std::vector<double> a = {7}, b = {8};
  // An empty source leaves the output arrays as they were, sizes included.
  SplitIQ(a, b, {});
  EXPECT_EQ(a, std::vector<double>{7});
  EXPECT_EQ(b, std::vector<double>{8});
  SplitAmpDBPhase(a, b, {});
  EXPECT_EQ(a, std::vector<double>{7});
  std::vector<clsIQ> kept = {clsIQ(1, 2)};
  CopyIQArray(kept, {});
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].QVal, 2);

  std::vector<clsIQ> v = {clsIQ(3, 4), clsIQ(-1, 0), clsIQ(0, 0.1)};
  SplitIQ(a, b, v);
  EXPECT_EQ(a, (std::vector<double>{3, -1, 0}));
  EXPECT_EQ(b, (std::vector<double>{4, 0, 0.1}));
  // Amplitude and phase in degrees: (3, 4) gives 5 and atan2(4, 3); (-1, 0) gives phase 180.
  SplitAmpPhase(a, b, v);
  EXPECT_NEAR(a[0], 5, 1e-12);
  EXPECT_NEAR(b[0], std::atan2(4.0, 3.0) * 180 / M_PI, 1e-9);
  EXPECT_NEAR(b[1], 180, 1e-9);
  SplitAmpDBPhase(a, b, v);
  EXPECT_NEAR(a[0], 20 * std::log10(5.0), 1e-12);
  EXPECT_NEAR(a[2], -20, 1e-12);
  EXPECT_NEAR(b[2], 90, 1e-9);

  std::vector<clsIQ> copy = {clsIQ(9, 9)};
  CopyIQArray(copy, v);
  ASSERT_EQ(copy.size(), 3u);
  v[0].IVal = 100;
  EXPECT_EQ(copy[0].IVal, 3);
}

TEST(RecordHelpers, ScramblingTwiceGivesTheTextBack) {
  std::string all;
  for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
  // All byte values 1..255 as program text; scrambling twice with one constant must give it back,
  // and each scrambled character must stay one wire byte.
  std::string text = WireToText(all);
  for (int constant : {0x00, 0x2A, 0x80, 0xFF}) {
    std::string once = ScrambleText(text, static_cast<uint8_t>(constant));
    EXPECT_EQ(ScrambleText(once, static_cast<uint8_t>(constant)), text) << constant;
    EXPECT_EQ(TextToWire(once).size(), all.size()) << constant;
  }
  // Each byte exclusive-or the constant: 'A' (0x41) ^ 0x21 = 0x60 '`', 'b' (0x62) ^ 0x21 = 'C'.
  EXPECT_EQ(ScrambleText("Ab", 0x21), "`C");
  EXPECT_EQ(ScrambleText("A", 0xA0), "\xC3\xA1");  // 0xE1, á
  EXPECT_EQ(ErrorOf([] { ScrambleText("\xE2\x82\xAC", 1); }), RtErr::Overflow);
}

}  // namespace
