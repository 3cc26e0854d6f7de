// The de-embedding panel's decisions: the selected calibration set, the field texts and entry
// rules, the reference buttons with the de-embedding their results already carry divided out,
// Reset, and the host's renormalisation over a calibrated measurement.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <map>
#include <string>
#include <vector>

#include "caltools/DeembedPanel.h"
#include "tests/caltools/MeasurementBench.h"
#include "tests/measurement/Model.h"
#include "tests/support/FakeHooks.h"

namespace MT = VNAMeasType;
using bench::cplx;

namespace {

constexpr double kTwoPi = 6.283185307179586;

class DeembedTest : public ::testing::Test {
 protected:
  DeembedTest() {
    panel.DecimalSeparator = ".";
    sub = panel.DeembedChanged.Subscribe([this] { ++changes; });
  }
  // The selected set of each set-up.
  std::vector<clsVNACalSet::Ptr> Selected() const {
    std::vector<clsVNACalSet::Ptr> r;
    for (const auto& s : m->MeasureSetups()) r.push_back(s->CalSets().Item(panel.CalSetIndex()));
    return r;
  }
  clsVNACalSet::Ptr First() const { return Selected().front(); }
  // Types the text into a field and presses Enter; the key code passed on.
  int32_t Enter(DeembedPanel::Field f, const std::string& text) {
    (f == DeembedPanel::Field::Time ? panel.txtDeembedTime : panel.txtDeembedAmp) = text;
    return panel.KeyPress(f, DeembedPanel::kEnter);
  }
  // Gives every set-up's selected set a measured result whose Sxx (or Sxy) is v(f).
  template <class V>
  void Measured(bool transmission, V v) {
    for (const auto& s : m->MeasureSetups()) {
      const std::vector<double> f = bench::Frequencies(*s);
      std::vector<cplx> x;
      for (double fk : f) x.push_back(v(fk));
      auto d = std::make_shared<clsVNAData>();
      d->SetFData(f);
      if (transmission) {
        d->SetSxy(bench::ToIQ(x));
        s->CalSets().Item(panel.CalSetIndex())->SetThroughData(d);
      } else {
        d->SetSxx(bench::ToIQ(x));
        s->CalSets().Item(panel.CalSetIndex())->SetReturnData(d);
      }
    }
  }

  FakeHooks hooks;
  clsVNAMeasurement::Ptr m = bench::TwoTraces(3, 5);
  DeembedPanel panel;
  int changes = 0;
  Event<>::Subscription sub;
  // The results as measured, before any de-embedding.
  std::map<const clsVNAData*, clsIQData::Ptr> bare;
};

using Field = DeembedPanel::Field;

}  // namespace

TEST_F(DeembedTest, SelectionReadsTheFirstSetupAndRefusesOtherIndexes) {
  panel.SetVNAMeasurement(m);
  ASSERT_EQ(m->MeasureSetups().Count(), 2);
  const int32_t count = m->MeasureSetups().Item(1)->CalSets().Count();
  ASSERT_GE(count, 2);
  for (int16_t bad : {int16_t(0), int16_t(-1), static_cast<int16_t>(count + 1)}) {
    panel.SetCalSetIndex(2);
    panel.SetCalSetIndex(bad);
    EXPECT_EQ(panel.CalSetIndex(), 0) << bad;
    EXPECT_EQ(panel.txtDeembedTime, "") << bad;
    EXPECT_EQ(panel.txtDeembedAmp, "") << bad;
    EXPECT_EQ(panel.lblCalSet, "---") << bad;
    EXPECT_FALSE(panel.cmdDeembedSetOpenEnabled || panel.cmdDeembedSetShortEnabled ||
                 panel.cmdDeembedSetThroughEnabled || panel.cmdDeembedResetEnabled)
        << bad;
  }
  panel.SetCalSetIndex(1);
  const clsVNACalSet::Ptr s = First();
  EXPECT_EQ(panel.lblCalSet, s->SName());
  EXPECT_EQ(panel.txtDeembedTime, "0");
  EXPECT_EQ(panel.txtDeembedAmp, "0");
  EXPECT_FALSE(panel.cmdDeembedSetOpenEnabled);
  EXPECT_FALSE(panel.cmdDeembedSetThroughEnabled);
  EXPECT_TRUE(panel.cmdDeembedResetEnabled);
  // Only the first set-up is read: its delay shows, the other's does not.
  s->DeembedTime = 25e-12;
  m->MeasureSetups().Item(2)->CalSets().Item(1)->DeembedTime = 99e-12;
  s->SetReturnData(std::make_shared<clsVNAData>());
  panel.SetCalSetIndex(1);
  EXPECT_EQ(panel.txtDeembedTime, "25");
  EXPECT_TRUE(panel.cmdDeembedSetOpenEnabled);
  EXPECT_TRUE(panel.cmdDeembedSetShortEnabled);
  EXPECT_FALSE(panel.cmdDeembedSetThroughEnabled);
  s->SetThroughData(std::make_shared<clsVNAData>());
  panel.SetCalSetIndex(1);
  EXPECT_TRUE(panel.cmdDeembedSetThroughEnabled);
  // Binding a measurement clears the selection.
  panel.SetVNAMeasurement(m);
  EXPECT_EQ(panel.CalSetIndex(), 0);
  EXPECT_EQ(panel.lblCalSet, "---");
  // Without a measurement the panel is clear.
  DeembedPanel none;
  none.SetCalSetIndex(3);
  EXPECT_EQ(none.lblCalSet, "---");
  EXPECT_EQ(none.txtDeembedTime, "");
}

TEST_F(DeembedTest, TimeEntriesRoundToWholePicosecondsHalfToEven) {
  panel.SetVNAMeasurement(m);
  panel.SetCalSetIndex(2);
  struct Case {
    const char* text;
    double seconds;
    const char* shown;
  };
  const Case cases[] = {{"12.4", 12e-12, "12"}, {"12.5", 12e-12, "12"}, {"13.5", 14e-12, "14"},
                        {"-2.5", -2e-12, "-2"}, {"1e3", 1e-9, "1000"},  {"0.4", 0, "0"}};
  for (const Case& c : cases) {
    EXPECT_EQ(Enter(Field::Time, c.text), 0) << c.text;
    for (const auto& s : Selected()) {
      EXPECT_EQ(s->DeembedTime, c.seconds) << c.text;
      EXPECT_EQ(s->DeembedType, 1) << c.text;
    }
    EXPECT_EQ(panel.TimeText(), c.shown) << c.text;
    EXPECT_FALSE(panel.Busy());
  }
  // "12.4" after "12.5" and "0.4" after "-2.5" changed a value, "12.5" after "12.4" did not.
  EXPECT_EQ(changes, 5);
}

TEST_F(DeembedTest, AmplitudeEntriesAreDecibelsToThreeDecimals) {
  panel.SetVNAMeasurement(m);
  panel.SetCalSetIndex(1);
  EXPECT_EQ(Enter(Field::Amp, "6"), 0);
  EXPECT_DOUBLE_EQ(First()->DeembedAmp, std::pow(10.0, 0.3));
  EXPECT_NEAR(First()->DeembedAmp, 1.99526, 1e-5);
  EXPECT_EQ(panel.AmpText(), "6");
  EXPECT_EQ(changes, 1);
  // The same value again: nothing is raised.
  EXPECT_EQ(Enter(Field::Amp, "6.0004"), 0);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(panel.txtDeembedAmp, "6");
  EXPECT_EQ(Enter(Field::Amp, "0"), 0);
  EXPECT_EQ(First()->DeembedAmp, 1.0);
  EXPECT_EQ(panel.AmpText(), "0");
  // Half to even at the third decimal (-62.5 thousandths are exact in binary).
  EXPECT_EQ(Enter(Field::Amp, "-0.0625"), 0);
  EXPECT_DOUBLE_EQ(First()->DeembedAmp, std::pow(10.0, -0.062 / 20));
  EXPECT_EQ(panel.AmpText(), "-0.062");
  // The user's decimal separator.
  panel.DecimalSeparator = ",";
  EXPECT_EQ(Enter(Field::Amp, "-3,5"), 0);
  EXPECT_DOUBLE_EQ(First()->DeembedAmp, std::pow(10.0, -3.5 / 20));
  EXPECT_EQ(panel.AmpText(), "-3,5");
  for (const auto& s : Selected()) EXPECT_EQ(s->DeembedType, 1);
}

TEST_F(DeembedTest, BadTextRestoresTheShownValueAndBeeps) {
  panel.SetVNAMeasurement(m);
  panel.SetCalSetIndex(1);
  Enter(Field::Time, "40");
  Enter(Field::Amp, "-1");
  changes = 0;
  struct Case {
    Field f;
    const char* text;
    const char* restored;
  };
  const Case cases[] = {{Field::Time, "abc", "40"},  {Field::Time, "", "40"},       {Field::Amp, "1.2.3", "-1"},
                        {Field::Amp, "1,5", "-1"},   {Field::Amp, "1000000", "-1"}, {Field::Amp, "-1000000", "-1"},
                        {Field::Time, "1e999", "40"}};
  int beeps = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(Enter(c.f, c.text), 0) << c.text;
    EXPECT_EQ(c.f == Field::Time ? panel.txtDeembedTime : panel.txtDeembedAmp, c.restored) << c.text;
    EXPECT_EQ(hooks.beeps, ++beeps) << c.text;
  }
  // Leaving the field acts as Enter.
  panel.txtDeembedTime = "x";
  panel.FocusLost(Field::Time);
  EXPECT_EQ(panel.txtDeembedTime, "40");
  EXPECT_EQ(hooks.beeps, beeps + 1);
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(First()->DeembedTime, 40e-12);
  EXPECT_DOUBLE_EQ(First()->DeembedAmp, std::pow(10.0, -1.0 / 20));
}

TEST_F(DeembedTest, OtherKeysEscapeBusyAndNoSelection) {
  panel.SetVNAMeasurement(m);
  panel.SetCalSetIndex(1);
  Enter(Field::Time, "7");
  panel.txtDeembedTime = "123";
  EXPECT_EQ(panel.KeyPress(Field::Time, '5'), '5');
  EXPECT_EQ(panel.txtDeembedTime, "123");
  EXPECT_EQ(panel.KeyPress(Field::Time, DeembedPanel::kEscape), DeembedPanel::kEscape);
  EXPECT_EQ(panel.txtDeembedTime, "7");
  // While the panel raises its event, keys pass unchanged and nothing is applied.
  int32_t during = -1;
  auto busy = panel.DeembedChanged.Subscribe([&] {
    panel.txtDeembedTime = "99";
    during = panel.KeyPress(Field::Time, DeembedPanel::kEnter);
  });
  Enter(Field::Time, "8");
  EXPECT_EQ(during, DeembedPanel::kEnter);
  EXPECT_EQ(First()->DeembedTime, 8e-12);
  EXPECT_FALSE(panel.Busy());
  busy.Reset();
  // No set selected: entries change no set and raise nothing.
  changes = 0;
  panel.SetCalSetIndex(0);
  EXPECT_EQ(Enter(Field::Time, "50"), 0);
  EXPECT_EQ(Enter(Field::Amp, "3"), 0);
  panel.SetOpenClick();
  panel.ResetClick();
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(panel.txtDeembedTime, "");
  EXPECT_EQ(m->MeasureSetups().Item(1)->CalSets().Item(1)->DeembedTime, 8e-12);
}

TEST_F(DeembedTest, ReferencesFromTheResultsOfEverySetup) {
  panel.SetVNAMeasurement(m);
  panel.SetCalSetIndex(1);
  // Each set-up's own data: the second trace reads twice the first.
  int trace = 0;
  for (const auto& s : m->MeasureSetups()) {
    ++trace;
    auto d = std::make_shared<clsVNAData>();
    d->SetFData(bench::Frequencies(*s));
    d->SetSxx(bench::ToIQ({cplx(0.5 * trace, 0.5), cplx(0, 0), cplx(-trace, 0), cplx(0, 2), cplx(1, 1)}));
    s->CalSets().Item(1)->SetReturnData(d);
  }
  panel.SetOpenClick();
  EXPECT_EQ(changes, 1);
  trace = 0;
  for (const auto& s : Selected()) {
    ++trace;
    EXPECT_EQ(s->DeembedType, 2);
    const std::vector<cplx> x{cplx(0.5 * trace, 0.5), cplx(0, 0), cplx(-trace, 0), cplx(0, 2), cplx(1, 1)};
    EXPECT_LT(bench::MaxError(s->DeembedReturn, [&](size_t k) { return x[k] == cplx(0) ? cplx(0) : 1.0 / x[k]; }),
              1e-15);
  }
  panel.SetShortClick();
  EXPECT_EQ(First()->DeembedType, 3);
  EXPECT_LT(bench::MaxError(First()->DeembedReturn,
                            [](size_t k) {
                              const cplx x[] = {cplx(0.5, 0.5), 0, -1, cplx(0, 2), cplx(1, 1)};
                              return k == 1 ? cplx(0) : -1.0 / x[k];
                            }),
            1e-15);
  // No transmission data: Set Through changes nothing and raises nothing.
  panel.SetThroughClick();
  EXPECT_EQ(changes, 2);
  EXPECT_FALSE(First()->DeembedThrough);
  // Reset: every set-up's set back to no de-embedding.
  Enter(Field::Time, "30");
  panel.ResetClick();
  for (const auto& s : Selected()) {
    EXPECT_EQ(s->DeembedType, 0);
    EXPECT_FALSE(s->DeembedReturn);
    EXPECT_EQ(s->DeembedTime, 0);
    EXPECT_EQ(s->DeembedAmp, 1);
  }
  EXPECT_EQ(changes, 4);
}

// The references are taken from results that already carry the set's de-embedding: it is divided
// out first, so a second press or a press after an entry gives the reference of the bare result.
TEST_F(DeembedTest, ReferencesDivideOutTheDeembeddingTheResultCarries) {
  panel.SetVNAMeasurement(m);
  // The host: renormalise, then select again.
  auto host = panel.DeembedChanged.Subscribe([this] {
    for (const auto& s : m->MeasureSetups()) {
      const clsVNACalSet::Ptr set = s->CalSets().Item(panel.CalSetIndex());
      for (const clsVNAData::Ptr& d : {set->ReturnData(), set->ThroughData()}) {
        if (!d) continue;
        // Back to the bare result, then the set's de-embedding once.
        d->NormState &= ~VNANorm::Deembedded;
        if (d->Sxx()) d->SetSxx(bare.at(d.get())->GetCopy());
        if (d->Sxy()) d->SetSxy(bare.at(d.get()));
      }
      set->DoDeembedReturn(set->ReturnData().get());
      set->DoDeembedThrough(set->ThroughData().get());
    }
    panel.SetCalSetIndex(panel.CalSetIndex());
  });
  const int16_t reflection = 1;
  panel.SetCalSetIndex(reflection);
  auto open = [](double f) { return 0.9 * std::polar(1.0, -kTwoPi * f * 40e-12); };
  Measured(false, open);
  for (const auto& s : Selected()) bare[s->ReturnData().get()] = s->ReturnData()->Sxx()->GetCopy();
  auto corrected = [&](const clsVNACalSet::Ptr& s) { return s->ReturnData()->Sxx(); };
  auto one = [](size_t) { return cplx(1, 0); };

  panel.SetOpenClick();
  for (const auto& s : Selected()) EXPECT_LT(bench::MaxError(corrected(s), one), 1e-12);
  // Set Open twice: still 1, not undone.
  panel.SetOpenClick();
  for (const auto& s : Selected()) EXPECT_LT(bench::MaxError(corrected(s), one), 1e-12);

  // Set Open after a delay entry: 1 + 0j, not 1 / factor.
  panel.ResetClick();
  Enter(Field::Time, "100");
  for (const auto& s : Selected()) ASSERT_TRUE(s->ReturnData()->NormState & VNANorm::Deembedded);
  panel.SetOpenClick();
  for (const auto& s : Selected()) EXPECT_LT(bench::MaxError(corrected(s), one), 1e-12);

  // A short after -3 dB: -1.
  panel.ResetClick();
  Enter(Field::Amp, "-3");
  panel.SetShortClick();
  for (const auto& s : Selected()) EXPECT_LT(bench::MaxError(corrected(s), [](size_t) { return cplx(-1, 0); }), 1e-12);
  // A through after a delay entry: 1.
  const int16_t transmission = 3;
  ASSERT_EQ(m->MeasureSetups().Item(1)->CalSets().Item(transmission)->MeasurementType & MT::Transmission,
            MT::Transmission);
  panel.SetCalSetIndex(transmission);
  Measured(true, [](double f) { return 0.5 * std::polar(1.0, -kTwoPi * f * 300e-12); });
  for (const auto& s : Selected()) bare[s->ThroughData().get()] = s->ThroughData()->Sxy()->GetCopy();
  Enter(Field::Time, "250");
  panel.SetThroughClick();
  for (const auto& s : Selected()) {
    EXPECT_EQ(s->DeembedType, 4);
    EXPECT_LT(bench::MaxError(s->ThroughData()->Sxy(), one), 1e-12);
  }
}

// The host's answer over a calibrated measurement: every trace's port 1 calibrated with ideal
// open, short and load read through known error terms; the corrected results recomputed by the
// measurement after each change, the panel selected again.
TEST(DeembedHost, RenormalisingACalibratedMeasurement) {
  FakeHooks hooks;
  const clsVNAMeasurement::Ptr m = bench::TwoTraces(0, 21);
  m->SetUseCalibration(true);
  auto reading = [](const clsVNAMeasureSetup& s, const std::vector<cplx>& g) {
    const std::vector<double> f = bench::Frequencies(s);
    return model::Trace(f, model::Terms(f, 1, 0).MeasureReflect(g).m11);
  };
  auto each = [](const std::vector<double>& f, auto g) {
    std::vector<cplx> v;
    for (double fk : f) v.push_back(g(fk));
    return v;
  };
  for (const auto& s : m->MeasureSetups()) {
    const size_t n = bench::Frequencies(*s).size();
    const clsVNACalSet::Ptr set = s->CalSet("P1-P1");
    set->SetCalOpen(reading(*s, std::vector<cplx>(n, 1)));
    set->SetCalShort(reading(*s, std::vector<cplx>(n, -1)));
    set->SetCalLoad(reading(*s, std::vector<cplx>(n, 0)));
    // The device: an open at the end of a lossy 40 ps line.
    set->SetReturnData(reading(
        *s, each(bench::Frequencies(*s), [](double f) { return 0.95 * std::polar(1.0, -kTwoPi * f * 80e-12); })));
  }
  m->Renormalize();
  const clsVNAMeasureSetup& first = *m->MeasureSetups().Item(1);
  ASSERT_LT(bench::MaxError(
                first.CalSet("P1-P1")->ReturnData()->Sxx(),
                [&](size_t k) { return 0.95 * std::polar(1.0, -kTwoPi * bench::Frequencies(first)[k] * 80e-12); }),
            1e-9);

  DeembedPanel panel;
  panel.DecimalSeparator = ".";
  panel.SetVNAMeasurement(m);
  int changes = 0;
  auto host = panel.DeembedChanged.Subscribe([&] {
    ++changes;
    m->Renormalize();
    panel.SetCalSetIndex(panel.CalSetIndex());
  });
  panel.SetCalSetIndex(static_cast<int16_t>(first.DataSet()->CalSets().IndexOf("P1-P1")));
  ASSERT_NE(panel.CalSetIndex(), 0);
  EXPECT_EQ(panel.lblCalSet, "S11");
  EXPECT_TRUE(panel.cmdDeembedSetOpenEnabled);
  auto corrected = [&](const clsVNAMeasureSetup& s) { return s.CalSet("P1-P1")->ReturnData()->Sxx(); };
  for (int press = 1; press <= 2; ++press) {
    panel.SetOpenClick();
    for (const auto& s : m->MeasureSetups())
      EXPECT_LT(bench::MaxError(corrected(*s), [](size_t) { return cplx(1, 0); }), 1e-9) << "press " << press;
  }
  // The short, then 100 ps: -e^(j 2 pi f 100 ps); Reset: -1.
  for (const auto& s : m->MeasureSetups())
    s->CalSet("P1-P1")->SetReturnData(reading(*s, std::vector<cplx>(bench::Frequencies(*s).size(), -1)));
  panel.txtDeembedTime = "100";
  panel.KeyPress(DeembedPanel::Field::Time, DeembedPanel::kEnter);
  EXPECT_EQ(panel.txtDeembedTime, "100");
  for (const auto& s : m->MeasureSetups()) {
    const std::vector<double> f = bench::Frequencies(*s);
    EXPECT_LT(bench::MaxError(corrected(*s), [&](size_t k) { return -std::polar(1.0, kTwoPi * f[k] * 100e-12); }),
              1e-9);
  }
  panel.ResetClick();
  EXPECT_EQ(panel.txtDeembedTime, "0");
  for (const auto& s : m->MeasureSetups())
    EXPECT_LT(bench::MaxError(corrected(*s), [](size_t) { return cplx(-1, 0); }), 1e-9);
  EXPECT_EQ(changes, 4);
  EXPECT_TRUE(hooks.boxes.empty());
}
