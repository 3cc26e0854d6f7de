// The de-embedding panel over the simulated instrument: port 1 calibrated with the simulator's
// open, short and load through the program's link stack on the fake clock, its open and short
// measured, the panel's references and delay applied by the host's renormalisation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <string>
#include <vector>

#include "caltools/DeembedPanel.h"
#include "tests/measurement/SimMeasurementFixture.h"

namespace {

using C = std::complex<double>;
using Kind = simrecords::SimDut::Kind;

constexpr double kTwoPi = 6.283185307179586;

class DeembedSim : public SimMeasurementFixture {
 protected:
  void SetUp() override {
    SimMeasurementFixture::SetUp();
    // Port 2 matched: a one-port standard on port 1 reads as itself.
    commands.Vna.measurement.terms.ZeroLoadMatch();
  }
  void TearDown() override {
    host.Reset();
    panel.SetVNAMeasurement(nullptr);
    SimMeasurementFixture::TearDown();
  }
  // A calibrated S11 measurement over points from start to stop (Hz).
  void Make(double startHz, double stopHz, int32_t steps) {
    SimMeasurementFixture::Make(0, "Deembed", startHz, stopHz, steps);
  }
  clsVNACalSet::Ptr S11() const { return m->MeasureSetups().Item(1)->DataSet()->CalS11(); }
  // The largest distance of the corrected S11 from want(f) over every point.
  template <class W>
  double Worst(W want) const {
    const clsIQData::Ptr s11 = S11()->ReturnData()->Sxx();
    EXPECT_TRUE(s11);
    if (!s11) return INFINITY;
    const std::vector<double> f = Frequencies();
    EXPECT_EQ(static_cast<size_t>(s11->Size()), f.size());
    double worst = 0;
    for (size_t k = 0; k < f.size(); ++k) {
      const auto i = static_cast<int32_t>(k);
      worst = std::max(worst, std::abs(C(s11->IValue(i), s11->QValue(i)) - want(f[k])));
    }
    return worst;
  }
  void Record(const std::string& key, double worst) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3g", worst);
    RecordProperty(key, text);
  }

  DeembedPanel panel;
  Event<>::Subscription host;
};

TEST_F(DeembedSim, SetOpenThenADelayOnTheSimulatorsShortThenReset) {
  ASSERT_TRUE(ConnectToIdle());
  Make(1e6, 1e9, 50);
  ASSERT_EQ(m->NrCalibrations(), 3);
  EXPECT_EQ(CalibrateAll(), (std::vector<Kind>{Kind::Open, Kind::Short, Kind::Load}));
  // Calibrated on the same standards, the open reads 1 as closely as the instrument's words allow.
  Measure(Kind::Open);
  ASSERT_EQ(Frequencies().size(), 51u);
  const double openAtPlane = Worst([](double) { return C(1, 0); });
  Record("open_at_calibration_plane", openAtPlane);
  EXPECT_LT(openAtPlane, 1e-6);
  // A 40 ps adaptor fitted after the calibration: the open now reads well away from 1, so a
  // second press that took the reference from the already corrected result would show it again.
  const simrecords::SimErrorTerms calibrated = commands.Vna.measurement.terms;
  commands.Vna.measurement.terms.reflectionTracking.delaySeconds += 80e-12;
  Measure(Kind::Open);
  const double openThroughAdaptor = Worst([](double) { return C(1, 0); });
  Record("open_through_adaptor", openThroughAdaptor);
  ASSERT_GT(openThroughAdaptor, 0.1);

  // The host's answer to a change: renormalise, then select again.
  panel.DecimalSeparator = ".";
  panel.SetVNAMeasurement(m);
  int changes = 0;
  host = panel.DeembedChanged.Subscribe([&] {
    ++changes;
    m->Renormalize();
    panel.SetCalSetIndex(panel.CalSetIndex());
  });
  const auto& sets = m->MeasureSetups().Item(1)->DataSet()->CalSets();
  int16_t index = 0;
  for (int32_t i = 1; i <= sets.Count(); ++i)
    if (sets.Item(i) == S11()) index = static_cast<int16_t>(i);
  ASSERT_NE(index, 0);
  panel.SetCalSetIndex(index);
  EXPECT_EQ(panel.lblCalSet, "S11");
  ASSERT_TRUE(panel.cmdDeembedSetOpenEnabled);

  for (int press = 1; press <= 2; ++press) {
    panel.SetOpenClick();
    EXPECT_EQ(changes, press);
    EXPECT_EQ(S11()->DeembedType, 2);
    const double open = Worst([](double) { return C(1, 0); });
    Record("open_after_press_" + std::to_string(press), open);
    EXPECT_LT(open, 1e-9) << "press " << press;
  }

  // The adaptor off, the short measured with the open's reference in, then a 100 ps delay in its
  // place.
  commands.Vna.measurement.terms = calibrated;
  Measure(Kind::Short);
  panel.txtDeembedTime = "100";
  EXPECT_EQ(panel.KeyPress(DeembedPanel::Field::Time, DeembedPanel::kEnter), 0);
  EXPECT_EQ(changes, 3);
  EXPECT_EQ(panel.txtDeembedTime, "100");
  EXPECT_EQ(S11()->DeembedType, 1);
  EXPECT_DOUBLE_EQ(S11()->DeembedTime, 100e-12);
  const double delayed = Worst([](double f) { return -std::polar(1.0, kTwoPi * f * 100e-12); });
  Record("short_after_100ps", delayed);
  EXPECT_LT(delayed, 1e-6);
  // The delay turns the phase: at 1 GHz by 0.2 pi, far beyond the tolerance.
  EXPECT_GT(Worst([](double) { return C(-1, 0); }), 0.5);

  panel.ResetClick();
  EXPECT_EQ(changes, 4);
  EXPECT_EQ(S11()->DeembedType, 0);
  EXPECT_EQ(panel.txtDeembedTime, "0");
  const double reset = Worst([](double) { return C(-1, 0); });
  Record("short_after_reset", reset);
  EXPECT_LT(reset, 1e-6);
}

}  // namespace
