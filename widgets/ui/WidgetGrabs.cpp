/*
 * Builds each kind of control in a small frame window in set states, shows it, lets Qt process
 * events so it paints, and then hands the window with a name to the save callback. GrabWidgets
 * runs the groups in a fixed order. Each group keeps its frame and stack-made controls inside a
 * block or loop pass, so they are destroyed after the save. Controls made with new are children of
 * the frame window and go with it.
 */
#include "widgets/ui/WidgetGrabs.h"

#include <iterator>

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QLineEdit>
#include <QTreeWidget>

#include "platform/EventLoop.h"
#include <QWidget>

#include "platform/PropertyBag.h"
#include "widgets/ui/uctButton.h"
#include "widgets/ui/uctLed.h"
#include "widgets/ui/uctProgress.h"
#include "widgets/ui/uctDrawSurface.h"
#include "widgets/ui/uctSortIcon.h"
#include "widgets/ui/uctTransparent.h"
#include "widgets/ui/uctTvpControl.h"
#include "widgets/ui/uctScrollbar.h"
#include "widgets/ui/uctSplitButton.h"

namespace {

// A plain window around one or more controls, with a margin so their edges show.
struct Frame {
  QWidget window;
  explicit Frame(int w, int h) {
    window.resize(w, h);
    window.setAutoFillBackground(true);
  }
  void Show() {
    window.show();
    // processEvents lets the show and any pending paints run before the caller grabs the window.
    QApplication::processEvents();
  }
};

void GrabScrollbars(const GrabSaver& save) {
  {
    Frame f(60, 220);
    uctScrollbar bar(&f.window);
    // An empty bag leaves every property at its default.
    bar.ReadProperties(PropertyBag());
    bar.setGeometry(20, 10, 17, 200);
    bar.SetValue(30);
    f.Show();
    save(&f.window, "uctScrollbar-Vertical");
  }
  {
    Frame f(300, 40);
    PropertyBag bag;
    bag.Set("Orientation", int32_t{1});
    bag.Set("ShowValues", true);
    bag.Set("Min", int32_t{1});
    bag.Set("Max", int32_t{20});
    bag.Set("LargeChange", int32_t{4});
    bag.Set("Value", int32_t{8});
    uctScrollbar bar(&f.window);
    // Each value text the bar formats gets " x" appended.
    bar.FormatValue.Connect([](int32_t&, std::string& s) { s += " x"; });
    bar.ReadProperties(bag);
    bar.setGeometry(10, 10, 280, 20);
    f.Show();
    save(&f.window, "uctScrollbar-Values");
  }
  {
    // A press held on the thumb and one on the bottom arrow of a second bar.
    Frame f(80, 220);
    uctScrollbar thumb(&f.window), arrow(&f.window);
    thumb.ReadProperties(PropertyBag());
    arrow.ReadProperties(PropertyBag());
    thumb.setGeometry(15, 10, 17, 200);
    arrow.setGeometry(45, 10, 17, 200);
    thumb.SetValue(50);
    f.Show();
    // One pixel in the bar's units, so that presses can be placed in pixels.
    const float px = thumb.PixelWidth(), py = thumb.PixelHeight();
    // An x of 8 pixels is mid-width on the 17-pixel bar; the y lands 5 pixels inside the thumb,
    // measured from the track start plus the thumb position.
    thumb.BarMouseDown(ScrollbarCore::LeftButton, 0, 8 * px, (thumb.TrackStart() + thumb.ThumbPos()) + 5 * py);
    // 195 of the bar's 200 pixels down, near its bottom end.
    arrow.BarMouseDown(ScrollbarCore::LeftButton, 0, 8 * px, 195 * py);
    QApplication::processEvents();
    save(&f.window, "uctScrollbar-Pressed");
    // The presses are released only after the save, so the grab shows them held.
    thumb.BarMouseUp(ScrollbarCore::LeftButton, 0, 0, 0);
    arrow.BarMouseUp(ScrollbarCore::LeftButton, 0, 0, 0);
  }
  {
    Frame f(320, 70);
    uctScrollbar vertical(&f.window), horizontal(&f.window);
    vertical.ReadProperties(PropertyBag());
    PropertyBag bag;
    bag.Set("Orientation", int32_t{1});
    horizontal.ReadProperties(bag);
    vertical.setGeometry(10, 5, 17, 60);
    horizontal.setGeometry(40, 25, 270, 17);
    vertical.SetEnabled(false);
    horizontal.SetEnabled(false);
    f.Show();
    save(&f.window, "uctScrollbar-Disabled");
  }
}

void GrabButtons(const GrabSaver& save) {
  const char* captions[] = {"Auto", "Hold", "Mkr"};
  auto row = [&](const char* name, bool small, bool pressed) {
    Frame f(small ? 130 : 120, small ? 28 : 32);
    PropertyBag bag;
    bag.Set("BackColor", static_cast<int32_t>(0x8000000Fu));
    for (int i = 0; i < 3; ++i) {
      // Each button is a child of the frame window, which deletes it.
      auto* b = new uctButton(&f.window);
      b->ReadProperties(bag);
      b->Caption = captions[i];
      b->ButtonType = 1;
      // Positions and sizes are in twips at 15 per pixel: button i sits 4 + 36 i pixels across
      // (the third at 76 pixels, 1140 twips) and 6 pixels down, at 480 x 300 twips, matching the
      // 32 x 20 face list; the small row uses 4 + 40 i and 540 x 240.
      if (small) b->Move(static_cast<float>((4 + 40 * i) * 15), 6 * 15, 540, 240);
      else b->Move(static_cast<float>((4 + 36 * i) * 15), 6 * 15, 480, 300);
      b->SetShown(true);
      // In the pressed row only the middle button, Hold, is down.
      b->SetValue(pressed && i == 1);
    }
    f.Show();
    save(&f.window, name);
  };
  row("uctButton-Normal", false, false);
  row("uctButton-Pressed", false, true);
  row("uctButton-Small", true, false);
}

void GrabSplitButtons(const GrabSaver& save) {
  for (bool down : {false, true}) {
    Frame f(60, 27);
    uctSplitButton close(&f.window), maximize(&f.window);
    for (uctSplitButton* b : {&close, &maximize}) {
      b->ReadProperties(PropertyBag());
      b->SetAutoSize(true);
    }
    close.SetListPicture("CaptionClose");
    maximize.SetListPicture("CaptionMaximize");
    // The picture shows at the next redraw: the resize pass of a new size draws it.
    close.Move(5 * 15, 5 * 15, 17 * 15, 17 * 15);
    maximize.Move(30 * 15, 5 * 15, 17 * 15, 17 * 15);
    close.SetShown(true);
    maximize.SetShown(true);
    // Only the close button is set down; maximize stays up in both grabs.
    close.SetValue(down);
    f.Show();
    save(&f.window, down ? "uctSplitButton-Down" : "uctSplitButton-Up");
  }
}

void GrabLeds(const GrabSaver& save) {
  // The design size, and one at the alpha keyboard's 17 pixels.
  for (bool on : {true, false}) {
    Frame f(60, 30);
    uctLed small(&f.window), keyboard(&f.window);
    // move leaves the LED at its own default size.
    small.move(8, 7);
    keyboard.setGeometry(32, 6, 17, 17);
    small.SetLedOn(on);
    keyboard.SetLedOn(on);
    f.Show();
    save(&f.window, on ? "uctLed-On" : "uctLed-Off");
  }
}

void GrabProgress(const GrabSaver& save) {
  Frame f(280, 40);
  uctProgress bar(&f.window);
  bar.setGeometry(10, 10, 260, 20);
  // Three steps from the start, so the bar shows part of its progress.
  for (int i = 0; i < 3; ++i) bar.Advance();
  f.Show();
  save(&f.window, "uctProgress");
}

void GrabTvpControls(const GrabSaver& save) {
  struct Row {
    int32_t dataType;
    const char* caption;
    double value;
  };
  const Row rows[] = {{0, "Enabled", 1},      {1, "Register", 10},      {2, "Word", 291},
                      {3, "Count", 1.5},      {4, "Gain", -12},          {5, "Level", -30},
                      {6, "Delay", 250},      {7, "Start", 240000000},  {8, "Attenuation", -3500},
                      {9, "Power", -25000}, {9, "Power (typed)", -10000}};
  constexpr int kRowHeight = 25;
  // Eleven rows of 25 pixels plus a 10-pixel margin makes the frame 285 pixels high.
  Frame f(270, 10 + kRowHeight * static_cast<int>(std::size(rows)));
  int y = 5;
  for (const Row& r : rows) {
    auto* field = new uctTvpControl(&f.window);
    PropertyBag bag;
    bag.Set("DataType", r.dataType);
    // Min and Max come from the data type's table row, when there is one.
    if (const TvpDataType* t = TvpDataTypeRow(r.dataType)) {
      bag.Set("Min", t->min);
      bag.Set("Max", t->max);
    }
    bag.Set("Caption", std::string(r.caption));
    bag.Set("ValueWidth", 1200.0);
    field->ReadProperties(bag);
    field->setGeometry(5, y, 260, kRowHeight - 2);
    field->SetValue(r.value);
    y += kRowHeight;
    if (r.caption == std::string("Power (typed)")) {
      // Typed below Min and entered: refused, shown light red.
      field->txtValue->setText("-300");
      QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
      QApplication::sendEvent(field->txtValue, &enter);
    }
  }
  f.Show();
  save(&f.window, "uctTvpControl");
}

// A striped host beneath each surface, so the see-through parts show it.
void Stripes(QWidget* under) {
  QPalette p = under->palette();
  QPixmap stripes(20, 20);
  stripes.fill(QColor(200, 220, 240));
  {
    QPainter painter(&stripes);
    // The left half is pale yellow and the right half pale blue, and the pixmap tiles across the
    // window.
    painter.fillRect(0, 0, 10, 20, QColor(230, 230, 200));
  }
  p.setBrush(QPalette::Window, QBrush(stripes));
  under->setPalette(p);
}

void GrabDrawSurfaces(const GrabSaver& save) {
  {
    Frame f(240, 140);
    Stripes(&f.window);
    uctDrawSurface s(&f.window);
    s.setGeometry(10, 10, 220, 120);
    s.SetScaleMode(3);
    s.SetPos(100, 50);  // drawn in the host's coordinates
    f.Show();
    // Points are in the host's units after the origin shift: (102, 52) is 2 units inside the
    // surface's corner at (100, 50).
    s.PutBox(102, 52, 318, 168, 0xFF0000);
    s.PutBoxFill(110, 60, 160, 90, 0x00C000);
    s.PutCircle(250, 90, 25, 0x0000FF);
    s.PutArc(250, 90, 15, 0x000000, 0.0f, 3.14159f);
    s.PutLine(110, 150, 310, 110, 0x800080);
    s.PutText(110, 100, "Drop here", DrawSurfaceBase::WindowText, true);
    // None of the drawing above shows until Update copies it into the picture and mask.
    s.Update();
    QApplication::processEvents();
    save(&f.window, "uctDrawSurface");
  }
  {
    Frame f(240, 80);
    Stripes(&f.window);
    uctTransparent t(&f.window);
    t.SetBackColor(0xFFFFFF);
    t.setGeometry(10, 10, 220, 60);
    t.SetScaleMode(3);
    f.Show();
    // Three lines: (5, 10) to (215, 50), (5, 30) to (215, 30), and (5, 50) to (215, 10).
    for (int i = 0; i < 3; ++i) t.PutLine(5, 10 + 20 * i, 215, 50 - 20 * i, 0x0000FF);
    t.Update();
    QApplication::processEvents();
    save(&f.window, "uctTransparent");
  }
}

void GrabSortIcon(const GrabSaver& save) {
  // The loop is advanced by hand, which drives the icon's timer.
  PlainEventLoop loop;
  Frame f(360, 170);
  QTreeWidget list(&f.window);
  list.setGeometry(10, 10, 340, 150);
  list.setRootIsDecorated(false);
  list.setHeaderLabels({"Trace", "Points", "Start", "Stop"});
  for (const auto& r : {QStringList{"S11", "201", "1 MHz", "3 GHz"}, QStringList{"S21", "1001", "10 MHz", "6 GHz"},
                        QStringList{"S12", "401", "300 kHz", "1.5 GHz"}})
    list.addTopLevelItem(new QTreeWidgetItem(r));
  for (int c = 0; c < 4; ++c) list.setColumnWidth(c, 80);
  list.setSortingEnabled(true);
  list.sortByColumn(1, Qt::DescendingOrder);
  uctSortIcon icon(&f.window, loop);
  f.Show();
  icon.SetListView(&list);
  // Advancing by one TimerInterval lets the icon's timer run once before the grab.
  loop.Advance(uctSortIcon::TimerInterval);
  // raise puts the icon, a sibling of the list, above it.
  icon.raise();
  QApplication::processEvents();
  save(&f.window, "uctSortIcon");
  // The icon is detached from the list while both still exist.
  icon.SetListView(nullptr);
}

}  // namespace

void GrabWidgets(const GrabSaver& save) {
  GrabScrollbars(save);
  GrabButtons(save);
  GrabSplitButtons(save);
  GrabLeds(save);
  GrabProgress(save);
  GrabTvpControls(save);
  GrabDrawSurfaces(save);
  GrabSortIcon(save);
}
