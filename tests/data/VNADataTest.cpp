// The measured trace: accessors and their sharing rules, reflection views (also through a
// matching network), combining traces, the "VNAData" block, resampling, aggregate and tree.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "data/clsMatchCircuit.h"
#include "data/clsVNAData.h"
#include "foundation/clsFile.h"
#include "foundation/modVNAFuncs.h"
#include "platform/Error.h"
#include "tests/support/TempDir.h"

namespace {

using V = std::vector<double>;
using C = std::complex<double>;

// Wraps the values in a new shared clsIQData. Each call makes a separate object, so the pointer
// comparisons below can tell stored copies from shared ones.
clsIQData::Ptr Array(const std::vector<clsIQ>& v) {
  auto d = std::make_shared<clsIQData>();
  d->SetValues(v);
  return d;
}

// Runs f and returns the Error it throws, or Error(0, "", "") when nothing is thrown; other
// exception types pass through.
Error Failure(const std::function<void()>& f) {
  try {
    f();
  } catch (const Error& e) {
    return e;
  }
  return Error(0, "", "");
}

// Fails at once on a null pointer or a size mismatch; the default tolerance of 0 demands exact
// values.
void ExpectPoints(const clsIQData::Ptr& d, const std::vector<clsIQ>& want, double tol = 0) {
  ASSERT_TRUE(d);
  ASSERT_EQ(d->Size(), static_cast<int32_t>(want.size()));
  for (size_t k = 0; k < want.size(); ++k) {
    EXPECT_NEAR(d->IValue(static_cast<int32_t>(k)), want[k].IVal, tol) << k;
    EXPECT_NEAR(d->QValue(static_cast<int32_t>(k)), want[k].QVal, tol) << k;
  }
}

TEST(VNAData, NewTraceAndAccessors) {
  clsVNAData t;
  EXPECT_EQ(t.NrSamples(), 0);
  EXPECT_EQ(t.NrSamplesR(), 0);
  EXPECT_EQ(t.NrSamplesN(), 0);
  EXPECT_EQ(t.FLower(), 0);
  EXPECT_EQ(t.FUpper(), 0);
  EXPECT_TRUE(t.IRData().empty());
  EXPECT_FALSE(t.Zo());
  EXPECT_FALSE(t.Sxx());
  EXPECT_FALSE(t.Dirty());
  std::vector<clsIQ> r = {clsIQ(1, 1)};
  // With no raw data, GetRData empties the output list instead of leaving it as it was.
  t.GetRData(r);
  EXPECT_TRUE(r.empty());

  std::vector<bool> raised;
  // DirtyEvent carries the new flag value: SetFData raises true, SetFValue raises nothing, and
  // SetDirty(false) raises false.
  t.DirtyEvent.Connect([&](bool f) { raised.push_back(f); });
  t.SetFData({1e6, 2e6, 3e6});
  EXPECT_EQ(raised, std::vector<bool>{true});
  t.SetFValue(1, 2.5e6);
  EXPECT_EQ(raised.size(), 1u);  // the element setter leaves Dirty alone
  EXPECT_EQ(t.FValue(1), 2.5e6);
  EXPECT_EQ(t.FUpper(), 3e6);
  // With three frequencies, index 3 is past the end.
  EXPECT_EQ(Failure([&] { t.FValue(3); }).Number, RtErr::SubscriptOutOfRange);
  t.SetDirty(false);
  EXPECT_EQ(raised, (std::vector<bool>{true, false}));

  // The I setter creates the raw array; the Q values then come from that same object.
  t.SetIRData({1, 2, 3});
  ASSERT_TRUE(t.RIQData());
  t.RIQData()->SetQValues({4, 5, 6});
  EXPECT_EQ(t.QRData(), (V{4, 5, 6}));
  EXPECT_EQ(t.NrSamplesR(), 3);
  t.SetQNData({7});
  EXPECT_EQ(t.NrSamplesN(), 0);  // Size follows I
  EXPECT_EQ(t.QNData(), V{7});

  // Zo is copied both ways; Sxy hands out NIQData itself and stores copies.
  t.SetZo(clsIQ(50, 0));
  std::optional<clsIQ> z = t.Zo();
  z->IVal = 75;
  EXPECT_EQ(t.Zo()->IVal, 50);
  auto s = Array({clsIQ(0.5, 0)});
  t.SetSxy(s);
  // SetSxy stores a copy, so NIQData is a new object, and Sxy returns NIQData itself; SetNIQData
  // keeps the very pointer it is given.
  EXPECT_NE(t.NIQData(), s);
  EXPECT_EQ(t.Sxy(), t.NIQData());
  t.SetNIQData(s);
  EXPECT_EQ(t.Sxy(), s);
  // A null Sxy clears NIQData, and GetSxy then empties its output list.
  t.SetSxy(nullptr);
  EXPECT_FALSE(t.NIQData());
  std::vector<clsIQ> sxy = {clsIQ(1, 1)};
  t.GetSxy(sxy);
  EXPECT_TRUE(sxy.empty());
}

TEST(VNAData, ImpedancesAgainstZo) {
  clsVNAData t;
  std::vector<clsIQ> keep = {clsIQ(9, 9)};
  t.GetZu(keep);
  EXPECT_EQ(keep.size(), 1u);  // no Sxx: left as it was
  EXPECT_TRUE(t.Zu().empty());
  // SetZu with no Zo, either passed or stored, throws ObjectNotSet and leaves Zo unset.
  EXPECT_EQ(Failure([&] { t.SetZu({clsIQ(100, 0)}, std::nullopt); }).Number, RtErr::ObjectNotSet);
  EXPECT_FALSE(t.Zo());
  // Sxx = (Z - Zo)/(Z + Zo), so (100-50)/150 = 1/3 and (25-50)/75 = -1/3; Zu converts these back
  // to the same impedances.
  t.SetZu({clsIQ(100, 0), clsIQ(25, 0)}, clsIQ(50, 0));
  ExpectPoints(t.Sxx(), {clsIQ(1.0 / 3, 0), clsIQ(-1.0 / 3, 0)}, 1e-15);
  const std::vector<clsIQ> zu = t.Zu();
  ASSERT_EQ(zu.size(), 2u);
  EXPECT_NEAR(zu[0].IVal, 100, 1e-12);
  EXPECT_NEAR(zu[1].IVal, 25, 1e-12);
  // An empty list clears Sxx, but the given Zo is still stored.
  t.SetZu({}, clsIQ(75, 0));
  EXPECT_FALSE(t.Sxx());
  EXPECT_EQ(t.Zo()->IVal, 75);
}

TEST(VNAData, ReflectionViewsDirectAndThroughANetwork) {
  clsVNAData t;
  V keep = {42};
  t.GetRL(keep);
  EXPECT_EQ(keep, V{42});  // no Sxx

  const std::vector<clsIQ> g = {clsIQ(0.5, 0), clsIQ(0, -0.2), clsIQ(-0.1, 0.3)};
  t.SetFData({1e6, 5e6, 2e7});
  t.SetSxx(Array(g));
  V rl, phi, swr, fl;
  // Expected values: RL = 20·log10|Γ| = -6.02 dB for 0.5; the phase of -j0.2 is -90 degrees; SWR =
  // (1+0.5)/(1-0.5) = 3; and FL = -10·log10(1-|Γ|²) = -10·log10(0.75).
  t.GetRL(rl);
  t.GetPhi(phi);
  t.GetSWR(swr);
  t.GetFL(fl);
  ASSERT_EQ(rl.size(), 3u);
  EXPECT_NEAR(rl[0], 20 * std::log10(0.5), 1e-12);
  EXPECT_NEAR(phi[1], -90, 1e-12);
  EXPECT_NEAR(swr[0], 3, 1e-12);
  EXPECT_NEAR(fl[0], -10 * std::log10(0.75), 1e-12);

  clsMatchCircuit m;
  m.Shunt1Value = -1e-9;
  m.SeriesValue = 2e-6;
  // A network without Zo: views stay as they were.
  swr = {7};
  t.GetSWR(swr, &m);
  EXPECT_EQ(swr, V{7});

  // With Zo set, each view turns Γ into Z = Zo(1+Γ)/(1-Γ), passes it through the network and
  // converts back to Γ, as the loop recomputes: the -1e-9 shunt adds admittance jωC and the 2e-6
  // series element adds jωL.
  t.SetZo(clsIQ(50, 0));
  std::vector<clsIQ> sxx;
  t.GetSxx(sxx, &m);
  t.GetRL(rl, &m);
  t.GetPhi(phi, &m);
  t.GetSWR(swr, &m);
  t.GetFL(fl, &m);
  ASSERT_EQ(sxx.size(), 3u);
  const V f = {1e6, 5e6, 2e7};
  for (size_t k = 0; k < 3; ++k) {
    const double w = 2 * std::numbers::pi * f[k];
    const C gamma(g[k].IVal, g[k].QVal);
    C z = 50.0 * (1.0 + gamma) / (1.0 - gamma);
    z = 1.0 / (1.0 / z + C(0, w * 1e-9));
    z += C(0, w * 2e-6);
    const C out = (z - 50.0) / (z + 50.0);
    EXPECT_NEAR(sxx[k].IVal, out.real(), 1e-9) << k;
    EXPECT_NEAR(sxx[k].QVal, out.imag(), 1e-9) << k;
    EXPECT_NEAR(rl[k], 20 * std::log10(std::abs(out)), 1e-9) << k;
    EXPECT_NEAR(phi[k], std::arg(out) * 180 / std::numbers::pi, 1e-6) << k;
    EXPECT_NEAR(swr[k], (1 + std::abs(out)) / (1 - std::abs(out)), 1e-8) << k;
    EXPECT_NEAR(fl[k], -10 * std::log10(1 - std::norm(out)), 1e-9) << k;
  }
  ExpectPoints(t.Sxx(), g);  // the trace itself is unchanged
}

TEST(VNAData, SubtractAndAverage) {
  clsVNAData a, b;
  a.SetRIQData(Array({clsIQ(3, 4), clsIQ(1, 1)}));
  const clsIQData::Ptr held = a.RIQData();
  a.SubtractData(&b);  // no raw data to subtract
  EXPECT_EQ(a.RIQData(), held);
  b.SetRIQData(Array({clsIQ(1, 1)}));
  a.SubtractData(&b);  // sizes differ
  EXPECT_EQ(a.RIQData(), held);
  b.SetRIQData(Array({clsIQ(1, 1), clsIQ(2, -1)}));
  // A successful subtraction installs a new array of pointwise differences, such as (3+j4)-(1+j1)
  // = 2+j3, while the old object keeps its values.
  a.SubtractData(&b);
  EXPECT_NE(a.RIQData(), held);
  ExpectPoints(a.RIQData(), {clsIQ(2, 3), clsIQ(-1, 2)});
  ExpectPoints(held, {clsIQ(3, 4), clsIQ(1, 1)});

  clsVNAData c, d;
  d.SetSxx(Array({clsIQ(0.2, 0.1)}));
  d.SetRIQData(Array({clsIQ(4, 0)}));
  c.SetRIQData(Array({clsIQ(2, 0)}));
  // The results match old + (new - old)/n: 2 + (4 - 2)/2 = 3, then with n = 1, 3 + (4 - 3)/1 = 4.
  c.AverageData(&d, 2);
  ExpectPoints(c.RIQData(), {clsIQ(3, 0)});
  // c, which had no Sxx, receives a copy of d's, while its NIQData stays empty.
  ASSERT_TRUE(c.Sxx());
  EXPECT_NE(c.Sxx(), d.Sxx());  // a copy
  ExpectPoints(c.Sxx(), {clsIQ(0.2, 0.1)});
  EXPECT_FALSE(c.NIQData());
  c.AverageData(&d, 1);
  ExpectPoints(c.RIQData(), {clsIQ(4, 0)});
  // A null source is accepted without throwing.
  c.AverageData(nullptr, 2);
}

TEST(VNAData, NormStateLabels) {
  // Bits map to labels joined by dots; a state of 0 gives an empty string.
  const std::vector<std::pair<int32_t, std::string>> cases = {
      {15, "DN.IN.PNF"}, {0x51, "DN.N.DB"}, {0x30, "NF"}, {0x18, "PNF.N"}, {0, ""}, {0x80, "CK"}, {0x3C, "PNF.NF"}};
  for (const auto& [bits, text] : cases) EXPECT_EQ(clsVNAData::NormStateText(bits), text) << bits;
}

TEST(VNAData, CopiesTakeEverythingButKeepOwnZoAndSxxWhenTheSourceHasNone) {
  clsVNAData src;
  src.Name = "Open";
  src.Temperature = 31.5;
  src.NormState = 0x11;
  src.SetParameter(7);
  src.SetFData({1, 2});
  src.SetRIQData(Array({clsIQ(1, 2), clsIQ(3, 4)}));
  src.AntSwitch = 2;
  src.SetIDCData({9});

  clsVNAData dst;
  dst.SetSxx(Array({clsIQ(0.1, 0)}));
  dst.SetZo(clsIQ(75, 0));
  dst.SetNIQData(Array({clsIQ(5, 5)}));
  const clsIQData::Ptr ownSxx = dst.Sxx();
  // dst keeps its own Sxx and Zo because src has none, loses its NIQData and receives a separate
  // copy of the raw array; its IDCData is expected to be empty after the copy.
  dst.CopyFrom(&src);
  EXPECT_EQ(dst.Name, "Open");
  EXPECT_EQ(dst.NormState, 0x11);
  EXPECT_EQ(dst.Parameter(), 7);
  EXPECT_EQ(dst.FData(), (V{1, 2}));
  EXPECT_EQ(dst.AntSwitch, 2);
  EXPECT_EQ(dst.Sxx(), ownSxx);
  EXPECT_EQ(dst.Zo()->IVal, 75);
  EXPECT_FALSE(dst.NIQData());
  EXPECT_NE(dst.RIQData(), src.RIQData());
  ExpectPoints(dst.RIQData(), {clsIQ(1, 2), clsIQ(3, 4)});
  EXPECT_TRUE(dst.IDCData().empty());
  // Both CopyFrom and GetCopy leave the result marked dirty.
  EXPECT_TRUE(dst.Dirty());
  EXPECT_TRUE(src.GetCopy()->Dirty());
  // Copying a trace onto itself must keep its raw values intact.
  dst.CopyFrom(&dst);
  ExpectPoints(dst.RIQData(), {clsIQ(1, 2), clsIQ(3, 4)});
}

class VNADataBlock : public ::testing::Test {
 protected:
  // Saves one block under the given name and returns the file's text.
  std::string Write(clsVNAData& t, const std::string& name) {
    const std::string path = dir.File("w.txt");
    clsFile f;
    f.SetFileName(path);
    f.FOpen(GENERIC_WRITE, CREATE_ALWAYS);
    t.SaveToFile(f, name);
    f.FClose();
    return TempDir::Read(path);
  }
  // Reads a block the way the calibration set does: the opening line consumed first.
  void Read(const std::string& text, clsVNAData& t) {
    dir.Write("r.txt", text);
    clsFile f;
    f.SetFileName(dir.File("r.txt"));
    f.FOpen(GENERIC_READ, OPEN_EXISTING);
    f.ReadLine();
    t.ReadFromFile(f);
  }
  TempDir dir;
};

TEST_F(VNADataBlock, WritesItsLinesAndReadsThemBack) {
  clsVNAData t;
  t.NormState = 0;
  t.SetFrequency(-5);
  t.SetFData({1e6, 1.5e6, 2e6});
  t.SetRRIQData(Array({clsIQ(1, 0), clsIQ(2, 0), clsIQ(3, 0)}));
  t.SetRIQData(Array({clsIQ(0.5, -0.25), clsIQ(0.1, 0.2), clsIQ(0, 1)}));
  t.SetZo(clsIQ(50, -1.5));
  t.SetSxx(Array({clsIQ(0.3, 0.4), clsIQ(-1, 0), clsIQ(1, 0)}));
  const std::string text = Write(t, "Load");
  // The block opens with its name and NormState, then the frequency count followed by one value
  // per line, all before the nested IQData blocks.
  EXPECT_EQ(text.substr(0, text.find("<__IQData_")),
            "<VNAData Load\r\nNormState 0\r\nFrequencies 2\r\n1000000\r\n1500000\r\n2000000\r\n");
  EXPECT_NE(text.find("<__IQData_ RRIQData\r\n"), std::string::npos);
  // Zo is written as a line of two numbers between the raw data and the Sxx block; an unset
  // NIQData or Parameter leaves no line.
  EXPECT_NE(text.find("!__IQData_\r\nZo 50 -1.5\r\n<__IQData_ Sxx\r\n"), std::string::npos);
  EXPECT_EQ(text.find("NIQData"), std::string::npos);
  EXPECT_EQ(text.find("Parameter"), std::string::npos);
  EXPECT_EQ(text.find("Frequency "), std::string::npos);  // -5 is not written
  EXPECT_EQ(text.substr(text.size() - 10), "!VNAData\r\n");

  clsVNAData back;
  Read(text, back);
  EXPECT_EQ(back.NormState, 0);
  EXPECT_EQ(back.FData(), (V{1e6, 1.5e6, 2e6}));
  ExpectPoints(back.RRIQData(), {clsIQ(1, 0), clsIQ(2, 0), clsIQ(3, 0)});
  ExpectPoints(back.RIQData(), {clsIQ(0.5, -0.25), clsIQ(0.1, 0.2), clsIQ(0, 1)});
  ExpectPoints(back.Sxx(), {clsIQ(0.3, 0.4), clsIQ(-1, 0), clsIQ(1, 0)});
  EXPECT_FALSE(back.NIQData());
  EXPECT_TRUE(back.Zo()->IsEqual(clsIQ(50, -1.5)));

  clsVNAData p;
  // A trace with Frequency and Parameter but no frequency list round-trips both values and has no
  // samples.
  p.SetFrequency(2.4e9);
  p.SetParameter(-3);
  clsVNAData q;
  Read(Write(p, "P"), q);
  EXPECT_EQ(q.Frequency(), 2.4e9);
  EXPECT_EQ(q.Parameter(), -3);
  EXPECT_EQ(q.NrSamples(), 0);
}

TEST_F(VNADataBlock, OlderKeysAndForeignBlocks) {
  struct Case {
    std::string body;
    int32_t normState;
  };
  // Blocks written with older keys: with no NormState the state is 15, CorrectedIso False gives
  // 13, and Corrected 1 after NormState 2 gives 3.
  const std::vector<Case> states = {
      {"", 15}, {"Corrected True\r\n", 15}, {"CorrectedIso False\r\n", 13}, {"NormState 2\r\nCorrected 1\r\n", 3}};
  for (const Case& c : states) {
    clsVNAData t;
    Read("<VNAData x\r\n" + c.body + "!VNAData\r\n", t);
    EXPECT_EQ(t.NormState, c.normState) << c.body;
  }

  clsVNAData t;
  // Older key names in one body: Zu sets Zo to 50 Ω, CalibratedIQ fills NIQData, and the Unknown
  // block with its NormState 99 is skipped, leaving the default of 15.
  Read("<VNAData x\r\nZu 1\r\n100 0\r\n25 0\r\nRawData 0\r\n0 0\r\nCalibratedIQ 1\r\n0.5 0.5\r\n-1 2\r\n"
       "<__IQData_ Sxy\r\nData 1\r\n9 9\r\n!__IQData_\r\n<Unknown y\r\nNormState 99\r\n!Unknown\r\n"
       "<__IQData_ SReturn\r\nData 1\r\n0.25 0\r\n!__IQData_\r\n!VNAData\r\n",
       t);
  EXPECT_TRUE(t.Zo()->IsEqual(clsIQ(50, 0)));
  ExpectPoints(t.RIQData(), {clsIQ(1, 0)}, 1e-15);
  ExpectPoints(t.NIQData(), {clsIQ(0.5, 0.5), clsIQ(-1, 2)});  // the "Sxy" block is dropped
  ExpectPoints(t.Sxx(), {clsIQ(0.25, 0)});                      // the later SReturn replaces Zu
  EXPECT_EQ(t.NormState, 15);

  clsVNAData z;
  Read("<VNAData x\r\nZu 1\r\n100 0\r\n25 0\r\n!VNAData\r\n", z);
  // Zu alone is converted to Sxx against 50 Ω, giving 1/3 and -1/3.
  ExpectPoints(z.Sxx(), {clsIQ(1.0 / 3, 0), clsIQ(-1.0 / 3, 0)}, 1e-15);
}

TEST_F(VNADataBlock, FailedReadsLeaveTheTraceAsItWas) {
  struct Case {
    std::string body, source;
  };
  // Each body follows a valid prefix and ends early, some with a blank line inside a list. The
  // error is ObjectErrorBase with "Unexpected End of File" and a Source naming the reader, and
  // none of the prefix's values reach the trace.
  const std::vector<Case> cases = {
      {"Frequencies 2\r\n1\r\n\r\n3\r\n", "VNAData"},
      {"RawIQ 1\r\n1 2\r\n\r\n", "clsVNAData"},
      {"Frequencies 1\r\n1\r\n", "VNAData"},  // the file ends inside the list
      {"NormState 3\r\n", "VNAData"},         // and without the closing line
      // A count no data back up: an error at the end of the file, no allocation of that size.
      {"Frequencies 2000000000\r\n1\r\n2\r\n", "VNAData"},
      {"Zu 2147483646\r\n50 0\r\n", "clsVNAData"},  // the last line end reads as an empty entry
  };
  for (const Case& c : cases) {
    clsVNAData t;
    t.NormState = 0x51;
    t.SetFData({7, 8});
    t.SetRIQData(Array({clsIQ(1, 1)}));
    const clsIQData::Ptr raw = t.RIQData();
    const Error e = Failure([&] { Read("<VNAData x\r\nNormState 1\r\nCalibratedIQ 0\r\n5 5\r\n" + c.body, t); });
    EXPECT_EQ(e.Number, ObjectErrorBase) << c.body;
    EXPECT_EQ(e.Source, c.source) << c.body;
    EXPECT_EQ(e.Description, "Unexpected End of File");
    EXPECT_EQ(t.NormState, 0x51);
    EXPECT_EQ(t.FData(), (V{7, 8}));
    EXPECT_EQ(t.RIQData(), raw);
    EXPECT_FALSE(t.NIQData());
  }
  clsVNAData t;
  // Zo needs two numbers: a single number gives SubscriptOutOfRange, and a non-number gives
  // TypeMismatch.
  EXPECT_EQ(Failure([&] { Read("<VNAData x\r\nZo 50\r\n!VNAData\r\n", t); }).Number, RtErr::SubscriptOutOfRange);
  EXPECT_EQ(Failure([&] { Read("<VNAData x\r\nZo 50 x\r\n!VNAData\r\n", t); }).Number, RtErr::TypeMismatch);
}

TEST(VNADataResampling, InterpolationOntoAGridOrAList) {
  clsVNAData t;
  // The result is null when there is no FData, only a single point, or a trace taken at one
  // nonzero Frequency.
  EXPECT_FALSE(t.GetInterpolation(1e6, 3e6, 2));  // no FData
  t.SetFData({1e6});
  EXPECT_FALSE(t.GetInterpolation(1e6, 3e6, 2));  // nothing to interpolate between
  t.SetFData({1e6, 2e6, 3e6, 4e6});
  t.SetRIQData(Array({clsIQ(0, 0), clsIQ(1, 2), clsIQ(2, 4), clsIQ(3, 6)}));
  t.SetSxx(Array({clsIQ(1, 0), clsIQ(0, 1), clsIQ(-1, 0), clsIQ(0, -1)}));
  t.SetZo(clsIQ(50, 0));
  t.Name = "Thru";
  t.NormState = 0x15;
  t.AngleZ = 0.5;
  t.SetFrequency(2.4e9);
  EXPECT_FALSE(t.GetInterpolation(1e6, 3e6, 2));  // taken at one frequency
  t.SetFrequency(0);

  clsVNAData::Ptr r = t.GetInterpolation(1.5e6, 3.5e6, 2);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->FData(), (V{1.5e6, 2.5e6, 3.5e6}));
  ExpectPoints(r->RIQData(), {clsIQ(0.5, 1), clsIQ(1.5, 3), clsIQ(2.5, 5)}, 1e-12);
  ExpectPoints(r->Sxx(), {clsIQ(0.5, 0.5), clsIQ(-0.5, 0.5), clsIQ(-0.5, -0.5)}, 1e-12);
  EXPECT_FALSE(r->NIQData());
  EXPECT_EQ(r->Name, "Thru");
  EXPECT_EQ(r->NormState, 0x15);
  EXPECT_EQ(r->AngleZ, 0.5);
  EXPECT_EQ(r->Zo()->IVal, 50);
  EXPECT_TRUE(r->Dirty());
  EXPECT_NE(r->RIQData(), t.RIQData());

  // Zero steps give the single lower frequency.
  clsVNAData::Ptr one = t.GetInterpolation(2e6, 4e6, 0);
  ASSERT_TRUE(one);
  EXPECT_EQ(one->FData(), V{2e6});

  // A list: the result carries the list as its frequencies.
  clsVNAData::Ptr listed = t.GetInterpolation(0, 0, 0, V{1.25e6, 4e6});
  ASSERT_TRUE(listed);
  EXPECT_EQ(listed->FData(), (V{1.25e6, 4e6}));
  // 4 MHz lies on the last sample, so its value is taken exactly.
  ExpectPoints(listed->RIQData(), {clsIQ(0.25, 0.5), clsIQ(3, 6)}, 1e-12);

  // Frequencies of a value-list sweep, not evenly spaced: positions are searched.
  clsVNAData u;
  u.SetFData({1e6, 2e6, 10e6});
  u.SetRIQData(Array({clsIQ(0, 0), clsIQ(1, 0), clsIQ(9, 0)}));
  // 6 MHz lies halfway between 2 and 10 MHz, giving 1 + (9 - 1)/2 = 5.
  clsVNAData::Ptr ru = u.GetInterpolation(2e6, 6e6, 1);
  ASSERT_TRUE(ru);
  ExpectPoints(ru->RIQData(), {clsIQ(1, 0), clsIQ(5, 0)}, 1e-12);
}

TEST(VNADataResampling, AggregateAndTree) {
  clsVNAData t;
  // No data gives no aggregate; two points reduce to one at their mean frequency of 2 MHz, with
  // the value 5+j0 expected from 3+j4 and 0.
  EXPECT_FALSE(t.GetAgregate());
  t.SetFData({1e6, 3e6});
  t.SetRIQData(Array({clsIQ(3, 4), clsIQ(0, 0)}));
  t.SetZo(clsIQ(50, 0));
  clsVNAData::Ptr a = t.GetAgregate();
  ASSERT_TRUE(a);
  EXPECT_EQ(a->FData(), V{2e6});
  ExpectPoints(a->RIQData(), {clsIQ(5, 0)}, 1e-12);
  EXPECT_FALSE(a->Sxx());
  EXPECT_TRUE(a->Dirty());
  t.SetSxx(Array({clsIQ(1, 0)}));  // fewer points than FData
  // An Sxx shorter than FData makes the aggregate throw SubscriptOutOfRange.
  EXPECT_EQ(Failure([&] { t.GetAgregate(); }).Number, RtErr::SubscriptOutOfRange);

  // Records each node with its parent; ids are the 1-based position in nodes, so 0 is never
  // issued.
  struct Sink : ITreeSink {
    struct Entry {
      Node parent;
      std::string text;
      uint32_t colour = 0;
    };
    std::vector<Entry> nodes;
    Node AddChild(Node parent, const std::string& text) override {
      nodes.push_back({parent, text});
      return static_cast<Node>(nodes.size());
    }
    void SetForeColor(Node node, uint32_t colour) override { nodes[static_cast<size_t>(node - 1)].colour = colour; }
    std::string Text(Node node) const override { return nodes[static_cast<size_t>(node - 1)].text; }
    void SetText(Node node, const std::string& text) override { nodes[static_cast<size_t>(node - 1)].text = text; }
    void SetExpanded(Node, bool) override {}
  } sink;
  clsVNAData tree;
  tree.Name = "Short";
  tree.NormState = 0;
  tree.SetFData(V(10, 1e6));
  // The root goes under the given parent 77 and is coloured 0xFF0000; NormState 0 yields an empty
  // label, and FData becomes a child showing its point count.
  const ITreeSink::Node n = tree.AddToTree(sink, 77);
  ASSERT_EQ(sink.nodes.size(), 3u);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(sink.nodes[0].parent, 77);
  EXPECT_EQ(sink.nodes[0].text, "VNAData Short");
  EXPECT_EQ(sink.nodes[0].colour, 0xFF0000u);
  EXPECT_EQ(sink.nodes[1].text, "NormState = ");
  EXPECT_EQ(sink.nodes[2].text, "FData 10 Points");
  EXPECT_EQ(sink.nodes[2].parent, n);

  sink.nodes.clear();
  t.SetFrequency(2.5);
  t.NormState = 0x11;
  // With NoNode as the parent, a set Frequency and each filled array add a line, and the empty
  // Name leaves "VNAData " as the root text.
  t.AddToTree(sink, ITreeSink::NoNode);
  std::vector<std::string> texts;
  for (const auto& e : sink.nodes) texts.push_back(e.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"VNAData ", "NormState = DN.N", "Frequency = 2.5", "FData 2 Points",
                                             "RIQData 2 Points", "Sxx 1 Points"}));
}

}  // namespace
