/*
 * Tests for the matching-circuit control's core: unit conversion between henries or farads and
 * displayed nH or pF, and how each slider bar's range is set from a component value. They also
 * cover bar layout with editing on and off, how a bar move writes back into the circuit and
 * redraws it, mouse-event relaying, and the stored font and colour properties. Most tests build a
 * Panel, call Show to hand the core a circuit, then drive the fake bars through SetValue. That
 * SetValue fires the bar's changed hook into TunerChange the way a real bar's change notice would.
 */
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "data/clsMatchCircuit.h"
#include "graph/MatchCircuitCore.h"
#include "platform/Error.h"
#include "platform/PropertyBag.h"
#include "tests/graph/MatchFakes.h"
#include "tests/support/ErrorOf.h"

namespace {

using Tuner = MatchCircuitCore::Tuner;

// A 4800 x 3600 control whose fake bars report their value changes as the real ones do.
struct Panel {
  // Members are constructed in declaration order, so the canvas and the three fake bars exist
  // before core, which is built with references to them.
  RecordingCanvas canvas;
  FakeTuner series, shunt1, shunt2;
  MatchCircuitCore core{canvas, series, shunt1, shunt2};
  std::shared_ptr<clsMatchCircuit> circuit = std::make_shared<clsMatchCircuit>();
  // changes counts raises of core.Change; updates counts raises of the circuit's UpdateEvent,
  // which these tests expect to stay at zero.
  int changes = 0, updates = 0;
  Event<>::Subscription updateWatch;

  Panel() {
    // Each lambda captures this and forwards a bar's change with that bar's identity, so a test's
    // SetValue reaches the core as a real drag would.
    series.changed = [this] { core.TunerChange(Tuner::Series); };
    shunt1.changed = [this] { core.TunerChange(Tuner::Shunt1); };
    shunt2.changed = [this] { core.TunerChange(Tuner::Shunt2); };
    core.Change.Connect([this] { ++changes; });
    updateWatch = circuit->UpdateEvent.Subscribe([this] { ++updates; });
    // Resizing before SetAllowEdit(true) gives the layout test a fixed 4800 x 3600 area with all
    // three bars shown.
    core.Resize(4800, 3600);
    core.SetAllowEdit(true);
  }
  // Fields are assigned on the shared circuit first; SetCircuit then lays the bars out and
  // programs their positions from these values.
  void Show(double s1, double se, double s2) {
    circuit->Shunt1Value = s1;
    circuit->SeriesValue = se;
    circuit->Shunt2Value = s2;
    core.SetCircuit(circuit);
  }
};

TEST(MatchTuner, DisplayUnits) {
  // Positive values are inductances shown in nH (12e-9 becomes 12), negative ones capacitances
  // shown in pF (-4.7e-12 becomes -4.7); zero converts to exactly zero.
  EXPECT_DOUBLE_EQ(MatchCircuitCore::ToDisplayUnits(12e-9), 12);
  EXPECT_DOUBLE_EQ(MatchCircuitCore::ToDisplayUnits(-4.7e-12), -4.7);
  EXPECT_EQ(MatchCircuitCore::ToDisplayUnits(0), 0);
  EXPECT_DOUBLE_EQ(MatchCircuitCore::FromDisplayUnits(12), 12e-9);
  EXPECT_DOUBLE_EQ(MatchCircuitCore::FromDisplayUnits(-4.7), -4.7e-12);
}

TEST(MatchTuner, InductorAndCapacitorRanges) {
  FakeTuner coil;
  // Traced: 10e-9 H gives position 10000, one step per picohenry, then Min at half (5000) and Max
  // at twice (20000), a small step of 150 and a large step ten times that.
  MatchCircuitCore::SetupTuner(coil, 10e-9);
  EXPECT_EQ(coil.min, 5000);
  EXPECT_EQ(coil.max, 20000);
  EXPECT_EQ(coil.value, 10000);
  EXPECT_EQ(coil.small, 150);
  EXPECT_EQ(coil.large, 1500);
  EXPECT_TRUE(coil.enabled);

  FakeTuner cap;
  // A capacitance is counted in femtofarad steps, so -10e-12 gives -10000; being negative, twice
  // it is the lower end (-20000) and half the upper (-5000).
  MatchCircuitCore::SetupTuner(cap, -10e-12);
  EXPECT_EQ(cap.min, -20000);
  EXPECT_EQ(cap.max, -5000);
  EXPECT_EQ(cap.value, -10000);
  EXPECT_EQ(cap.small, 150);
  EXPECT_EQ(cap.large, 1500);
}

TEST(MatchTuner, LayoutOfTheBarsWithEdit) {
  Panel p;
  p.Show(10e-9, 10e-9, -10e-12);
  // With editing on, the drawing area is inset: left 480 and width 3840 are 10% and 80% of 4800,
  // top 720 and height 2880 are 20% and 80% of 3600.
  EXPECT_FLOAT_EQ(p.core.AreaLeft(), 480);
  EXPECT_FLOAT_EQ(p.core.AreaTop(), 720);
  EXPECT_FLOAT_EQ(p.core.AreaWidth(), 3840);
  EXPECT_FLOAT_EQ(p.core.AreaHeight(), 2880);
  // The shunt bars are 320-wide full-height strips, at x 30 and at 4480 (4800 minus 320); the
  // series bar spans the area's width across the top, 360 high.
  EXPECT_EQ(p.shunt1.place, (std::vector<float>{30, 30, 320, 3600}));
  EXPECT_EQ(p.shunt2.place, (std::vector<float>{4480, 30, 320, 3600}));
  EXPECT_EQ(p.series.place, (std::vector<float>{480, 30, 3840, 360}));
  EXPECT_TRUE(p.shunt1.visible && p.shunt2.visible && p.series.visible);
  EXPECT_EQ(p.shunt2.value, -10000);

  // With editing off, all bars hide and the drawing area takes the whole control from top 0.
  p.core.SetAllowEdit(false);
  EXPECT_FALSE(p.shunt1.visible || p.shunt2.visible || p.series.visible);
  EXPECT_FLOAT_EQ(p.core.AreaWidth(), 4800);
  EXPECT_FLOAT_EQ(p.core.AreaTop(), 0);
}

TEST(MatchTuner, ProgrammingABarWritesNothingBack) {
  Panel p;
  p.Show(10e-9, -10e-12, 0);
  // SetCircuit set the bar to 10000 yet raised neither Change nor UpdateEvent and left the
  // circuit's values as given.
  EXPECT_EQ(p.shunt1.value, 10000);
  EXPECT_DOUBLE_EQ(p.circuit->Shunt1Value, 10e-9);
  EXPECT_DOUBLE_EQ(p.circuit->SeriesValue, -10e-12);
  EXPECT_EQ(p.changes, 0);
  EXPECT_EQ(p.updates, 0);
}

TEST(MatchTuner, AMoveWritesItsFieldRedrawsAndRaisesChangeNotUpdate) {
  Panel p;
  p.Show(10e-9, -10e-12, 0);
  p.canvas.calls.clear();
  // Position 15000 gives 15e-9 H, labelled with two decimals as "15.00nH"; the full redraw starts
  // with Clear.
  p.shunt1.SetValue(15000);
  EXPECT_DOUBLE_EQ(p.circuit->Shunt1Value, 15e-9);
  EXPECT_NE(p.canvas.Text("15.00nH"), nullptr);
  EXPECT_EQ(p.canvas.calls.front().op, "Clear");
  EXPECT_EQ(p.changes, 1);
  EXPECT_EQ(p.updates, 0);
  // The bar is not laid out again while it is dragged.
  EXPECT_EQ(p.shunt1.min, 5000);
  EXPECT_EQ(p.shunt1.max, 20000);

  // A capacitor's Min end is twice the capacitance, its Max end half of it.
  p.series.SetValue(p.series.min);
  EXPECT_DOUBLE_EQ(p.circuit->SeriesValue, -20e-12);
  p.series.SetValue(p.series.max);
  EXPECT_DOUBLE_EQ(p.circuit->SeriesValue, -5e-12);
  // An inductor's Min end is half, its Max end twice.
  p.shunt1.SetValue(p.shunt1.min);
  EXPECT_DOUBLE_EQ(p.circuit->Shunt1Value, 5e-9);
  p.shunt1.SetValue(p.shunt1.max);
  EXPECT_DOUBLE_EQ(p.circuit->Shunt1Value, 20e-9);
  // Five moves so far (one at 15000, two on the series bar, two on shunt 1), one Change each.
  EXPECT_EQ(p.changes, 5);
  EXPECT_EQ(p.updates, 0);

  // A later ReDraw centres the range on the new value.
  p.core.ReDraw();
  EXPECT_EQ(p.shunt1.min, 10000);
  EXPECT_EQ(p.shunt1.max, 40000);
  EXPECT_EQ(p.shunt1.value, 20000);
  EXPECT_EQ(p.changes, 5);
}

TEST(MatchTuner, ADisabledBarIsIgnored) {
  Panel p;
  p.Show(10e-9, -10e-12, 0);
  // With the bar disabled, TunerChange ignores the move, so the field and the Change count stay as
  // they were.
  p.shunt1.enabled = false;
  p.shunt1.SetValue(12000);
  EXPECT_DOUBLE_EQ(p.circuit->Shunt1Value, 10e-9);
  EXPECT_EQ(p.changes, 0);
}

TEST(MatchTuner, APositionThatRoundsToZeroRemovesTheElement) {
  Panel p;
  // 0.0004 nH: position 0.4 -> 0, range 0 to 1.
  p.Show(0, 10e-9, 0.0004e-9);
  EXPECT_EQ(p.shunt2.min, 0);
  EXPECT_EQ(p.shunt2.max, 1);
  EXPECT_EQ(p.shunt2.value, 0);
  EXPECT_DOUBLE_EQ(p.circuit->Shunt2Value, 0.0004e-9);
  // Position 1 writes one picohenry, 1e-12 H.
  p.shunt2.SetValue(1);
  EXPECT_DOUBLE_EQ(p.circuit->Shunt2Value, 1e-12);
  p.canvas.calls.clear();
  // Moving to 0 writes an exact zero, which takes shunt 2 out of the drawing.
  p.shunt2.SetValue(0);
  EXPECT_EQ(p.circuit->Shunt2Value, 0);
  // Shunt 2 has left the picture; its bar stays until the next layout.
  EXPECT_FALSE(p.canvas.HasLine(3936, 1038, 3936, 1296));
  EXPECT_TRUE(p.shunt2.visible);
  p.core.ReDraw();
  EXPECT_FALSE(p.shunt2.visible);
}

TEST(MatchTuner, PositionsBeyond32BitsKeepTheirLimits) {
  // 1.5 mH: 1.5e9 fits, twice it does not: Max stays where it was.
  FakeTuner big;
  // 1.5e-3 H is 1.5e9 steps, which fits a 32-bit int, and half of it fits too; 3e9 does not, so
  // Max keeps the fake's earlier 100.
  MatchCircuitCore::SetupTuner(big, 1.5e-3);
  EXPECT_EQ(big.min, 750000000);
  EXPECT_EQ(big.max, 100);
  EXPECT_EQ(big.value, 1500000000);
  EXPECT_TRUE(big.enabled);
  // 3 mH: no position fits; the bar keeps limits and value.
  FakeTuner bigger;
  bigger.min = -7, bigger.max = 70, bigger.value = 7;
  // At 3e-3 H only the half (1.5e9) fits, so just Min is written; Max and value keep -7's
  // neighbours 70 and 7.
  MatchCircuitCore::SetupTuner(bigger, 3e-3);
  EXPECT_EQ(bigger.min, 1500000000);
  EXPECT_EQ(bigger.max, 70);
  EXPECT_EQ(bigger.value, 7);
  FakeTuner cap;
  // -5e-3 F is -5e15 steps, outside 32 bits at every end, so Min, Max and value keep their
  // defaults.
  MatchCircuitCore::SetupTuner(cap, -5e-3);
  EXPECT_EQ(cap.min, 0);
  EXPECT_EQ(cap.max, 100);
  EXPECT_EQ(cap.value, 0);
  EXPECT_EQ(cap.small, 1);
  EXPECT_EQ(cap.large, 10);
  EXPECT_TRUE(cap.enabled);
  // Not finite: untouched.
  for (double v : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                   std::numeric_limits<double>::quiet_NaN(), 1e300}) {
    FakeTuner t;
    t.small = 3;
    MatchCircuitCore::SetupTuner(t, v);
    EXPECT_EQ(t.min, 0) << v;
    EXPECT_EQ(t.max, 100) << v;
    EXPECT_EQ(t.value, 0) << v;
    EXPECT_EQ(t.small, 3) << v;
  }
}

TEST(MatchTuner, MouseRelay) {
  Panel p;
  std::vector<std::string> log;
  auto record = [&log](const char* name) {
    // Each recorder logs button, shift and the coordinates cut to int, in the order handlers are
    // connected.
    return [&log, name](int16_t& b, int16_t& s, float& x, float& y) {
      log.push_back(std::string(name) + " " + std::to_string(b) + " " + std::to_string(s) + " " +
                    std::to_string(static_cast<int>(x)) + " " + std::to_string(static_cast<int>(y)));
    };
  };
  p.core.MouseDown.Connect(record("Down"));
  p.core.MouseUp.Connect(record("Up"));
  p.core.MouseClick.Connect(record("Click"));
  p.core.MouseDblClick.Connect(record("DblClick"));
  p.core.DblClick.Connect([&log] { log.push_back("DblClick()"); });
  // A host changing the values of a down event changes its own copies only ...
  p.core.MouseDown.Connect([](int16_t& b, int16_t&, float& x, float&) {
    b = 4;
    x = 1;
  });
  int16_t b = 2, s = 1;
  float x = 150, y = 300;
  p.core.RelayMouseDown(b, s, x, y);
  EXPECT_EQ(b, 4);
  int16_t b2 = 2, s2 = 1;
  float x2 = 165, y2 = 315;
  // The up event's values are stored; RelayClick takes no arguments and replays that stored event.
  p.core.RelayMouseUp(b2, s2, x2, y2);
  p.core.RelayClick();
  // ... while a click handler changes the stored last event.
  p.core.MouseClick.Connect([](int16_t&, int16_t&, float& x, float&) { x = 999; });
  p.core.RelayClick();
  p.core.RelayDblClick();
  EXPECT_EQ(log, (std::vector<std::string>{"Down 2 1 150 300", "Up 2 1 165 315", "Click 2 1 165 315",
                                           "Click 2 1 165 315", "DblClick 2 1 999 315", "DblClick()"}));
}

TEST(MatchTuner, StoredProperties) {
  Panel p;
  PropertyBag empty;
  // With nothing set, WriteProperties adds no keys at all.
  p.core.WriteProperties(empty);
  EXPECT_EQ(empty.Count(), 0);

  PropertyBag bag;
  bag.Set("BackColor", int32_t{0x00FCD3C2});
  bag.Set("ForeColor", int32_t{0x0085614D});
  bag.Set("Font", std::string("Segoe UI"));
  bag.Set("FontSize", 8.25);
  bag.Set("FontBold", true);
  p.canvas.calls.clear();
  // Five keys are read; the font becomes the canvas's measuring font as well.
  p.core.ReadProperties(bag);
  EXPECT_TRUE(p.canvas.calls.empty());  // reading does not redraw
  EXPECT_EQ(p.core.BackColor(), 0x00FCD3C2);
  EXPECT_EQ(p.core.ForeColor(), 0x0085614D);
  EXPECT_EQ(p.core.Font().Name, "Segoe UI");
  EXPECT_FLOAT_EQ(p.core.Font().Size, 8.25f);
  EXPECT_TRUE(p.core.Font().Bold);
  EXPECT_FALSE(p.core.Font().Italic);
  // The canvas measures with it.
  EXPECT_EQ(p.canvas.font.Name, "Segoe UI");
  EXPECT_FLOAT_EQ(p.canvas.font.Size, 8.25f);

  PropertyBag out;
  p.core.WriteProperties(out);
  // Once read, all five keys are written back in this fixed order.
  EXPECT_EQ(out.Keys(), (std::vector<std::string>{"BackColor", "ForeColor", "Font", "FontSize", "FontBold"}));

  // A key of the wrong type stops the read with the keys before it applied.
  PropertyBag bad;
  bad.Set("BackColor", int32_t{255});
  bad.Set("ForeColor", std::string("red"));
  // ErrorOf runs the call and gives the error number it raised; BackColor, read first, was applied
  // before ForeColor's string stopped the read.
  EXPECT_EQ(ErrorOf([&] { p.core.ReadProperties(bad); }), RtErr::TypeMismatch);
  EXPECT_EQ(p.core.BackColor(), 255);
  EXPECT_EQ(p.core.ForeColor(), 0x0085614D);

  // An empty bag gives the defaults.
  p.core.ReadProperties(empty);
  EXPECT_EQ(p.core.BackColor(), MatchCircuitCore::DefaultBackColor);
  EXPECT_EQ(p.core.Font().Name, "Arial");
  EXPECT_FLOAT_EQ(p.core.Font().Size, 8);
  EXPECT_FALSE(p.core.Font().Bold);
}

}  // namespace
