/*
 * Checks the numeric helpers. Conversions to 16-, 32- and 8-bit integers round half to even and
 * raise Overflow outside their range. Text is read strictly into numbers and booleans. Arithmetic
 * raises instead of wrapping. Error carries its number, source and text.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/Error.h"
#include "platform/Numeric.h"
#include "tests/support/ErrorOf.h"

namespace {

TEST(Numeric, RoundingIsHalfToEven) {
  struct Case { double in; int32_t out; } cases[] = {
      {0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {-2.5, -2}, {2.4999, 2}, {2.5001, 3}, {3.5, 4}};
  for (auto c : cases) EXPECT_EQ(CLng(c.in), c.out) << c.in;
}

TEST(Numeric, ConversionsRaiseOverflowOutsideTheirRange) {
  EXPECT_EQ(CInt(32767.4), 32767);
  // -32768.5 is a tie between -32768 and -32769 and picks the even -32768. By contrast, 32767.5
  // rounds to 32768 and overflows.
  EXPECT_EQ(CInt(-32768.5), -32768);  // half to even stays in range
  EXPECT_EQ(ErrorOf([] { CInt(32767.5); }), RtErr::Overflow);
  EXPECT_EQ(ErrorOf([] { CInt(-32769.0); }), RtErr::Overflow);
  EXPECT_EQ(CLng(2147483647.0), 2147483647);
  EXPECT_EQ(ErrorOf([] { CLng(2147483648.0); }), RtErr::Overflow);
  // NaN has no integer value, so it counts as overflow.
  EXPECT_EQ(ErrorOf([] { CLng(std::nan("")); }), RtErr::Overflow);
  EXPECT_EQ(CByte(255.0), 255);
  EXPECT_EQ(ErrorOf([] { CByte(-1.0); }), RtErr::Overflow);
}

TEST(Numeric, TextToNumberIsLocaleFreeAndStrict) {
  EXPECT_DOUBLE_EQ(CDbl(" 2.5 "), 2.5);
  EXPECT_DOUBLE_EQ(CDbl("-1E-05"), -1e-5);
  EXPECT_DOUBLE_EQ(CDbl("1.5E+20"), 1.5e20);
  EXPECT_DOUBLE_EQ(CDbl("+7"), 7);
  EXPECT_DOUBLE_EQ(CDbl(".5"), 0.5);
  EXPECT_DOUBLE_EQ(CDbl("1,5"), 15);  // grouping comma, as the original conversion read it
  EXPECT_DOUBLE_EQ(CDbl("&HFF"), 255);
  // Hex text is read as a 16-bit signed value, so FFFF comes back as -1.
  EXPECT_DOUBLE_EQ(CDbl("&HFFFF"), -1);
  for (const char* bad : {"", " ", "abc", "1.2.3", "1e", "--1", "1 2", "0x10", "e5"})
    EXPECT_EQ(ErrorOf([&] { CDbl(bad); }), RtErr::TypeMismatch) << '"' << bad << '"';
  EXPECT_EQ(ErrorOf([] { CDbl("1e999"); }), RtErr::Overflow);
  EXPECT_EQ(CInt(std::string_view("2.5")), 2);
  // Numeric text goes through the same rounding, so "2.5" gives 2.
  EXPECT_EQ(ErrorOf([] { CInt(std::string_view("40000")); }), RtErr::Overflow);
}

TEST(Numeric, BooleansReadAsTheFilesWriteThem) {
  EXPECT_TRUE(CBool("True"));
  EXPECT_FALSE(CBool("False"));
  EXPECT_TRUE(CBool("true"));
  EXPECT_TRUE(CBool("-1"));
  EXPECT_FALSE(CBool("0"));
  EXPECT_EQ(ErrorOf([] { CBool("Yes"); }), RtErr::TypeMismatch);
  EXPECT_EQ(BoolStr(true), "True");
  EXPECT_EQ(BoolStr(false), "False");
}

TEST(Numeric, CheckedArithmeticRaisesInsteadOfWrapping) {
  EXPECT_EQ(AddI16(32766, 1), 32767);
  EXPECT_EQ(ErrorOf([] { AddI16(32767, 1); }), RtErr::Overflow);
  EXPECT_EQ(ErrorOf([] { SubI16(-32768, 1); }), RtErr::Overflow);
  // 256 times 128 is 32768, one past the 16-bit maximum.
  EXPECT_EQ(ErrorOf([] { MulI16(256, 128); }), RtErr::Overflow);
  EXPECT_EQ(AddI32(2147483646, 1), 2147483647);
  EXPECT_EQ(ErrorOf([] { AddI32(2147483647, 1); }), RtErr::Overflow);
  EXPECT_EQ(ErrorOf([] { SubI32(-2147483647 - 1, 1); }), RtErr::Overflow);
  EXPECT_EQ(ErrorOf([] { MulI32(65536, 65536); }), RtErr::Overflow);
  // Integer division truncates toward zero, so -7 / 2 is -3.
  EXPECT_EQ(IntDiv32(-7, 2), -3);
  EXPECT_EQ(ErrorOf([] { IntDiv32(1, 0); }), RtErr::DivisionByZero);
  // The lowest 32-bit value divided by -1 would need one more than the highest.
  EXPECT_EQ(ErrorOf([] { IntDiv32(-2147483647 - 1, -1); }), RtErr::Overflow);
}

TEST(ErrorType, CarriesNumberSourceAndText) {
  Error o = Error::Object(202, "clsFile.FOpen", "File already open");
  // An object code is added to a base: 202 is 0xCA, giving 0x800400CA.
  EXPECT_EQ(static_cast<uint32_t>(o.Number), 0x800400CAu);
  EXPECT_EQ(o.Source, "clsFile.FOpen");
  EXPECT_STREQ(o.what(), "clsFile.FOpen: File already open");
  Error s = Error::System(2, "clsFile.FOpen");
  EXPECT_EQ(s.Number, 2);
  // A system code keeps its errno number and takes the system's text for it.
  EXPECT_EQ(s.Description, "No such file or directory");
  Error u = Error::System(0, "clsFile.FRead");
  // Code 0 is no system error, so it is turned into object error 206.
  EXPECT_EQ(u.Number, ObjectErrorBase + 206);
  EXPECT_EQ(u.Description, "Unknown error");
  EXPECT_EQ(Error::Runtime(RtErr::Overflow).Description, "Overflow");
}

}  // namespace
