// Axis prefixes, decimals, value texts and label room, with the Part's worked values.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "plot/clsAxis.h"
#include "plot/modPlotFormat.h"
#include "tests/plot/PlotTestSupport.h"

namespace {

// Builds an axis whose configured and shown ranges are equal, since unit and decimal choices in
// these tests depend on the shown ends.
clsAxis Range(double min, double max) {
  clsAxis a;
  a.Min = a.CurrentMin = min;
  a.Max = a.CurrentMax = max;
  return a;
}

TEST(Axis, NewAxisDefaults) {
  clsAxis a;
  EXPECT_EQ(a.MajorGrid, 10);
  EXPECT_EQ(a.MinorGrid, 20);
  EXPECT_EQ(a.UnitFactor, 1);
  EXPECT_EQ(a.Unit, 0);
  EXPECT_TRUE(a.Visible);
  EXPECT_TRUE(a.AutoDecimals());
  EXPECT_FALSE(a.AutoUnit());
  ASSERT_TRUE(a.Transform);
  EXPECT_EQ(a.Dimension(), "");
  // The pattern stays "0" until the format is set, although AutoDecimals is on.
  EXPECT_EQ(a.FormatValue(1.26), "1");
  EXPECT_EQ(a.NrDecimals, 0);
}

// Only multiples of 3 from -15 to 12 have a prefix; 1 and values beyond the table such as 15 and
// -18 give an empty string.
TEST(Axis, UnitString) {
  const struct {
    int32_t val;
    const char* text;
  } cases[] = {{-15, "f"}, {-12, "p"}, {-9, "n"}, {-6, "u"}, {-3, "m"}, {0, ""}, {3, "k"},
               {6, "M"},   {9, "G"},   {12, "T"}, {1, ""},   {15, ""}, {-18, ""}, {-16, ""}};
  for (const auto& c : cases) EXPECT_EQ(clsAxis::UnitString(c.val), c.text) << c.val;
}

// GetUnit scales the value in place by powers of 1000 and returns the exponent it removed: 1e6
// becomes 1000 with 3, 2.5e7 becomes 25 with 6, and 0.5 becomes 500 with -3. The values 1000, 1,
// -5 and 0 stay as they are with 0.
TEST(Axis, GetUnit) {
  const struct {
    double in;
    int32_t unit;
    double out;
  } cases[] = {{1000, 0, 1000}, {1e6, 3, 1000}, {0.5, -3, 500}, {-5, 0, -5}, {1, 0, 1}, {0, 0, 0}, {2.5e7, 6, 25}};
  clsAxis a;
  for (const auto& c : cases) {
    double v = c.in;
    EXPECT_EQ(a.GetUnit(v), c.unit) << c.in;
    EXPECT_NEAR(v, c.out, 1e-9 * std::fabs(c.out)) << c.in;
  }
  double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(a.GetUnit(inf), 0);  // ends
}

// The prefix comes from the larger magnitude of the two shown ends. For -5e6 ... 10 that is 5e6,
// giving M and factor 1e-6; for -0.004 ... 0.002 it is 0.004, giving m and factor 1000.
// Dimension() then puts the prefix letter before "Hz".
TEST(Axis, AutoUnitFollowsTheLargestEndOfTheShownRange) {
  const struct {
    double min, max;
    int32_t unit;
    double factor;
    const char* dimension;
  } cases[] = {
      {0, 2e9, 9, 1e-9, "GHz"},       {-0.004, 0.002, -3, 1000, "mHz"}, {0, 0, 0, 1, "Hz"},
      {0, 1000, 0, 1, "Hz"},          {0, 1e6, 3, 1e-3, "kHz"},         {-5e6, 10, 6, 1e-6, "MHz"},
      {0, std::numeric_limits<double>::infinity(), 0, 1, "Hz"},
  };
  for (const auto& c : cases) {
    clsAxis a = Range(c.min, c.max);
    a.SetDimension("Hz");
    a.SetAutoUnit(true);
    EXPECT_EQ(a.Unit, c.unit) << c.min << " ... " << c.max;
    EXPECT_NEAR(a.UnitFactor, c.factor, 1e-12 * c.factor) << c.min << " ... " << c.max;
    EXPECT_EQ(a.Dimension(), c.dimension) << c.min << " ... " << c.max;
  }
  // Off again: no prefix, whatever the range.
  clsAxis a = Range(0, 2e9);
  a.SetAutoUnit(true);
  a.SetAutoUnit(false);
  EXPECT_EQ(a.Unit, 0);
  EXPECT_EQ(a.UnitFactor, 1);
}

// In G the shown range is 0 ... 2, so one grid step of a tenth is 0.2 and needs one decimal.
TEST(Axis, GigahertzRangeWritesTwoPointZero) {
  clsAxis a = Range(0, 2e9);
  a.SetAutoUnit(true);
  a.SetDecimalFormat();
  EXPECT_EQ(a.NrDecimals, 1);
  EXPECT_EQ(a.MaxString(), "2.0");
  EXPECT_EQ(a.MinString(), "0.0");
}

// Decimals are the digits needed to write one grid step, (max - min) / MajorGrid, exactly: 0.25 /
// 10 = 0.025 needs 3 and 2 / 8 = 0.25 needs 2, while 1 / 3 never ends and stops at 15. An empty,
// infinite or NaN range or a zero grid gives 0.
TEST(Axis, AutomaticDecimalsWriteOneGridStep) {
  const struct {
    double min, max, grid;
    int16_t decimals;
    double value;
    const char* text;
  } cases[] = {
      {0, 1, 10, 1, 0.55, "0.6"},   {0, 0.25, 10, 3, 0.1, "0.100"}, {0, 100, 10, 0, 12.5, "13"},
      {5, 5, 10, 0, 5.4, "5"},      {-1, 1, 8, 2, 0.25, "0.25"},    {0, 1, 3, 15, 1, "1.000000000000000"},
      {0, 1, 0, 0, 0.7, "1"},       {0, std::numeric_limits<double>::infinity(), 10, 0, 3.6, "4"},
      {std::nan(""), 1, 10, 0, 2.2, "2"},
  };
  for (const auto& c : cases) {
    clsAxis a = Range(c.min, c.max);
    a.MajorGrid = c.grid;
    a.SetDecimalFormat();
    EXPECT_EQ(a.NrDecimals, c.decimals) << c.min << " ... " << c.max << " / " << c.grid;
    EXPECT_EQ(a.FormatValue(c.value), c.text) << c.min << " ... " << c.max << " / " << c.grid;
  }
  // Without AutoDecimals the format has none.
  clsAxis a = Range(0, 1);
  a.SetAutoDecimals(false);
  EXPECT_EQ(a.NrDecimals, 0);
  EXPECT_EQ(a.FormatValue(0.55), "1");
  a.SetAutoDecimals(true);
  EXPECT_EQ(a.NrDecimals, 1);
}

// Halves round away from zero on the decimal value as written, so 1.005 and 2.675 round up
// although their nearest doubles lie just below the half; -0.001 gives 0.00 without a minus sign.
TEST(Axis, FormatValueRoundsHalvesAwayFromZeroInTheUsersLocale) {
  clsAxis a = Range(0, 0.1);  // step 0.01: two decimals
  a.SetDecimalFormat();
  ASSERT_EQ(a.NrDecimals, 2);
  const struct {
    double v;
    const char* text;
  } cases[] = {{0.125, "0.13"}, {-0.125, "-0.13"}, {0.135, "0.14"}, {1.005, "1.01"}, {2.675, "2.68"},
               {-0.001, "0.00"}, {99.995, "100.00"}, {1234567.891, "1234567.89"}, {0, "0.00"}};
  for (const auto& c : cases) EXPECT_EQ(a.FormatValue(c.v), c.text) << c.v;
  // With the decimal separator set to a comma, the same rounding writes a comma instead of a
  // point.
  ScopedDecimalSeparator comma(",");
  EXPECT_EQ(a.FormatValue(0.125), "0,13");
  EXPECT_EQ(a.FormatValue(-12.5), "-12,50");
}

// The second argument divides the axis's grid step, 0.1 here: 10 gives 0.01 and two decimals, 1000
// gives 0.0001 and four, 0.1 gives 1 and none.
TEST(Axis, FormatValueExTakesTheDecimalsOfAFinerStep) {
  clsAxis a = Range(0, 1);
  a.SetDecimalFormat();
  EXPECT_EQ(a.FormatValueEx(0.123456, 10), "0.12");
  EXPECT_EQ(a.FormatValueEx(0.123456, 1000), "0.1235");
  EXPECT_EQ(a.FormatValueEx(0.123456, 0.1), "0");
  // The axis's own format is unchanged.
  EXPECT_EQ(a.NrDecimals, 1);
  EXPECT_EQ(a.FormatValue(0.123456), "0.1");
  // The unit factor applies.
  clsAxis f = Range(0, 2e9);
  f.SetAutoUnit(true);
  EXPECT_EQ(f.FormatValueEx(1.23456e9, 10), "1.23");  // step 0.02
}

// Space(side) is the label room an axis needs on one side; an axis takes room only on the side of
// its own orientation.
TEST(Axis, SpaceOfVerticalAndHorizontalAxes) {
  clsAxis gain = Range(-40, 40);
  gain.SetTitle("Gain");
  gain.SetDecimalFormat();
  EXPECT_FLOAT_EQ(gain.Space(0), 6.5f);  // 3 characters, less than 1.5 × 4
  EXPECT_EQ(gain.Space(1), 0);
  gain.SetTitle("");
  EXPECT_FLOAT_EQ(gain.Space(0), 3.5f);

  clsAxis hidden = Range(-40, 40);
  hidden.Visible = false;
  // A negative FixWidth reserves its magnitude even when hidden; a positive one counts only while
  // visible, so a hidden axis then takes none.
  hidden.FixWidth = -6;
  EXPECT_EQ(hidden.Space(0), 6);
  hidden.FixWidth = 6;
  EXPECT_EQ(hidden.Space(0), 0);
  hidden.Visible = true;
  EXPECT_EQ(hidden.Space(0), 6);

  clsAxis bottom = Range(0, 1000);
  bottom.Orientation = 3;
  EXPECT_FLOAT_EQ(bottom.Space(3), 1.2f);
  EXPECT_EQ(bottom.Space(0), 0);
  clsAxis none = Range(0, 1);
  none.Orientation = 4;
  EXPECT_EQ(none.Space(4), 0);
}

// Margin(side) is how far end labels reach past the graph ends. A vertical axis reaches 0.2 on
// sides 2 and 3. A horizontal one reaches half its end label on sides 0 and 1, so "20000" needs
// 2.5. FixWidth acts as it does for Space.
TEST(Axis, MarginOfTheEndLabels) {
  clsAxis left = Range(-40, 40);
  EXPECT_FLOAT_EQ(left.Margin(2), 0.2f);
  EXPECT_FLOAT_EQ(left.Margin(3), 0.2f);
  EXPECT_EQ(left.Margin(0), 0);
  EXPECT_EQ(left.Margin(1), 0);

  clsAxis bottom = Range(-100, 2000);
  bottom.Orientation = 3;
  EXPECT_FLOAT_EQ(bottom.Margin(0), 2.0f);  // "-100" / 2
  EXPECT_FLOAT_EQ(bottom.Margin(1), 2.0f);  // "2000" / 2
  bottom.CurrentMax = 20000;
  EXPECT_FLOAT_EQ(bottom.Margin(1), 2.5f);
  EXPECT_EQ(bottom.Margin(2), 0);
  bottom.FixWidth = -3;
  EXPECT_EQ(bottom.Margin(0), 3);
  bottom.Visible = false;
  EXPECT_EQ(bottom.Margin(1), 3);
  bottom.FixWidth = 3;
  EXPECT_EQ(bottom.Margin(1), 0);
}

// SetDimension stores its argument as the base unit and Dimension() prefixes it, so feeding
// Dimension() back in adds a second M.
TEST(Axis, DimensionAssignedFromItsOwnGetDoublesThePrefix) {
  clsAxis a = Range(0, 2e6);
  a.SetDimension("Hz");
  a.SetAutoUnit(true);
  EXPECT_EQ(a.Dimension(), "MHz");
  a.SetDimension(a.Dimension());
  EXPECT_EQ(a.Dimension(), "MMHz");
}

// Each angle setter rebuilds Transform from all three angles, so the axis maps a point exactly as
// a transform rotated by the same angles.
TEST(Axis, AnglesRebuildTheAxisTransform) {
  clsAxis a;
  a.SetPhi(0.5);
  a.SetTheta(-0.25);
  a.SetPsi(1.5);
  clsTransform3D expected;
  expected.SetRotation(0.5, -0.25, 1.5);
  double x = 1, y = 2, z = 3, ex = 1, ey = 2, ez = 3;
  a.Transform->Transform(x, y, z);
  expected.Transform(ex, ey, ez);
  EXPECT_EQ(x, ex);
  EXPECT_EQ(y, ey);
  EXPECT_EQ(z, ez);
  EXPECT_EQ(a.Transform->Phi(), 0.5);
  EXPECT_EQ(a.Theta(), -0.25);
  a.Transform = nullptr;  // no transform: the angle is still kept
  a.SetPsi(2);
  EXPECT_EQ(a.Psi(), 2);
}

// FixedNumberText writes plain digits with no exponent, even for 1e20, rounding halves away from
// zero. -0.4 at no decimals gives "0" with no sign, and NaN and infinities give fixed words.
TEST(PlotFormat, FixedNumberTextRoundsTheDecimalForm) {
  const struct {
    double v;
    int32_t decimals;
    const char* text;
  } cases[] = {
      {0.5, 0, "1"},          {-0.5, 0, "-1"},       {1.5, 0, "2"},         {2.5, 0, "3"},  // halves away from zero
      {9.995, 2, "10.00"},    {0.0049, 2, "0.00"},   {-0.4, 0, "0"},        {-0.6, 0, "-1"},
      {1e20, 2, "100000000000000000000.00"},         {123.456, 5, "123.45600"},
      {1e-20, 3, "0.000"},    {0.000123456, 6, "0.000123"}, {999.9996, 3, "1000.000"},
      {std::nan(""), 2, "NaN"}, {-std::numeric_limits<double>::infinity(), 1, "-Inf"},
  };
  for (const auto& c : cases) EXPECT_EQ(modPlotFormat::FixedNumberText(c.v, c.decimals), c.text) << c.v;
}

// GeneralNumberText writes up to 15 significant digits and uses an exponent with a signed
// two-digit power for 1e15 and for 1e-5, but not for 0.0001. It follows the user's separator,
// while FloatToStr keeps a point and shows the float widened to double.
TEST(PlotFormat, GeneralNumberTextInTheUsersLocale) {
  const struct {
    double v;
    const char* text;
  } cases[] = {{0, "0"},          {2.5, "2.5"},     {-0.125, "-0.125"}, {1e15, "1E+15"},
               {1e-5, "1E-05"},   {0.0001, "0.0001"}, {123456789012345678.0, "1.23456789012346E+17"},
               {1.0 / 3, "0.333333333333333"}};
  for (const auto& c : cases) EXPECT_EQ(modPlotFormat::GeneralNumberText(c.v), c.text) << c.v;
  ScopedDecimalSeparator comma(",");
  EXPECT_EQ(modPlotFormat::GeneralNumberText(2.5), "2,5");
  EXPECT_EQ(modPlotFormat::GeneralNumberText(1.5e-7), "1,5E-07");
  // File texts keep ".".
  EXPECT_EQ(modPlotFormat::FloatToStr(0.1f), "0.100000001490116");
}

}  // namespace
