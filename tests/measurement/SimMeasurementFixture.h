// A measurement on the simulated instrument through the program's link stack and instrument
// control (pseudo-terminal, fake sysfs, fake clock): connect, make a frequency sweep, run the
// calibration steps on the simulator's standards and measure a device.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "calibration/MeasurementType.h"
#include "control/clsVNAControl.h"
#include "control/modVNACom.h"
#include "measurement/clsVNAMeasurement.h"
#include "tests/control/ControlFixture.h"
#include "tests/control/LinkStackFixture.h"

class SimMeasurementFixture : public LinkStackFixture {
 protected:
  using Kind = simrecords::SimDut::Kind;

  SimMeasurementFixture() { KeepControl = true; }
  void SetUp() override {
    LinkStackFixture::SetUp();
    control = MainVNAControl;
  }
  void TearDown() override {
    subs.clear();
    m.reset();
    control.reset();
    LinkStackFixture::TearDown();
  }
  bool ConnectToIdle() {
    control->Connect();
    return Pump([&] { return control->SystemStatus() == 4; }, 30000);
  }
  // A measurement of test case tc over points from start to stop (Hz), its states recorded.
  void Make(int16_t tc, const std::string& name, double startHz, double stopHz, int32_t steps) {
    const auto sm = command->VNASweepManager();
    auto sweep = std::make_shared<clsVNASweep>();
    sweep->Name = name;
    auto f = sm->Parameter(std::string_view("VNA_FREQUENCY"))->GetCopy();
    f->SetStartValue(static_cast<int32_t>(startHz / 10));
    f->SetStopValue(static_cast<int32_t>(stopHz / 10));
    f->SetSteps(steps);
    sweep->AddChildParameter(f);
    sweep->AddToFixedParameterList(sm->Parameter(std::string_view("VNA_GENPORT"))->GetCopy());
    m = std::make_shared<clsVNAMeasurement>(command);
    m->MeasureSetup()->SetTestCase(tc);
    m->SetUseCalibration(true);
    m->AssignSweep(sweep);
    subs.push_back(m->MeasureStateEvent.Subscribe([this](int32_t s) { states.push_back(s); }));
  }
  bool Finish() { return Pump([&] { return m->MeasureState() == 0; }, 30000); }

  // The standard a calibration step asks for, from what its receiver paths collect.
  Kind StandardOf(int16_t step) const {
    namespace MT = VNAMeasType;
    int32_t types = 0;
    const clsVNAMeasureSet& set = *m->MeasureSetup()->CalMeasureSets().Item(step);
    for (int16_t c = 0; c < set.Cycles; ++c)
      types |= set.MeasureCycle(c).MeasureP1.MeasurementType | set.MeasureCycle(c).MeasureP2.MeasurementType;
    if (types & MT::Through) return Kind::Through;
    if (types & (MT::Isolation | MT::Load)) return Kind::Load;
    if (types & MT::Open) return Kind::Open;
    return Kind::Short;
  }
  std::vector<Kind> CalibrateAll() {
    std::vector<Kind> kinds;
    for (int16_t i = 1; i <= m->NrCalibrations(); ++i) {
      kinds.push_back(StandardOf(i));
      commands.Vna.measurement.dut.kind = kinds.back();
      m->RunCalibration(i);
      EXPECT_TRUE(Finish()) << "step " << i;
    }
    return kinds;
  }
  void Measure(Kind kind) {
    commands.Vna.measurement.dut.kind = kind;
    m->RunSweepOnce();
    ASSERT_TRUE(Finish());
  }
  std::vector<double> Frequencies() const {
    return m->MeasureSetups().Item(1)->DataSet()->CalS11()->ReturnData()->FData();
  }

  ScopedControlGlobals globals;
  std::shared_ptr<clsVNAControl> control;
  clsVNAMeasurement::Ptr m;
  std::vector<int32_t> states;
  std::vector<Event<int32_t>::Subscription> subs;
};
