/*
 * Tests the Qt-hosted match-circuit panel end to end. A Shown fixture loads default properties,
 * sizes the panel to 4800 x 3600 twips and shows it. Each test then gives the panel a
 * clsMatchCircuit from Network and checks the tuner scroll bars, the rendered canvas, colours,
 * fonts and mouse events reported in twips. PlotOnBitmap builds a device context over a white 320
 * x 240 bitmap, so the panel can draw through a clsGdiPlot instead of its own canvas.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QMouseEvent>

#include "data/clsMatchCircuit.h"
#include "drawing/cGDIpToken.h"
#include "drawing/clsGdiPlot.h"
#include "drawing/modGdi.h"
#include "foundation/Twips.h"
#include "graph/MatchPlotSurface.h"
#include "graph/ui/uctMatchCircuit.h"
#include "platform/PropertyBag.h"
#include "tests/support/FakeHooks.h"
#include "tests/support/QtTestApp.h"
#include "widgets/ui/uctScrollbar.h"

namespace {

// A positive value is drawn as a coil, a negative one as a capacitor, and zero leaves that element
// out. The fixed 2.45e9 Hz, scaled by 1e-6, gives the "2450MHz" caption.
std::shared_ptr<clsMatchCircuit> Network(double s1, double se, double s2) {
  auto c = std::make_shared<clsMatchCircuit>();
  c->Shunt1Value = s1;
  c->SeriesValue = se;
  c->Shunt2Value = s2;
  c->MatchFrequency = 2.45e9;
  c->FrequencyScale = 1e-6;
  c->FrequencyUnit = "MHz";
  return c;
}

// Whether a pixel within one of (x, y) has that colour (line positions round to whole pixels).
bool ColourNear(const QImage& image, int x, int y, const QColor& colour) {
  // Scans the 3 x 3 block around the point and skips positions outside the image, so points on the
  // border are safe to test.
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if (image.rect().contains(x + dx, y + dy) && image.pixelColor(x + dx, y + dy) == colour) return true;
  return false;
}

// A shown panel of 4800 x 3600 twips (at the screen's resolution), loaded with its defaults.
struct Shown {
  // Members initialise in declaration order, so the comma expression runs QtTestApp() before panel
  // is constructed.
  bool app = (QtTestApp(), true);
  uctMatchCircuit panel;
  Shown() {
    // An empty bag loads the panel's default properties.
    panel.ReadProperties(PropertyBag());
    panel.resize(Px(4800), Px(3600));
    panel.show();
    // Lets the show and resize events run before the tests read geometry or the canvas.
    QApplication::processEvents();
  }
  // Rounds to the nearest pixel using the horizontal resolution. At 96 dpi, 4800 twips is 320
  // pixels.
  int Px(double twips) const { return static_cast<int>(std::lround(TwipsToPixels(twips, panel.logicalDpiX()))); }
  QRect Place(double l, double t, double w, double h) const { return QRect(Px(l), Px(t), Px(w), Px(h)); }
};

TEST(MatchCircuitUi, TunersOfTheShownElementsInTheirPlaces) {
  Shown s;
  auto c = Network(0, 10e-9, -10e-12);
  s.panel.SetCircuit(c);
  s.panel.SetAllowEdit(true);
  // After pixel rounding the scale width is the pixel width converted back to twips, not exactly
  // 4800.
  ASSERT_FLOAT_EQ(s.panel.ScaleWidth(), static_cast<float>(s.Px(4800) * PixelsToTwips(1, s.panel.logicalDpiX())));
  // Shunt 1 is zero, so its bar stays hidden.
  EXPECT_TRUE(s.panel.sbrShunt1->isHidden());
  EXPECT_FALSE(s.panel.sbrShunt2->isHidden());
  EXPECT_FALSE(s.panel.sbrSeries->isHidden());
  EXPECT_EQ(s.panel.sbrSeries->geometry(), s.Place(480, 30, 3840, 360));
  EXPECT_EQ(s.panel.sbrShunt2->geometry(), s.Place(4480, 30, 320, 3600));
  EXPECT_EQ(s.panel.sbrSeries->Orientation(), 1);
  EXPECT_EQ(s.panel.sbrShunt2->Orientation(), 0);
  EXPECT_EQ(s.panel.sbrSeries->BarColor(), 0x00F8FBFB);
  // An inductor bar counts in units of 1e-12: 10e-9 gives 10000. Its range runs from half to twice
  // the value (5000 to 20000), and the steps are 1.5% and 15% of the value.
  EXPECT_EQ(s.panel.sbrSeries->Value(), 10000);
  EXPECT_EQ(s.panel.sbrSeries->Min(), 5000);
  EXPECT_EQ(s.panel.sbrSeries->Max(), 20000);
  EXPECT_EQ(s.panel.sbrSeries->SmallChange(), 150);
  EXPECT_EQ(s.panel.sbrSeries->LargeChange(), 1500);
  // The capacitor bar counts in units of 1e-15: -10e-12 is -10000. Its range runs from twice to
  // half the value, so Min stays below Max for negative values.
  EXPECT_EQ(s.panel.sbrShunt2->Min(), -20000);
  EXPECT_EQ(s.panel.sbrShunt2->Max(), -5000);
  EXPECT_TRUE(s.panel.sbrSeries->ScrollbarCore::Enabled());

  // Turning editing off hides every bar, whatever the circuit holds.
  s.panel.SetAllowEdit(false);
  EXPECT_TRUE(s.panel.sbrSeries->isHidden());
  EXPECT_TRUE(s.panel.sbrShunt2->isHidden());
}

TEST(MatchCircuitUi, MovingABarRetunesTheCircuit) {
  Shown s;
  auto c = Network(0, 10e-9, -10e-12);
  int changes = 0, updates = 0;
  s.panel.Change.Connect([&] { ++changes; });
  auto watch = c->UpdateEvent.Subscribe([&] { ++updates; });
  s.panel.SetCircuit(c);
  s.panel.SetAllowEdit(true);
  const QImage before = s.panel.CanvasImage().copy();
  s.panel.sbrSeries->SetValue(15000);
  EXPECT_DOUBLE_EQ(c->SeriesValue, 15e-9);
  s.panel.sbrShunt2->SetValue(-20000);
  EXPECT_DOUBLE_EQ(c->Shunt2Value, -20e-12);
  EXPECT_EQ(changes, 2);
  // The panel writes the values into the circuit without calling its Update, so UpdateEvent stays
  // silent while Change fires once per move.
  EXPECT_EQ(updates, 0);
  EXPECT_NE(s.panel.CanvasImage(), before);
  // The circuit's own Update lays the bars out around the new values.
  c->Update();
  // The range is rebuilt around 15000: half is 7500 and double is 30000. The relayout raises no
  // Change.
  EXPECT_EQ(s.panel.sbrSeries->Min(), 7500);
  EXPECT_EQ(s.panel.sbrSeries->Max(), 30000);
  EXPECT_EQ(changes, 2);
}

TEST(MatchCircuitUi, CanvasInBackAndForeColourAndNeverBold) {
  Shown s;
  PropertyBag bag;
  // Colours are 0x00BBGGRR, so 0x00FCD3C2 is drawn as RGB (C2, D3, FC).
  bag.Set("BackColor", int32_t{0x00FCD3C2});
  bag.Set("ForeColor", int32_t{0x000000FF});
  bag.Set("FontBold", true);
  s.panel.ReadProperties(bag);
  // FontBold is stored on the canvas font until the next drawing sets it plain again.
  EXPECT_TRUE(s.panel.CanvasFont().bold());
  s.panel.SetCircuit(Network(-4.7e-12, -1.5e-12, 0));
  const QImage& image = s.panel.CanvasImage();
  ASSERT_EQ(image.size(), s.panel.size());
  EXPECT_EQ(image.pixelColor(1, 1), QColor(0xC2, 0xD3, 0xFC));
  // The first series plate in ForeColor: x 960 + 3.5 x 360 = 2220 twips, from y 45 to 765.
  EXPECT_TRUE(ColourNear(image, s.Px(2220), s.Px(450), QColor(255, 0, 0)));
  // At 2000 twips the point is off the plate, so this guards against a false match.
  EXPECT_FALSE(ColourNear(image, s.Px(2000), s.Px(450), QColor(255, 0, 0)));
  EXPECT_FALSE(s.panel.CanvasFont().bold());
  // A repaint shows the canvas as it stands.
  const QImage shown = s.panel.grab().toImage().convertToFormat(image.format());
  EXPECT_TRUE(ColourNear(shown, s.Px(2220), s.Px(450), QColor(255, 0, 0)));
}

TEST(MatchCircuitUi, SystemColoursComeFromTheDesktopTheme) {
  Shown s;
  FakeHooks hooks;
  hooks.sysColors[15] = 0x00102030;  // button face, the default BackColor
  hooks.sysColors[8] = 0x00405060;   // window text
  SetAppHooks(&hooks);
  // 0x80000000 with index 8 selects the system colour that the hooks supply at table entry 8.
  s.panel.SetForeColor(static_cast<int32_t>(0x80000008u));
  s.panel.SetCircuit(Network(0, -1.5e-12, 0));
  // The copy is taken before the hooks are removed, because the colours are resolved while
  // drawing.
  const QImage image = s.panel.CanvasImage().copy();
  SetAppHooks(nullptr);
  // Entry 15, 0x00102030, in BGR order gives RGB (30, 20, 10).
  EXPECT_EQ(image.pixelColor(1, 1), QColor(0x30, 0x20, 0x10));
  EXPECT_TRUE(ColourNear(image, s.Px(2220), s.Px(450), QColor(0x60, 0x50, 0x40)));
}

TEST(MatchCircuitUi, AMissingFontFamilyFallsBackToTheApplicationFont) {
  Shown s;
  PropertyBag bag;
  bag.Set("Font", std::string("No Such Family Torvan"));
  bag.Set("FontSize", 11.0);
  s.panel.ReadProperties(bag);
  // The requested name is kept as given, while the canvas takes the application font's family at
  // the requested size.
  EXPECT_EQ(s.panel.Font().Name, "No Such Family Torvan");
  EXPECT_EQ(s.panel.CanvasFont().family(), QApplication::font().family());
  EXPECT_DOUBLE_EQ(s.panel.CanvasFont().pointSizeF(), 11.0);
}

TEST(MatchCircuitUi, MouseEventsInTwips) {
  Shown s;
  std::vector<std::string> log;
  auto record = [&log](const char* name) {
    return [&log, name](int16_t& b, int16_t& sh, float& x, float& y) {
      log.push_back(std::string(name) + " " + std::to_string(b) + " " + std::to_string(sh) + " " +
                    std::to_string(std::lround(x)) + " " + std::to_string(std::lround(y)));
    };
  };
  s.panel.MouseDown.Connect(record("Down"));
  s.panel.MouseUp.Connect(record("Up"));
  s.panel.MouseClick.Connect(record("Click"));
  s.panel.MouseDblClick.Connect(record("DblClick"));
  s.panel.DblClick.Connect([&log] { log.push_back("DblClick()"); });
  const QPointF at(20, 30);
  const auto send = [&](QEvent::Type type, Qt::MouseButtons held) {
    // Every event reports the right button with Shift held at pixel (20, 30).
    QMouseEvent e(type, at, s.panel.mapToGlobal(at), Qt::RightButton, held, Qt::ShiftModifier);
    QApplication::sendEvent(&s.panel, &e);
  };
  send(QEvent::MouseButtonPress, Qt::RightButton);
  send(QEvent::MouseButtonRelease, Qt::NoButton);
  // A double click raises MouseDblClick and then DblClick(), with no Down. The release after it
  // gives Up but no Click.
  send(QEvent::MouseButtonDblClick, Qt::RightButton);
  send(QEvent::MouseButtonRelease, Qt::NoButton);
  // x converts with the horizontal resolution and y with the vertical one.
  const std::string x = std::to_string(std::lround(20 * PixelsToTwips(1, s.panel.logicalDpiX())));
  const std::string y = std::to_string(std::lround(30 * PixelsToTwips(1, s.panel.logicalDpiY())));
  // Button 2 is the right button and shift state 1 is Shift.
  const std::string args = " 2 1 " + x + " " + y;
  EXPECT_EQ(log, (std::vector<std::string>{"Down" + args, "Up" + args, "Click" + args, "DblClick" + args,
                                           "DblClick()", "Up" + args}));
}

// A plot surface on a white 320 x 240 bitmap whose world is the panel's 4800 x 3600 twips.
struct PlotOnBitmap {
  PlotOnBitmap() {
    token = ProgramGdipToken();
    // Setup order matters: token, then DC, then the bitmap selected into the DC, keeping the old
    // object so the destructor can put it back before deleting.
    dc = gdi::CreateCompatibleDC(0);
    bitmap = gdi::CreateCompatibleBitmap(dc, 320, 240);
    old = gdi::SelectObject(dc, bitmap);
    // BitmapImage hands out a const image, so const_cast is needed to paint the starting white.
    const_cast<QImage*>(gdi::BitmapImage(bitmap))->fill(Qt::white);
    // Maps the 320 x 240 pixels onto a 4800 x 3600 twip world, 15 twips per pixel.
    EXPECT_TRUE(plot.InitDevice(dc, 320, 240, 4800, 3600));
    plot.InitPlotspace(0, 0, 0, 0xFFFFFF, StdFont());
  }
  ~PlotOnBitmap() {
    // Teardown runs in the reverse order of setup.
    plot.ReleaseDevice();
    gdi::SelectObject(dc, old);
    gdi::DeleteObject(bitmap);
    gdi::DeleteDC(dc);
  }
  QColor Pixel(int x, int y) const { return gdi::BitmapImage(bitmap)->pixelColor(x, y); }
  std::shared_ptr<cGDIpToken> token;
  int32_t dc = 0, bitmap = 0, old = 0;
  clsGdiPlot plot;
};

TEST(MatchCircuitUi, DrawsOnAPlotSurfaceThroughItsPrimitives) {
  Shown s;
  PlotOnBitmap target;
  // In BGR order BackColor 0x000000FF is red and ForeColor 0x00FF0000 is blue.
  s.panel.SetBackColor(0x000000FF);
  s.panel.SetForeColor(0x00FF0000);
  s.panel.SetDrawSurface(std::make_shared<MatchPlotSurface>(target.plot));
  const QImage canvasBefore = s.panel.CanvasImage().copy();
  s.panel.SetCircuit(Network(0, 10e-9, -10e-12));
  target.plot.Refresh();
  // The clear at opacity 180: red over white.
  const QColor back = target.Pixel(5, 230);
  EXPECT_EQ(back.red(), 255);
  EXPECT_NEAR(back.green(), 75, 3);
  // The through line at Ym = 390 twips (pixel 26) in blue.
  bool blue = false;
  for (int y = 25; y <= 27; ++y) blue = blue || target.Pixel(30, y) == QColor(0, 0, 255);
  EXPECT_TRUE(blue);
  // The own canvas was not drawn on.
  EXPECT_EQ(s.panel.CanvasImage(), canvasBefore);
}

}  // namespace
