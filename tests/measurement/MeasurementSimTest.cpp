// Calibrating and measuring end to end: the program's link stack and instrument control on the
// simulated instrument (pseudo-terminal, fake sysfs, fake clock), a measurement running its
// calibration steps on the simulator's standards, then a known device, compared with the
// device's own parameters worked out here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "measurement/PortCalDataSet.h"
#include "tests/measurement/SimMeasurementFixture.h"

namespace {

using C = std::complex<double>;
using Kind = simrecords::SimDut::Kind;

// A series R-L-C between the ports, resonant at f0 with unloaded quality q, in a 50 ohm line.
struct Resonator {
  double r = 8, f0 = 150e6, q = 20;
  C Z(double hz) const {
    const double w0 = 2 * M_PI * f0, l = q * r / w0, c = 1 / (w0 * w0 * l), w = 2 * M_PI * hz;
    return C(r, w * l - 1 / (w * c));
  }
  C S11(double hz) const { return Z(hz) / (Z(hz) + 100.0); }
  C S21(double hz) const { return 100.0 / (Z(hz) + 100.0); }
};

class MeasurementSim : public SimMeasurementFixture {
 protected:
  void SetUp() override {
    SimMeasurementFixture::SetUp();
    commands.Vna.measurement.dut.resonanceHz = resonator.f0;
    commands.Vna.measurement.dut.q = resonator.q;
    commands.Vna.measurement.dut.seriesOhms = resonator.r;
  }
  void Make(int16_t tc, double startHz, double stopHz, int32_t steps) {
    SimMeasurementFixture::Make(tc, "Resonance", startHz, stopHz, steps);
  }
  static C At(const clsIQData::Ptr& d, size_t k) {
    return C(d->IValue(static_cast<int32_t>(k)), d->QValue(static_cast<int32_t>(k)));
  }
  // The largest distance of the measured S-parameters from the device's.
  double WorstTwoPort(const simrecords::SimDut& dut) const {
    const clsVNADataSet& ds = *m->MeasureSetups().Item(1)->DataSet();
    const auto s11 = ds.CalS11()->ReturnData()->Sxx(), s22 = ds.CalS22()->ReturnData()->Sxx();
    const auto s21 = ds.CalS21()->ThroughData()->Sxy(), s12 = ds.CalS12()->ThroughData()->Sxy();
    EXPECT_TRUE(s11 && s22 && s21 && s12);
    if (!(s11 && s22 && s21 && s12)) return INFINITY;
    double worst = 0;
    const std::vector<double> f = Frequencies();
    for (size_t k = 0; k < f.size(); ++k)
      worst = std::max({worst, std::abs(At(s11, k) - dut.S11(f[k])), std::abs(At(s21, k) - dut.S21(f[k])),
                        std::abs(At(s12, k) - dut.S12(f[k])), std::abs(At(s22, k) - dut.S22(f[k]))});
    return worst;
  }

  Resonator resonator;
};

TEST_F(MeasurementSim, OnePortCalibrationThenTheResonatorsTrueReflection) {
  // Port 2 matched: the resonator's input reflection is its S11.
  commands.Vna.measurement.terms.ZeroLoadMatch();
  ASSERT_TRUE(ConnectToIdle());
  Make(0, 50e6, 300e6, 20);
  ASSERT_EQ(m->NrCalibrations(), 3);
  EXPECT_EQ(CalibrateAll(), (std::vector<Kind>{Kind::Open, Kind::Short, Kind::Load}));
  // The first run renewed the detector calibration first.
  ASSERT_GE(states.size(), 4u);
  EXPECT_EQ((std::vector<int32_t>{states.begin(), states.begin() + 4}), (std::vector<int32_t>{4, 5, 1, 0}));
  Measure(Kind::Resonator);
  const auto s11 = m->MeasureSetups().Item(1)->DataSet()->CalS11()->ReturnData()->Sxx();
  ASSERT_TRUE(s11);
  const std::vector<double> f = Frequencies();
  ASSERT_EQ(f.size(), 21u);
  EXPECT_DOUBLE_EQ(f[20], 300e6);
  double worst = 0;
  for (size_t k = 0; k < f.size(); ++k) worst = std::max(worst, std::abs(At(s11, k) - resonator.S11(f[k])));
  EXPECT_LT(worst, 1e-6);
  // Raw, the reflectometer's errors are plain: the correction did the work.
  const auto raw = m->MeasureSetups().Item(1)->DataSet()->CalS11()->ReturnData()->RIQData();
  EXPECT_GT(std::abs(At(raw, 10) - resonator.S11(f[10])), 0.01);
}

TEST_F(MeasurementSim, TwoPortCalibrationMeasuresAllFourParametersWithAndWithoutThePortCalibration) {
  // The instrument's port calibration was taken with matched receiving ports; the twelve-term
  // calibration first runs with the load matches in.
  const simrecords::SimErrorTerms terms = commands.Vna.measurement.terms;
  commands.Vna.measurement.terms.ZeroLoadMatch();
  store.AddCalibrationFiles(commands.Vna.measurement);
  commands.Vna.measurement.terms = terms;
  ASSERT_TRUE(ConnectToIdle());
  ASSERT_TRUE(PortCalDataSet);
  // Points on the port calibration's own grid (1 MHz to 1 GHz in 999 kHz steps).
  Make(3, 1e6, 1e9, 100);
  ASSERT_EQ(m->NrCalibrations(), 8);
  const std::vector<Kind> kinds = CalibrateAll();
  // Each port's open, short and load, loads on both ports for the isolation, the through last.
  EXPECT_EQ(kinds, (std::vector<Kind>{Kind::Open, Kind::Short, Kind::Load, Kind::Open, Kind::Short, Kind::Load,
                                      Kind::Load, Kind::Through}));
  // Forward and reverse terms of the simulator differ.
  const auto& t = commands.Vna.measurement.terms;
  ASSERT_NE(t.directivity.value, t.reverseDirectivity.value);
  ASSERT_NE(t.transmissionTracking.value, t.reverseTransmissionTracking.value);
  ASSERT_NE(t.loadMatch.value, 0.0);

  for (Kind dut : {Kind::Attenuator, Kind::Resonator}) {
    Measure(dut);
    EXPECT_LT(WorstTwoPort(commands.Vna.measurement.dut), 1e-6) << static_cast<int>(dut);
  }

  // The same again referred to the instrument's port planes first.
  commands.Vna.measurement.terms.ZeroLoadMatch();
  ASSERT_TRUE(m->SetupPortCalibration());
  CalibrateAll();
  Measure(Kind::Resonator);
  EXPECT_LT(WorstTwoPort(commands.Vna.measurement.dut), 1e-5);
}

TEST_F(MeasurementSim, ThePortCalibrationAloneMeasuresTheDevice) {
  commands.Vna.measurement.terms.ZeroLoadMatch();
  store.AddCalibrationFiles(commands.Vna.measurement);
  ASSERT_TRUE(ConnectToIdle());
  Make(3, 1e6, 1e9, 100);
  m->SetUseCalibration(false);
  ASSERT_TRUE(m->SetupPortCalibration());
  Measure(Kind::Resonator);
  EXPECT_LT(WorstTwoPort(commands.Vna.measurement.dut), 1e-5);
}

TEST_F(MeasurementSim, AMovedPortTemperatureRenewsTheDetectorsAtTheEndOfAPass) {
  ASSERT_TRUE(ConnectToIdle());
  command->LoadTemperature();
  ASSERT_TRUE(Pump([&] { return command->Temperature(0) == 31.5; }));
  Make(0, 50e6, 300e6, 10);
  int32_t updates = 0;
  auto sub = m->UpdateData.Subscribe([&](int16_t, int16_t, int16_t, int16_t) { ++updates; });
  m->RunSweep();
  ASSERT_TRUE(Pump([&] { return m->MeasureState() == 2 && updates >= 2; }, 30000));
  EXPECT_EQ((std::vector<int32_t>{states[0], states[1], states[2]}), (std::vector<int32_t>{4, 6, 2}));
  // 0.3 degrees warmer: past the limit.
  states.clear();
  commands.Vna.temperatureMilli[0] += 300;
  command->LoadTemperature();
  ASSERT_TRUE(Pump([&] { return states.size() >= 3 && m->MeasureState() == 2; }, 30000));
  EXPECT_EQ(command->Temperature(0), 31.8);
  EXPECT_EQ(states, (std::vector<int32_t>{4, 6, 2}));
  EXPECT_FALSE(m->CalibrationStale);
  // The data sets now hold references at the new temperature.
  const auto offset = m->MeasureSetups().Item(1)->DataSet()->CalS11()->CalOffset();
  ASSERT_TRUE(offset);
  EXPECT_DOUBLE_EQ(offset->Temperature, 31.8);

  states.clear();
  m->StopSweep(false);
  ASSERT_TRUE(Finish());
  EXPECT_EQ(states.front(), 3);
  EXPECT_EQ(states.back(), 0);
}

}  // namespace
