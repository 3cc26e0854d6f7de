// L matching networks: names and codes, application to impedances, the "MatchCircuit" block and
// the design of every topology, checked against an impedance calculation of the test's own.
#include <gtest/gtest.h>

#include <complex>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "data/clsMatchCircuit.h"
#include "foundation/clsFile.h"
#include "platform/Error.h"
#include "tests/support/TempDir.h"
#include "tests/support/ErrorOf.h"

namespace {

using C = std::complex<double>;

// The impedance seen through the ladder, element by element, from the element values alone.
C Through(const clsMatchCircuit& m, C z, double f) {
  // Uses the sign convention the tests rely on: a positive value is an inductance in henries, a
  // negative one a capacitance of that magnitude in farads, and zero means no element. Elements
  // act in the order shunt 1, series, shunt 2.
  const double w = 2 * std::numbers::pi * f;
  auto shunt = [&](double v) {
    if (v == 0) return;
    // Admittance of the shunt element is 1/(jωL) for an inductor and jω|C| for a capacitor; for
    // example, -1e-9 at 1 MHz gives j0.00628 S.
    const C y = v > 0 ? 1.0 / C(0, w * v) : C(0, -w * v);
    z = 1.0 / (1.0 / z + y);
  };
  shunt(m.Shunt1Value);
  if (m.SeriesValue > 0) z += C(0, w * m.SeriesValue);
  // A series capacitor adds 1/(jω|C|), a negative reactance.
  if (m.SeriesValue < 0) z += 1.0 / C(0, -w * m.SeriesValue);
  shunt(m.Shunt2Value);
  return z;
}

// Sets only the type and the three element values; the frequency fields keep their defaults.
clsMatchCircuit Net(int32_t type, double s1, double se, double s2) {
  clsMatchCircuit m;
  m.MatchType = type;
  m.Shunt1Value = s1;
  m.SeriesValue = se;
  m.Shunt2Value = s2;
  return m;
}

TEST(MatchCircuit, NamesAndElementCodes) {
  // Each hex digit codes one position: 1 for L, 2 for C, 0 for none. The lowest digit gives the
  // first character, so 0x012 reads CL- and 0x120 reads -CL. A code with three elements, or with
  // none, has no name.
  const std::vector<std::pair<int32_t, std::string>> names = {
      {0x011, "LL-"}, {0x012, "CL-"}, {0x021, "LC-"}, {0x022, "CC-"}, {0x110, "-LL"},
      {0x120, "-CL"}, {0x210, "-LC"}, {0x220, "-CC"}, {0, ""},        {0x111, ""}};
  for (const auto& [type, name] : names) EXPECT_EQ(Net(type, 0, 0, 0).MatchName(), name) << std::hex << type;
  const clsMatchCircuit m = Net(0x120, 0, 0, 0);
  // ComponentType(k) returns digit k counted from the lowest, so for 0x120 the results are 0, 2
  // and 1.
  EXPECT_EQ(m.ComponentType(0), 0);
  EXPECT_EQ(m.ComponentType(1), 2);
  EXPECT_EQ(m.ComponentType(2), 1);
}

TEST(MatchCircuit, ElementsActOnImpedancesBySignOfTheirValue) {
  // 1 nH and 1 pF in series at 1 GHz.
  std::vector<clsIQ> z = {clsIQ(50, 0)};
  // ωL = 2π·1e9·1e-9 ≈ 6.283 Ω is added to Q, while the 50 Ω real part stays exact.
  Net(0, 0, 1e-9, 0).MatchComplex({1e9}, z);
  EXPECT_NEAR(z[0].QVal, 6.28318530717958, 1e-12);
  EXPECT_EQ(z[0].IVal, 50);
  z = {clsIQ(50, 0)};
  // For 1 pF at 1 GHz, -1/(ωC) = -1/(6.283e-3) ≈ -159.15 Ω.
  Net(0, 0, -1e-12, 0).MatchComplex({1e9}, z);
  EXPECT_NEAR(z[0].QVal, -159.15494309, 1e-6);
  // A zero impedance adds no admittance: the shunt inductor alone remains.
  z = {clsIQ(0, 0)};
  Net(0, 2e-6, 0, 0).MatchComplex({1e6}, z);
  EXPECT_NEAR(z[0].IVal, 0, 1e-12);
  EXPECT_NEAR(z[0].QVal, 2 * std::numbers::pi * 1e6 * 2e-6, 1e-9);
  // No elements: nothing changes.
  z = {clsIQ(12, -7)};
  // A type code without element values is ignored; only nonzero values act.
  Net(0x012, 0, 0, 0).MatchComplex({1e6}, z);
  EXPECT_TRUE(z[0].IsEqual(clsIQ(12, -7)));

  // Three elements over a sweep, complex and separate forms alike.
  const clsMatchCircuit m = Net(0, -2.2e-9, 4.7e-6, 1.5e-6);
  const std::vector<double> fd = {1e5, 1e6, 3.3e6, 1e7};
  std::vector<clsIQ> zc = {clsIQ(10, 5), clsIQ(100, -40), clsIQ(3, 0), clsIQ(250, 90)};
  std::vector<double> re, im;
  for (const clsIQ& v : zc) {
    re.push_back(v.IVal);
    im.push_back(v.QVal);
  }
  const std::vector<clsIQ> before = zc;
  // MatchComplex edits the clsIQ list in place, and MatchData edits the separate real and
  // imaginary lists. Both must agree exactly with each other and, within 1e-9 relative, with
  // Through.
  m.MatchComplex(fd, zc);
  m.MatchData(fd, re, im);
  for (size_t i = 0; i < fd.size(); ++i) {
    const C want = Through(m, C(before[i].IVal, before[i].QVal), fd[i]);
    EXPECT_NEAR(zc[i].IVal, want.real(), 1e-9 * std::abs(want)) << i;
    EXPECT_NEAR(zc[i].QVal, want.imag(), 1e-9 * std::abs(want)) << i;
    EXPECT_EQ(re[i], zc[i].IVal);
    EXPECT_EQ(im[i], zc[i].QVal);
  }
}

TEST(MatchCircuit, ApplicationFailures) {
  std::vector<clsIQ> z = {clsIQ(50, 0)};
  // At 0 Hz an inductive shunt and a capacitive series element divide by zero.
  EXPECT_EQ(ErrorOf([&] { Net(0, 1e-6, 0, 0).MatchComplex({0}, z); }), RtErr::DivisionByZero);
  EXPECT_EQ(ErrorOf([&] { Net(0, 0, -1e-9, 0).MatchComplex({0}, z); }), RtErr::DivisionByZero);
  // Two frequencies with only one impedance: the lists must be the same length.
  EXPECT_EQ(ErrorOf([&] { Net(0, 0, 1e-9, 0).MatchComplex({1e6, 2e6}, z); }), RtErr::SubscriptOutOfRange);
  std::vector<double> big(32768, 1e6);
  std::vector<clsIQ> many(32768);
  // A sweep of 32768 points is refused with Overflow.
  EXPECT_EQ(ErrorOf([&] { Net(0, 0, 1e-9, 0).MatchComplex(big, many); }), RtErr::Overflow);
  // The separate form skips the failing step and goes on: the series inductor still acts.
  std::vector<double> re = {50, 50}, im = {0, 0};
  Net(0, 1e-6, 1e-6, 0).MatchData({0, 1e6}, re, im);
  EXPECT_EQ(re[0], 50);
  EXPECT_EQ(im[0], 0);  // 0 Hz: the shunt step fails, the series one adds 0
  // At 1 MHz both elements act, so the second point matches the full ladder.
  const C want = Through(Net(0, 1e-6, 1e-6, 0), C(50, 0), 1e6);
  EXPECT_NEAR(re[1], want.real(), 1e-9);
  EXPECT_NEAR(im[1], want.imag(), 1e-9);
}

TEST(MatchCircuit, BlockRoundTripSkipsForeignBlocksAndStopsAtTheEnd) {
  TempDir dir;
  // At 1 MHz these values are reactances of -100 Ω (shunt C) and +50 Ω (series L), which is the
  // CL- design for 100 Ω to 50 Ω checked further down.
  clsMatchCircuit m = Net(0x012, -1.5915494309189547e-09, 7.957747154594774e-06, 0);
  m.MatchFrequency = 1e6;
  m.FrequencyScale = 1e6;
  m.FrequencyUnit = "MHz";
  const std::string path = dir.File("m.txt");
  {
    clsFile f;
    f.SetFileName(path);
    f.FOpen(GENERIC_WRITE, CREATE_ALWAYS);
    m.SaveToFile(f, "Match1");
    f.FClose();
  }
  // Lines end in CR LF, and the type is written in decimal (0x012 as 18). Doubles use an
  // upper-case E and keep enough digits to read back equal.
  EXPECT_EQ(TempDir::Read(path),
            "<MatchCircuit Match1\r\nMatchType 18\r\nShunt1Value -1.5915494309189547E-09\r\n"
            "SeriesValue 7.957747154594774E-06\r\nShunt2Value 0\r\nMatchFrequency 1000000\r\n"
            "FrequencyScale 1000000\r\nFrequencyUnit MHz\r\n!MatchCircuit\r\n");
  // Writes text to a file and reads one block from it; ReadFromFile returns the block name taken
  // from the opening line.
  auto read = [&](const std::string& text, clsMatchCircuit& into) {
    dir.Write("r.txt", text);
    clsFile f;
    f.SetFileName(dir.File("r.txt"));
    f.FOpen(GENERIC_READ, OPEN_EXISTING);
    return into.ReadFromFile(f);
  };
  clsMatchCircuit back;
  EXPECT_EQ(read(TempDir::Read(path), back), "Match1");
  EXPECT_EQ(back.MatchType, 0x012);
  EXPECT_EQ(back.Shunt1Value, m.Shunt1Value);
  EXPECT_EQ(back.SeriesValue, m.SeriesValue);
  EXPECT_EQ(back.MatchFrequency, 1e6);
  EXPECT_EQ(back.FrequencyScale, 1e6);
  EXPECT_EQ(back.FrequencyUnit, "MHz");

  clsMatchCircuit other;
  other.FrequencyUnit = "kHz";
  // The text starts inside a block with no opening line, so no name is returned; reading stops at
  // !MatchCircuit.
  EXPECT_EQ(read("MatchType 33\r\n<Other x\r\nMatchType 17\r\n!Other\r\nFrequencyUnit \r\nSeriesValue\r\n"
                 "!MatchCircuit\r\n",
                 other),
            "");
  EXPECT_EQ(other.MatchType, 33);      // the nested block's line is skipped
  EXPECT_EQ(other.FrequencyUnit, "");  // written empty, read empty
  EXPECT_EQ(other.SeriesValue, 0);     // a key without a value changes nothing

  clsMatchCircuit cut = m;
  // The file ends before !MatchCircuit, so the read throws.
  EXPECT_NE(ErrorOf([&] { read("<MatchCircuit x\r\nMatchType 34\r\n", cut); }), 0);
  EXPECT_EQ(cut.MatchType, 0x012);  // a block cut short changes nothing
}

TEST(MatchCircuit, CopyFromTakesTheSevenFieldsWithoutAnEvent) {
  clsMatchCircuit a = Net(0x210, 0, 3e-6, -3e-9), b;
  a.MatchFrequency = 2e6;
  a.FrequencyScale = 1e3;
  a.FrequencyUnit = "kHz";
  int updates = 0;
  b.UpdateEvent.Connect([&] { ++updates; });
  // CopyFrom raises no UpdateEvent; only the explicit Update call does, and only once.
  b.CopyFrom(a);
  EXPECT_EQ(updates, 0);
  EXPECT_EQ(b.MatchType, 0x210);
  EXPECT_EQ(b.Shunt2Value, -3e-9);
  EXPECT_EQ(b.FrequencyUnit, "kHz");
  b.Update();
  EXPECT_EQ(updates, 1);
}

struct Design {
  std::string name;
  double shunt1, series, shunt2;
};

void ExpectDesigns(const clsIQ& from, const clsIQ& to, const std::vector<Design>& want) {
  // Matches is counted from 1. Designs must come in the order of the expected list, and each one
  // stores the frequency, scale and unit passed in.
  const clsMatchCircuit::Matches got = clsMatchCircuit().GetMatches(from, to, 1e6, 1e6, "MHz");
  ASSERT_EQ(got.Count(), static_cast<int32_t>(want.size()));
  for (int32_t k = 1; k <= got.Count(); ++k) {
    const clsMatchCircuit& m = *got.Item(k);
    const Design& d = want[static_cast<size_t>(k - 1)];
    EXPECT_EQ(m.MatchName(), d.name);
    EXPECT_DOUBLE_EQ(m.Shunt1Value, d.shunt1) << d.name;
    EXPECT_DOUBLE_EQ(m.SeriesValue, d.series) << d.name;
    EXPECT_DOUBLE_EQ(m.Shunt2Value, d.shunt2) << d.name;
    EXPECT_EQ(m.MatchFrequency, 1e6);
    EXPECT_EQ(m.FrequencyUnit, "MHz");
  }
}

TEST(MatchCircuit, DesignsOfTheWorkedExamples) {
  // Trace of CL-: a -100 Ω shunt on 100 Ω gives admittance 0.01+j0.01 S, which is 50-j50 Ω, and
  // the +50 Ω series inductor then leaves 50 Ω.
  ExpectDesigns(clsIQ(100, 0), clsIQ(50, 0),
                {{"CL-", -1.5915494309189547e-09, 7.957747154594774e-06, 0},
                 {"LC-", 1.5915494309189547e-05, -3.1830988618379095e-09, 0}});
  // Trace of -LC: the +25 Ω series element gives 25+j25 Ω, whose admittance is 0.02-j0.02 S; the
  // shunt capacitor adds j0.02 S, leaving 0.02 S, which is 50 Ω.
  ExpectDesigns(clsIQ(25, 0), clsIQ(50, 0),
                {{"-LC", 0, 3.978873577297387e-06, -3.1830988618379095e-09},
                 {"-CL", 0, -6.366197723675819e-09, 7.957747154594774e-06}});
  // The complex source 10+j40 yields four designs, returned in this order.
  const clsMatchCircuit::Matches four = clsMatchCircuit().GetMatches(clsIQ(10, 40), clsIQ(50, 0), 1e6, 1, "Hz");
  ASSERT_EQ(four.Count(), 4);
  EXPECT_EQ(four.Item(1)->MatchName(), "-CL");
  EXPECT_EQ(four.Item(2)->MatchName(), "CL-");
  EXPECT_EQ(four.Item(3)->MatchName(), "CC-");
  EXPECT_EQ(four.Item(4)->MatchName(), "-CC");
}

// Every design found, applied to the source impedance, must present the target.
TEST(MatchCircuit, EveryDesignReachesItsTargetRealOrComplex) {
  struct Case {
    clsIQ from, to;
    int32_t atLeast;
  };
  const std::vector<Case> cases = {
      {clsIQ(100, 0), clsIQ(50, 0), 2},     {clsIQ(25, 0), clsIQ(50, 0), 2},
      {clsIQ(10, 40), clsIQ(50, 0), 4},     {clsIQ(10, 40), clsIQ(50, 25), 2},
      {clsIQ(100, 0), clsIQ(30, -20), 2},   {clsIQ(5, -12), clsIQ(75, 30), 2},
      {clsIQ(300, 150), clsIQ(50, 10), 2},  {clsIQ(20, -60), clsIQ(40, -15), 2},
      {clsIQ(20, 60), clsIQ(40, 80), 1},    {clsIQ(8, 0), clsIQ(12, -40), 2},
  };
  for (const Case& c : cases) {
    // Each case is designed at both 1 MHz and 144 MHz, and every returned design is fed through
    // the test's own ladder model.
    for (double f : {1e6, 144e6}) {
      const clsMatchCircuit::Matches got = clsMatchCircuit().GetMatches(c.from, c.to, f, 1, "Hz");
      EXPECT_GE(got.Count(), c.atLeast) << c.from.IVal << "+j" << c.from.QVal << " -> " << c.to.IVal << "+j" << c.to.QVal;
      for (const auto& m : got) {
        const C in = Through(*m, C(c.from.IVal, c.from.QVal), f);
        // The tolerance scales with the target: 1e-8 of its magnitude.
        const double tol = 1e-8 * std::abs(C(c.to.IVal, c.to.QVal));
        EXPECT_NEAR(in.real(), c.to.IVal, tol) << m->MatchName() << " " << c.to.IVal << "+j" << c.to.QVal;
        EXPECT_NEAR(in.imag(), c.to.QVal, tol) << m->MatchName() << " " << c.to.IVal << "+j" << c.to.QVal;
      }
    }
  }
}

TEST(MatchCircuit, DesignsThatCannotWork) {
  // Equal source and target, or a frequency of 0 Hz, produce no designs.
  EXPECT_EQ(clsMatchCircuit().GetMatches(clsIQ(50, 5), clsIQ(50, 5), 1e6, 1, "").Count(), 0);
  EXPECT_EQ(clsMatchCircuit().GetMatches(clsIQ(100, 0), clsIQ(50, 0), 0, 1, "").Count(), 0);

  clsMatchCircuit none = Net(0, 1, 2, 3);
  // With MatchType 0, SetMatch returns true yet leaves the three element values alone, while still
  // storing the frequency, scale and unit.
  EXPECT_TRUE(none.SetMatch(clsIQ(100, 0), clsIQ(50, 0), 5e6, 1e6, "MHz"));
  EXPECT_EQ(none.Shunt1Value, 1);
  EXPECT_EQ(none.SeriesValue, 2);
  EXPECT_EQ(none.Shunt2Value, 3);
  EXPECT_EQ(none.MatchFrequency, 5e6);
  EXPECT_EQ(none.FrequencyScale, 1e6);
  EXPECT_EQ(none.FrequencyUnit, "MHz");

  // A series element first cannot lower a resistance, nor a shunt first work across 0 ohm.
  clsMatchCircuit seriesFirst = Net(0x210, 0, 0, 0);
  EXPECT_FALSE(seriesFirst.SetMatch(clsIQ(100, 0), clsIQ(50, 0), 1e6, 1, "Hz"));
  clsMatchCircuit shuntFirst = Net(0x012, 0, 0, 0);
  EXPECT_FALSE(shuntFirst.SetMatch(clsIQ(0, 10), clsIQ(50, 0), 1e6, 1, "Hz"));
}

}  // namespace
