#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "data/clsMatchCircuit.h"
#include "foundation/modHelpers.h"
#include "graph/MatchCircuitCore.h"
#include "plot/clsRectangle.h"
#include "tests/graph/MatchFakes.h"

namespace {

constexpr float kPi = static_cast<float>(std::numbers::pi);
constexpr int32_t kFore = 0x00123456;

// A control of 4800 x 3600 twips drawing on a recording canvas.
struct Panel {
  RecordingCanvas canvas;
  FakeTuner series, shunt1, shunt2;
  MatchCircuitCore core{canvas, series, shunt1, shunt2};

  explicit Panel(bool allowEdit = true) {
    core.SetForeColor(kFore);
    core.Resize(4800, 3600);
    core.SetAllowEdit(allowEdit);
  }
  void Show(double s1, double se, double s2) {
    auto c = std::make_shared<clsMatchCircuit>();
    c->Shunt1Value = s1;
    c->SeriesValue = se;
    c->Shunt2Value = s2;
    c->MatchFrequency = 2.45e9;
    c->FrequencyScale = 1e-6;
    c->FrequencyUnit = "MHz";
    canvas.calls.clear();
    core.SetCircuit(c);
  }
  std::vector<Drawn> ArcsAt(float x) const {
    std::vector<Drawn> out;
    for (const Drawn& d : canvas.Of("PutArc"))
      if (d.n[0] == x) out.push_back(d);
    return out;
  }
};

TEST(MatchSchematic, WorkedExampleShuntCoilAndSeriesCoil) {
  Panel p;
  p.Show(1.23e-7, 10e-9, 0);
  const RecordingCanvas& c = p.canvas;
  ASSERT_FALSE(c.calls.empty());
  EXPECT_EQ(c.calls.front().op, "Clear");
  // R1 = (480, 1296, 768, 1728): Xc 864, u 216; the wire up to Ym 1038.
  EXPECT_TRUE(c.HasLine(864, 1296, 864, 1512));
  EXPECT_TRUE(c.HasLine(864, 3024 - 216, 864, 3024));
  EXPECT_TRUE(c.HasLine(864, 1038, 864, 1296));
  // Its ground in the box moved down to 3024.
  EXPECT_TRUE(c.HasLine(864, 3024, 864, 3240));
  EXPECT_TRUE(c.HasLine(648, 3240, 1080, 3240));
  // The shunt-1 coil: radius 216 at x 879, bulging left (pi/2 to 3 pi/2).
  const auto left = p.ArcsAt(879);
  ASSERT_EQ(left.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(left[i].n[1], 1296 + 2 * (i + 1) * 216.0f);
    EXPECT_EQ(left[i].n[2], 216);
    EXPECT_FLOAT_EQ(left[i].n[3], kPi / 2);
    EXPECT_FLOAT_EQ(left[i].n[4], 3 * kPi / 2);
  }
  // R2 = (1248, 750, 2304, 576): the series coil of radius 288 on y 1038, through the top.
  const float xs[] = {1824, 2400, 2976};
  for (float x : xs) {
    const auto a = p.ArcsAt(x);
    ASSERT_EQ(a.size(), 1u) << x;
    EXPECT_EQ(a[0].n[1], 1038);
    EXPECT_EQ(a[0].n[2], 288);
    EXPECT_FLOAT_EQ(a[0].n[3], 0);
    EXPECT_FLOAT_EQ(a[0].n[4], kPi);
  }
  EXPECT_TRUE(c.HasLine(1248, 1038, 1248 + 288, 1038));
  EXPECT_TRUE(c.HasLine(3552 - 288, 1038, 3552, 1038));
  // Through line from the area's left to R2 and from R2's right to the area's right.
  EXPECT_TRUE(c.HasLine(480, 1038, 1248, 1038));
  EXPECT_TRUE(c.HasLine(3552, 1038, 4320, 1038));
  // Labels: 90 twips a character, 180 a line.
  const Drawn* l1 = c.Text("123.00nH");
  ASSERT_NE(l1, nullptr);
  EXPECT_EQ(l1->n, (std::vector<float>{864 + 45, 1296 + 864 - 45}));
  const Drawn* l2 = c.Text("10.00nH");
  ASSERT_NE(l2, nullptr);
  EXPECT_EQ(l2->n, (std::vector<float>{1248 + 1152 - 315, 1038 + 30}));
  // Captions.
  EXPECT_EQ(c.Text("Zm")->n, (std::vector<float>{510, 720}));
  EXPECT_EQ(c.Text("VNA")->n, (std::vector<float>{4320 - 270 - 30, 720}));
  EXPECT_EQ(c.Text("match at")->n, (std::vector<float>{480 + (3840 - 720) / 2.0f, 3600 - 360}));
  EXPECT_EQ(c.Text("2450MHz")->n, (std::vector<float>{480 + (3840 - 630) / 2.0f, 3600 - 180}));
  // Every primitive in ForeColor, every text plain at the font's size, all on layer 0.
  for (const Drawn& d : c.calls) {
    if (d.op == "Clear") continue;
    EXPECT_EQ(d.color, kFore) << d.op;
    EXPECT_EQ(d.layer, 0);
    if (d.op == "PutText") {
      EXPECT_FALSE(d.bold);
      EXPECT_EQ(d.size, 8);
    }
  }
}

TEST(MatchSchematic, WorkedExampleCapacitors) {
  Panel p;
  p.Show(0, -4.7e-12, -10e-12);
  const RecordingCanvas& c = p.canvas;
  // Series plates at x 2256 and 2544 from y 765 to 1341, leads to 3.5 u from either end.
  EXPECT_TRUE(c.HasLine(2256, 765, 2256, 1341));
  EXPECT_TRUE(c.HasLine(2544, 765, 2544, 1341));
  EXPECT_TRUE(c.HasLine(1248, 1038, 2256, 1038));
  EXPECT_TRUE(c.HasLine(3552 - 1008, 1038, 3552, 1038));
  // Shunt-2 capacitor in R3 (3552, 1296, 768, 1728): Xc 3936, u 216, plates 15 to the right.
  EXPECT_TRUE(c.HasLine(3936, 1296, 3936, 1296 + 756));
  EXPECT_TRUE(c.HasLine(3936 + 15 - 216, 1296 + 756, 3936 + 15 + 216, 1296 + 756));
  EXPECT_TRUE(c.HasLine(3936 + 15 - 216, 1296 + 972, 3936 + 15 + 216, 1296 + 972));
  EXPECT_TRUE(c.HasLine(3936, 1038, 3936, 1296));
  EXPECT_TRUE(c.HasLine(3720, 3240, 4152, 3240));
  // Labels: the sign is not shown; the shunt-2 label stands left of the plates.
  const Drawn* series = c.Text("4.70pF");
  ASSERT_NE(series, nullptr);
  EXPECT_EQ(series->n, (std::vector<float>{2400 - 270, 1038 + 288 + 30}));
  const Drawn* shunt = c.Text("10.00pF");
  ASSERT_NE(shunt, nullptr);
  EXPECT_EQ(shunt->n, (std::vector<float>{3936 - 216 - 630 - 45, 1296 + 864 - 45 - 45}));
  EXPECT_TRUE(p.canvas.Of("PutArc").empty());
}

TEST(MatchSchematic, EightLNetworks) {
  struct Case {
    const char* name;
    double s1, se, s2;
    bool tuner1, tuner2;
  };
  const double L = 22e-9, C = -3.3e-12;
  const Case cases[] = {
      {"LL-", L, L, 0, true, false},  {"CL-", C, L, 0, true, false},  {"LC-", L, C, 0, true, false},
      {"CC-", C, C, 0, true, false},  {"-LL", 0, L, L, false, true},  {"-CL", 0, C, L, false, true},
      {"-LC", 0, L, C, false, true},  {"-CC", 0, C, C, false, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Panel p;
    p.Show(k.s1, k.se, k.s2);
    const RecordingCanvas& c = p.canvas;
    EXPECT_EQ(p.shunt1.visible, k.tuner1);
    EXPECT_TRUE(p.series.visible);
    EXPECT_EQ(p.shunt2.visible, k.tuner2);
    // Each side: wire and ground only where its element is.
    EXPECT_EQ(c.HasLine(864, 1038, 864, 1296), k.s1 != 0);
    EXPECT_EQ(c.HasLine(648, 3240, 1080, 3240), k.s1 != 0);
    EXPECT_EQ(c.HasLine(3936, 1038, 3936, 1296), k.s2 != 0);
    EXPECT_EQ(c.HasLine(3720, 3240, 4152, 3240), k.s2 != 0);
    // Coils: shunt 1 bulges left, shunt 2 right, the series coil up; capacitors have plates.
    EXPECT_EQ(p.ArcsAt(879).size(), k.s1 > 0 ? 3u : 0u);
    for (const Drawn& a : p.ArcsAt(3951)) {
      EXPECT_FLOAT_EQ(a.n[3], 3 * kPi / 2);
      EXPECT_FLOAT_EQ(a.n[4], kPi / 2);
    }
    EXPECT_EQ(p.ArcsAt(3951).size(), k.s2 > 0 ? 3u : 0u);
    EXPECT_EQ(p.ArcsAt(1824).size(), k.se > 0 ? 1u : 0u);
    EXPECT_EQ(c.HasLine(663, 2052, 1095, 2052), k.s1 < 0);
    EXPECT_EQ(c.HasLine(3735, 2052, 4167, 2052), k.s2 < 0);
    EXPECT_EQ(c.HasLine(2256, 765, 2256, 1341), k.se < 0);
    EXPECT_TRUE(c.HasLine(480, 1038, 1248, 1038));
    // Two labels and the four captions.
    EXPECT_EQ(c.Texts().size(), 6u);
  }
}

TEST(MatchSchematic, NoElementsDrawsTheCaptionsAndSeriesZeroNoThroughLine) {
  Panel p;
  p.Show(0, 0, 0);
  ASSERT_EQ(p.canvas.calls.size(), 5u);
  EXPECT_EQ(p.canvas.calls[0].op, "Clear");
  EXPECT_EQ(p.canvas.Texts(), (std::vector<std::string>{"Zm", "VNA", "match at", "2450MHz"}));
  EXPECT_FALSE(p.series.visible);
  EXPECT_FALSE(p.shunt1.visible);
  EXPECT_FALSE(p.shunt2.visible);

  p.Show(10e-9, 0, -10e-12);
  EXPECT_TRUE(p.canvas.HasLine(864, 1038, 864, 1296));
  EXPECT_TRUE(p.canvas.HasLine(3936, 1038, 3936, 1296));
  for (const Drawn& d : p.canvas.Of("PutLine")) EXPECT_FALSE(d.n[1] == 1038 && d.n[3] == 1038) << d.n[0];
}

TEST(MatchSchematic, WithoutEditTheAreaIsTheWholeControl) {
  Panel p(false);
  p.Show(10e-9, 10e-9, 0);
  EXPECT_EQ(p.canvas.Text("Zm")->n, (std::vector<float>{30, 0}));
  // R2 starts 30 below the top: Ym = 30 + 720 / 2.
  EXPECT_TRUE(p.canvas.HasLine(0, 390, 960, 390));
  EXPECT_FALSE(p.series.visible);
  EXPECT_FALSE(p.shunt1.visible);
}

TEST(MatchSchematic, NarrowControlStartsCentredCaptionsAtTheLeft) {
  Panel p(false);
  p.core.Resize(500, 3600);
  p.Show(0, 0, 0);
  EXPECT_EQ(p.canvas.Text("match at")->n[0], 0);
  EXPECT_EQ(p.canvas.Text("2450MHz")->n[0], 0);
}

TEST(MatchSchematic, NoCircuitOnlyClears) {
  Panel p;
  p.Show(10e-9, 10e-9, 0);
  p.shunt1.visible = true;
  p.canvas.calls.clear();
  p.core.SetCircuit(nullptr);
  ASSERT_EQ(p.canvas.calls.size(), 1u);
  EXPECT_EQ(p.canvas.calls[0].op, "Clear");
  // The bars stay as they were.
  EXPECT_TRUE(p.shunt1.visible);
  EXPECT_TRUE(p.series.visible);
}

TEST(MatchSchematic, UnknownKindOrOrientationDrawsNothing) {
  Panel p;
  clsRectangle box;
  box.Left = 100, box.Top = 100, box.Width = 800, box.Height = 800;
  p.canvas.calls.clear();
  p.core.DrawComponent(box, 45, MatchCircuitCore::KindInductor, 1e-9);
  p.core.DrawComponent(box, 270, MatchCircuitCore::KindCapacitor, 1e-12);
  p.core.DrawComponent(box, 0, 3, 1e-9);
  EXPECT_TRUE(p.canvas.calls.empty());
  // A ground takes no label.
  p.core.DrawComponent(box, 0, MatchCircuitCore::KindGround, 0);
  EXPECT_EQ(p.canvas.calls.size(), 2u);
  EXPECT_TRUE(p.canvas.HasLine(500, 100, 500, 200));
}

TEST(MatchSchematic, LabelAndFrequencyTexts) {
  struct Case {
    int32_t kind;
    double value;
    const char* text;
  };
  const Case cases[] = {{MatchCircuitCore::KindInductor, 1.23e-7, "123.00nH"},
                        {MatchCircuitCore::KindCapacitor, 4.7e-12, "4.70pF"},
                        {MatchCircuitCore::KindInductor, 1.5e-9, "1.50nH"},
                        {MatchCircuitCore::KindInductor, 2.345e-9, "2.35nH"},
                        {MatchCircuitCore::KindCapacitor, 0.004e-12, "0.00pF"}};
  for (const Case& c : cases) EXPECT_EQ(MatchCircuitCore::ValueLabel(c.kind, c.value), c.text) << c.text;
  clsMatchCircuit m;
  m.MatchFrequency = 2.45e9;
  m.FrequencyScale = 1e-6;
  m.FrequencyUnit = "MHz";
  EXPECT_EQ(MatchCircuitCore::FrequencyCaption(m), "2450MHz");
  m.MatchFrequency = 915.5e6;
  EXPECT_EQ(MatchCircuitCore::FrequencyCaption(m), "915.5MHz");

  // On screen the user's separator stands in both.
  const std::string saved = DecimalSeparator;
  DecimalSeparator = ",";
  EXPECT_EQ(MatchCircuitCore::ValueLabel(MatchCircuitCore::KindCapacitor, 4.7e-12), "4,70pF");
  EXPECT_EQ(MatchCircuitCore::FrequencyCaption(m), "915,5MHz");
  DecimalSeparator = saved;
}

TEST(MatchSchematic, ExternalSurfaceGetsClearAtOpacityAndTheFontSize) {
  Panel p;
  auto surface = std::make_shared<RecordingSurface>();
  StdFont f;
  f.Name = "Segoe UI";
  f.Size = 8.25f;
  p.core.SetFont(f);
  p.core.SetBackColor(0x00FCD3C2);
  p.core.SetDrawSurface(surface);
  p.Show(10e-9, -10e-12, 0);
  // The own canvas is left as it was.
  EXPECT_TRUE(p.canvas.calls.empty());
  ASSERT_FALSE(surface->calls.empty());
  const Drawn& clear = surface->calls.front();
  EXPECT_EQ(clear.op, "PutBoxFill");
  EXPECT_EQ(clear.layer, 0);
  EXPECT_EQ(clear.n, (std::vector<float>{0, 0, 4800, 3600}));
  EXPECT_EQ(clear.color, 0x00FCD3C2);
  EXPECT_EQ(clear.opacity, 180);
  for (const Drawn& d : surface->calls) EXPECT_EQ(d.layer, 0);
  for (const Drawn& d : surface->Of("PutText")) {
    EXPECT_FLOAT_EQ(d.size, 8.25f);
    EXPECT_EQ(d.color, kFore);
  }
  // Measured with the control's own font: the canvas's fixed metrics place "VNA".
  EXPECT_EQ(surface->Text("VNA")->n, (std::vector<float>{4320 - 270 - 30, 720}));
  // Its arcs with the colour before the angles.
  const auto arcs = surface->Of("PutArc");
  ASSERT_EQ(arcs.size(), 3u);
  EXPECT_EQ(arcs[0].color, kFore);
  EXPECT_FLOAT_EQ(arcs[0].n[3], kPi / 2);

  // Back to the own canvas: cleared to BackColor.
  p.core.SetDrawSurface(nullptr);
  p.core.ReDraw();
  ASSERT_FALSE(p.canvas.calls.empty());
  EXPECT_EQ(p.canvas.calls[0].op, "Clear");
  EXPECT_EQ(p.canvas.calls[0].color, 0x00FCD3C2);
}

TEST(MatchSchematic, SystemColourOtherThanTheSentinelPassesOn) {
  Panel p;
  p.core.SetForeColor(static_cast<int32_t>(0x80000012u));
  p.Show(0, 0, 0);
  for (const Drawn& d : p.canvas.Of("PutText")) EXPECT_EQ(d.color, static_cast<int32_t>(0x80000012u));
  EXPECT_EQ(p.canvas.calls[0].color, MatchCircuitCore::DefaultBackColor);
  // The clear takes BackColor as it is, also the code that stands for ForeColor in the primitives.
  p.core.SetBackColor(MatchCircuitCore::ForeColorSentinel);
  p.Show(0, 0, 0);
  EXPECT_EQ(p.canvas.calls[0].color, MatchCircuitCore::ForeColorSentinel);
}

TEST(MatchSchematic, AbsurdValuesDrawTheirLabelsAndLeaveTheCircuit) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  Panel p;
  p.Show(inf, nan, -1e290);
  const std::shared_ptr<clsMatchCircuit> c = p.core.Circuit();
  EXPECT_EQ(c->Shunt1Value, inf);
  EXPECT_TRUE(std::isnan(c->SeriesValue));
  EXPECT_EQ(c->Shunt2Value, -1e290);
  EXPECT_NE(p.canvas.Text("InfnH"), nullptr);
  EXPECT_NE(p.canvas.Text("NaNpF"), nullptr);
  const auto texts = p.canvas.Texts();
  bool huge = false;
  for (const std::string& t : texts) huge = huge || (t.size() > 300 && t.ends_with("pF"));
  EXPECT_TRUE(huge);
  // The tuners were not programmed.
  for (const FakeTuner* t : {&p.shunt1, &p.series, &p.shunt2}) {
    EXPECT_EQ(t->min, 0);
    EXPECT_EQ(t->max, 100);
    EXPECT_EQ(t->value, 0);
    EXPECT_TRUE(t->enabled);
  }
}

TEST(MatchSchematic, CircuitUpdateRedrawsAndSwallowsItsErrors) {
  Panel p;
  p.Show(10e-9, 10e-9, 0);
  auto c = p.core.Circuit();
  c->SeriesValue = -4.7e-12;
  p.canvas.calls.clear();
  c->Update();
  EXPECT_NE(p.canvas.Text("4.70pF"), nullptr);
  // A failing redraw for the circuit's Update stops without an error ...
  p.canvas.throwOn = "PutArc";
  c->SeriesValue = 10e-9;
  EXPECT_NO_THROW(c->Update());
  // ... while ReDraw, Circuit and AllowEdit hand it to their caller.
  EXPECT_THROW(p.core.ReDraw(), std::runtime_error);
  EXPECT_THROW(p.core.SetAllowEdit(false), std::runtime_error);
  EXPECT_THROW(p.core.SetCircuit(c), std::runtime_error);
  EXPECT_THROW(p.core.Resize(4000, 3000), std::runtime_error);
  p.canvas.throwOn.clear();
  // A circuit no longer shown is no longer followed.
  auto other = std::make_shared<clsMatchCircuit>();
  p.core.SetCircuit(other);
  p.canvas.calls.clear();
  c->Update();
  EXPECT_TRUE(p.canvas.calls.empty());
}

}  // namespace
