// Parameter snapshots: what AttachParameter copies, that puts stay in the snapshot, and Update
// writing back all or nothing with one notification.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "automation/axroParameter.h"
#include "instrument/clsVNASweepParameter.h"
#include "platform/Error.h"
#include "tests/support/ErrorOf.h"

namespace {

using Doubles = std::vector<double>;

constexpr int32_t kFrequency = 0x101;  // settable frequency, raw unit 10 Hz

// The raw values are in the parameter's own unit of 10 Hz; the snapshot is expected to show them
// multiplied by 10.
SweepParameterPtr Frequency() {
  auto p = std::make_shared<clsVNASweepParameter>();
  p->Name = "VNA_FREQUENCY";
  p->ParameterType = kFrequency;
  p->MinValue = 10;           // 100 Hz
  p->MaxValue = 600000000;    // 6 GHz
  p->SetCurrentValue(100000);  // 1 MHz
  // Start 1000 raw is 10 kHz and stop 300000000 raw is 3 GHz, the values checked after attaching.
  p->SetStartValue(1000);
  p->SetStopValue(300000000);
  p->SetSteps(200);
  return p;
}

// Counts what the instrument parameter tells its owner and its editors.
struct Listener {
  // Change and UpdateControlEvent are counted apart, so each can be checked to fire exactly once
  // per Update.
  explicit Listener(clsVNASweepParameter& p)
      : change(p.Change.Subscribe([this] { ++changes; })),
        control(p.UpdateControlEvent.Subscribe([this] { ++controls; })) {}
  int changes = 0;
  int controls = 0;
  Event<>::Subscription change, control;
};

// The raw state of an instrument parameter, for comparing before and after.
struct Raw {
  int32_t current, start, stop, steps, sweepType;
  std::vector<int32_t> list;
  bool operator==(const Raw&) const = default;
};
// Holds every value that Update can write, so an equal result before and after shows that nothing
// was written.
Raw RawOf(const clsVNASweepParameter& p) {
  return {p.CurrentValue(), p.StartValue(), p.StopValue(), p.Steps(), p.RawSweepType, p.SweepValueList()};
}

TEST(AutomationParameter, ANewSnapshotIsEmpty) {
  axroParameter a;
  EXPECT_EQ(a.Name(), "");
  EXPECT_EQ(a.Dimension(), "");
  EXPECT_FALSE(a.IsSweep());
  EXPECT_EQ(a.MinValue(), 0);
  EXPECT_EQ(a.CurrentValue(), 0);
  EXPECT_EQ(a.Steps(), 0);
  EXPECT_EQ(a.SweepType(), 0);
  EXPECT_TRUE(a.SweepValueList().empty());
  EXPECT_FALSE(a.Parameter());
  a.SetCurrentValue(5);
  a.Update();  // nothing attached: nothing happens
  EXPECT_EQ(a.CurrentValue(), 5);
}

TEST(AutomationParameter, AttachCopiesInNormalisedUnits) {
  auto p = Frequency();
  axroParameter a;
  // Values are copied as raw times 10 for this type: current 100000 raw gives 1e6 Hz.
  a.AttachParameter(p);
  EXPECT_EQ(a.Parameter(), p);
  EXPECT_EQ(a.Name(), "VNA_FREQUENCY");
  EXPECT_EQ(a.Dimension(), "Hz");
  EXPECT_EQ(a.MinValue(), 100);
  EXPECT_EQ(a.MaxValue(), 6e9);
  EXPECT_EQ(a.CurrentValue(), 1e6);
  EXPECT_EQ(a.StartValue(), 1e4);
  EXPECT_EQ(a.StopValue(), 3e9);
  EXPECT_EQ(a.Steps(), 200);
  // IsSweep follows the fixed flag: it turns false below once the parameter is fixed.
  EXPECT_TRUE(a.IsSweep());
  EXPECT_EQ(a.SweepType(), 0);
  EXPECT_TRUE(a.SweepValueList().empty());

  p->SetIsFixed(true);
  // A list put on the snapshot is dropped by the next attach.
  a.SetSweepValueList({1, 2});
  a.AttachParameter(p);
  EXPECT_FALSE(a.IsSweep());
  EXPECT_TRUE(a.SweepValueList().empty());  // emptied for a parameter that is not list-swept

  // A list sweep: start and stop are the first and last list values.
  p->SetSweepType(clsVNASweepParameter::kSweepList);
  // Raw 500, 100, 900 become 5000, 1000, 9000 Hz; start and stop come from the list's ends, not
  // its minimum and maximum.
  p->SetSweepValueList({500, 100, 900});
  a.AttachParameter(p);
  EXPECT_EQ(a.SweepType(), 2);
  EXPECT_EQ(a.SweepValueList(), (Doubles{5000, 1000, 9000}));
  EXPECT_EQ(a.StartValue(), 5000);
  EXPECT_EQ(a.StopValue(), 9000);
}

TEST(AutomationParameter, TimeIsInSecondsWithTheInstrumentsUnitName) {
  auto p = std::make_shared<clsVNASweepParameter>();
  p->Name = "PORT_DELAY";
  p->ParameterType = 0x109;
  // 420 raw with the unit name ps is stored as 420e-12 seconds.
  p->SetCurrentValue(420);
  axroParameter a;
  a.AttachParameter(p);
  EXPECT_EQ(a.Dimension(), "ps");
  EXPECT_DOUBLE_EQ(a.CurrentValue(), 420e-12);
}

TEST(AutomationParameter, AttachFailuresLeaveTheSnapshot) {
  axroParameter a;
  a.AttachParameter(Frequency());
  // A null parameter is refused, and the snapshot from the first attach stays.
  EXPECT_EQ(ErrorOf([&] { a.AttachParameter(nullptr); }), RtErr::ObjectNotSet);
  auto empty = Frequency();
  empty->Name = "GEN_POWER";
  // A list sweep with an empty list is refused as a whole; the name and sweep type stay as they
  // were after the first attach.
  empty->SetSweepType(clsVNASweepParameter::kSweepList);
  std::string source;
  EXPECT_EQ(ErrorOf([&] { a.AttachParameter(empty); }, &source), RtErr::SubscriptOutOfRange);
  EXPECT_EQ(source, "axroParameter.AttachParameter");
  EXPECT_EQ(a.Name(), "VNA_FREQUENCY");
  EXPECT_EQ(a.SweepType(), 0);
}

TEST(AutomationParameter, PutsStayInTheSnapshotUntilUpdate) {
  auto p = Frequency();
  Listener heard(*p);
  axroParameter a;
  a.AttachParameter(p);
  a.SetCurrentValue(7e9);  // beyond MaxValue: puts check nothing
  a.SetStartValue(-5);
  a.SetSteps(-3);
  // A sweep type with no meaning is stored as given.
  a.SetSweepType(9);
  EXPECT_EQ(a.CurrentValue(), 7e9);
  EXPECT_EQ(a.SweepType(), 9);
  // The instrument parameter keeps its raw values and raises no event before Update.
  EXPECT_EQ(p->CurrentValue(), 100000);
  EXPECT_EQ(p->StartValue(), 1000);
  EXPECT_EQ(heard.changes, 0);
}

TEST(AutomationParameter, UpdateRoundsHalfToEvenInTheRawUnit) {
  const struct {
    double hz;
    int32_t raw;
  } cases[] = {
      {1000005, 100000},   // half way: to the even neighbour
      {1000015, 100002},   // half way: to the even neighbour, upwards
      {1000007, 100001},   // nearer the upper multiple of 10 Hz
      {1000003, 100000},
      {-25, -2},
  };
  for (const auto& c : cases) {
    auto p = Frequency();
    axroParameter a;
    a.AttachParameter(p);
    a.SetCurrentValue(c.hz);
    a.Update();
    EXPECT_EQ(p->CurrentValue(), c.raw) << c.hz;
  }
}

TEST(AutomationParameter, UpdateWritesEveryValueAndNotifiesOnce) {
  auto p = Frequency();
  axroParameter a;
  a.AttachParameter(p);
  // Changes made on the instrument side since the snapshot are undone.
  p->SetStopValue(12345);
  // Subscribed only after the instrument-side change, so only the events that Update raises are
  // counted.
  Listener heard(*p);
  a.SetStartValue(2e6);
  a.SetSteps(10);
  a.Update();
  EXPECT_EQ(p->CurrentValue(), 100000);
  EXPECT_EQ(p->StartValue(), 200000);
  // Stop goes back to the snapshot's 3 GHz, which is 300000000 raw.
  EXPECT_EQ(p->StopValue(), 300000000);
  EXPECT_EQ(p->Steps(), 10);
  // Four values are written, but each listener hears only once; NoEvents is false again
  // afterwards.
  EXPECT_EQ(heard.changes, 1);
  EXPECT_EQ(heard.controls, 1);
  EXPECT_FALSE(p->NoEvents);

  // A list sweep writes its list; an unknown sweep type reaches the parameter's low four bits.
  a.SetSweepType(2);
  // 2.000004e6 Hz is 200000.4 raw and rounds to 200000; the list keeps its order, unsorted.
  a.SetSweepValueList({1e6, 2.000004e6, 5e5});
  a.Update();
  EXPECT_EQ(p->SweepType(), 2);
  EXPECT_EQ(p->SweepValueList(), (std::vector<int32_t>{100000, 200000, 50000}));
  // Type 5 is not a list sweep, so its empty list is not written.
  a.SetSweepType(5);
  a.SetSweepValueList({});
  a.Update();
  EXPECT_EQ(p->SweepType(), 5);
  EXPECT_EQ(p->SweepValueList(), (std::vector<int32_t>{100000, 200000, 50000}));  // left as it was
  // Three calls to Update give three notifications, one per call.
  EXPECT_EQ(heard.changes, 3);
  EXPECT_EQ(heard.controls, 3);
}

TEST(AutomationParameter, AFailingUpdateLeavesTheParameterAsItWas) {
  static constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  static constexpr double inf = std::numeric_limits<double>::infinity();
  const struct {
    const char* name;
    void (*edit)(axroParameter&);
    int32_t error;
  } cases[] = {
      {"current beyond 32 bits", [](axroParameter& a) { a.SetCurrentValue(3e10); }, RtErr::Overflow},
      {"start not a number", [](axroParameter& a) { a.SetStartValue(nan); }, RtErr::Overflow},
      {"stop infinite", [](axroParameter& a) { a.SetStopValue(-inf); }, RtErr::Overflow},
      {"list value beyond 32 bits",
       [](axroParameter& a) {
         a.SetSweepType(2);
         a.SetSweepValueList({1e6, 1e12});
       },
       RtErr::Overflow},
      {"list sweep without a list",
       [](axroParameter& a) {
         // A list sweep with no list is refused with SubscriptOutOfRange rather than Overflow.
         a.SetSweepType(2);
         a.SetSweepValueList({});
       },
       RtErr::SubscriptOutOfRange},
  };
  for (const auto& c : cases) {
    auto p = Frequency();
    axroParameter a;
    a.AttachParameter(p);
    // Every other value differs, so a partial write would show.
    a.SetCurrentValue(5e6);
    a.SetStartValue(6e6);
    a.SetStopValue(7e6);
    a.SetSteps(3);
    c.edit(a);
    // Taken after the edits, which only change the snapshot.
    const Raw before = RawOf(*p);
    Listener heard(*p);
    std::string source, description;
    EXPECT_EQ(ErrorOf([&] { a.Update(); }, &source, &description), c.error) << c.name;
    EXPECT_EQ(source, "axroParameter.Update") << c.name;
    // The description is the standard text for the code raised.
    EXPECT_EQ(description, RuntimeErrorText(c.error)) << c.name;
    EXPECT_EQ(RawOf(*p), before) << c.name;
    EXPECT_EQ(heard.changes, 0) << c.name;
    EXPECT_EQ(heard.controls, 0) << c.name;
    // NoEvents is false even after a failed write.
    EXPECT_FALSE(p->NoEvents) << c.name;
    // The same snapshot, mended, writes through.
    a.SetCurrentValue(5e6);
    a.SetStartValue(6e6);
    a.SetStopValue(7e6);
    // Sweep type 0 clears the list cases, so the retry writes plain values.
    a.SetSweepType(0);
    a.Update();
    // 6e6 Hz is written as 600000 raw.
    EXPECT_EQ(p->StartValue(), 600000) << c.name;
  }
}

TEST(AutomationParameter, TheSnapshotKeepsItsParameterAlive) {
  std::weak_ptr<clsVNASweepParameter> watch;
  auto a = std::make_shared<axroParameter>();
  {
    auto p = Frequency();
    watch = p;
    // p goes out of scope here, but the snapshot still holds a share of it.
    a->AttachParameter(p);
  }
  ASSERT_FALSE(watch.expired());
  a->SetCurrentValue(2e6);
  a->Update();
  EXPECT_EQ(watch.lock()->CurrentValue(), 200000);
  // Dropping the snapshot releases the last owner of the instrument parameter.
  a.reset();
  EXPECT_TRUE(watch.expired());
}

}  // namespace
