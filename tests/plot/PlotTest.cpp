// Traces: the record store, the four appends, parameter look-up, markers and their hit boxes.
#include <gtest/gtest.h>

#include <limits>

#include "plot/clsPlot.h"
#include "tests/plot/PlotTestSupport.h"
#include "tests/support/ErrorOf.h"

namespace {

// A new trace has 1024 record slots and no records. Its minima start at 99999999, above its maxima
// at −99999999. Zo is 1 because HReScale starts at 1.
TEST(Plot, NewTraceValues) {
  clsPlot p;
  EXPECT_EQ(p.LineCount(), 0);
  EXPECT_EQ(p.LineSlots(), 1024);
  EXPECT_EQ(p.Zo(), 1);
  EXPECT_EQ(p.XMin, 99999999);
  EXPECT_EQ(p.XMax, -99999999);
  EXPECT_EQ(p.YMin, 99999999);
  EXPECT_EQ(p.YMax, -99999999);
  EXPECT_EQ(p.XRadius, 1);
  EXPECT_TRUE(p.Visible);
  EXPECT_TRUE(p.ShowLabels);
  EXPECT_TRUE(p.Parametric);
  EXPECT_FALSE(p.ShowPoints);
  EXPECT_FALSE(p.ShowTicks);
  EXPECT_EQ(p.HReScale, 1);
  EXPECT_EQ(p.VReScale, 1);
  EXPECT_EQ(p.Markers().Count(), 0);
  EXPECT_FALSE(p.HAxis);
  EXPECT_FALSE(p.Transform);
  EXPECT_FALSE(p.picTop);
  EXPECT_EQ(p.Line(0), nullptr);
}

// The store grows by 1024 slots at a time: the 1025th record takes it to 2048, and the first 1024
// records keep their fields, each with its position as Index. ClearLines goes back to 1024 slots
// but leaves LastX at 5000, from the last append.
TEST(Plot, StoreGrowsByBlocksKeepingRecords) {
  clsPlot p;
  for (int i = 0; i < 1024; ++i) p.AddPLine(i, -i, i + 1, -i - 1, i * 10.0f, i * 10.0f + 5);
  EXPECT_EQ(p.LineSlots(), 1024);
  p.AddPoint(5000, 6000);  // the 1025th
  EXPECT_EQ(p.LineCount(), 1025);
  EXPECT_EQ(p.LineSlots(), 2048);
  for (int i = 0; i < 1024; ++i) {
    const clsLine::Ptr l = p.Line(i);
    ASSERT_TRUE(l);
    ASSERT_EQ(l->X1, i);
    ASSERT_EQ(l->Y2, -i - 1);
    ASSERT_EQ(l->P1, i * 10.0f);
    ASSERT_EQ(l->Index, i);
  }
  p.ClearLines();
  EXPECT_EQ(p.LineCount(), 0);
  EXPECT_EQ(p.LineSlots(), 1024);
  EXPECT_EQ(p.LastX, 5000);  // kept
}

// AddLine and AddPLine take their own start points, and AddLine uses its x values 1 and 3 as
// parameters. AddPPoint starts at LastX, LastY and LastP, here 7, 8 and 200. AddPoint starts at
// LastX, LastY and uses LastX for P1 and its new x for P2, so its row has P1 9 and P2 11 and it
// leaves LastP at 11.
TEST(Plot, AppendsTakeTheirStartsAndParameters) {
  struct Row {
    float x1, y1, x2, y2, p1, p2;
    double lastX, lastY, lastP;
  };
  clsPlot p;
  p.AddLine(1, 2, 3, 4);
  p.AddPLine(5, 6, 7, 8, 100, 200);
  p.AddPPoint(9, 10, 300);
  p.AddPoint(11, 12);  // P1 from LastX (9), not LastP (300)
  const Row expected[] = {
      {1, 2, 3, 4, 1, 3, 3, 4, 3},
      {5, 6, 7, 8, 100, 200, 7, 8, 200},
      {7, 8, 9, 10, 200, 300, 9, 10, 300},
      {9, 10, 11, 12, 9, 11, 11, 12, 11},
  };
  ASSERT_EQ(p.LineCount(), 4);
  for (int i = 0; i < 4; ++i) {
    const clsLine::Ptr l = p.Line(i);
    const Row& e = expected[i];
    EXPECT_EQ(l->X1, e.x1) << i;
    EXPECT_EQ(l->Y1, e.y1) << i;
    EXPECT_EQ(l->X2, e.x2) << i;
    EXPECT_EQ(l->Y2, e.y2) << i;
    EXPECT_EQ(l->P1, e.p1) << i;
    EXPECT_EQ(l->P2, e.p2) << i;
    EXPECT_EQ(l->Index, i);
    EXPECT_EQ(l->Width, 0);
    EXPECT_FALSE(l->Label);
  }
  EXPECT_EQ(p.LastX, 11);
  EXPECT_EQ(p.LastY, 12);
  EXPECT_EQ(p.LastP, 11);
  // Appends touch no scale value.
  EXPECT_EQ(p.XMin, 99999999);
  EXPECT_EQ(p.XMax, -99999999);
}

TEST(Plot, AddPointAfterClearAllStartsAtTheOrigin) {
  clsPlot p;
  p.AddPPoint(40, 50, 60);
  // ClearAll sets LastX and LastY back to 0, so the next AddPoint starts at the origin with P1 0.
  p.ClearAll();
  p.AddPoint(5, 7);
  const clsLine::Ptr l = p.Line(0);
  EXPECT_EQ(l->X1, 0);
  EXPECT_EQ(l->Y1, 0);
  EXPECT_EQ(l->X2, 5);
  EXPECT_EQ(l->Y2, 7);
  EXPECT_EQ(l->P1, 0);
  EXPECT_EQ(l->P2, 5);

  clsPlot q;
  q.AddPPoint(1, 1, 100);
  q.AddPoint(2, 2);
  EXPECT_EQ(q.Line(1)->P1, 1);  // the previous LastX
}

TEST(Plot, RecordColourAndLabel) {
  clsPlot p;
  // A record takes the trace's colour at the time of the append, so changing the colour to
  // 0xFF0000 afterwards leaves the records as they were. An explicit colour overrides the trace's.
  p.Color = 0x0000FF;
  p.AddLine(0, 0, 1, 1);
  p.AddLine(1, 1, 2, 2, 0x00FF00, std::string("gain max"));
  p.AddPoint(3, 3, -1, std::string("12.5"));
  p.Color = 0xFF0000;
  EXPECT_EQ(p.Line(0)->Color, 0x0000FF);
  EXPECT_EQ(p.Line(1)->Color, 0x00FF00);
  EXPECT_FALSE(p.Line(0)->Label);
  EXPECT_EQ(p.Line(1)->Label, "gain max");
  EXPECT_EQ(p.Line(2)->Label, "12.5");
  // Records gives the stored rows. RecordLabel returns null for a row without a label and
  // otherwise points to its text.
  ASSERT_EQ(p.Records().size(), 3u);
  EXPECT_EQ(p.RecordLabel(p.Records()[0]), nullptr);
  EXPECT_EQ(*p.RecordLabel(p.Records()[1]), "gain max");
}

TEST(Plot, LineEntryWritesEveryFieldBack) {
  clsPlot p;
  p.AddLine(0, 0, 1, 1);
  p.AddLine(1, 1, 2, 2, -1, std::string("old"));
  clsLine l;
  l.X1 = 9;
  l.X2 = 8;
  l.Y1 = 7;
  l.Y2 = 6;
  l.P1 = 5;
  l.P2 = 4;
  l.Color = 3;
  l.Index = 77;
  l.Width = 2;
  l.Label = "new";
  // SetLineEntry overwrites every field of the record, Index and Width included. Below, an empty
  // Label clears the record's label, and a new one replaces it without touching the other record.
  p.SetLineEntry(0, l);
  const clsLine::Ptr back = p.Line(0);
  EXPECT_EQ(back->X1, 9);
  EXPECT_EQ(back->X2, 8);
  EXPECT_EQ(back->Y1, 7);
  EXPECT_EQ(back->Y2, 6);
  EXPECT_EQ(back->P1, 5);
  EXPECT_EQ(back->P2, 4);
  EXPECT_EQ(back->Color, 3);
  EXPECT_EQ(back->Index, 77);
  EXPECT_EQ(back->Width, 2);
  EXPECT_EQ(back->Label, "new");
  l.Label.reset();
  p.SetLineEntry(1, l);
  EXPECT_FALSE(p.Line(1)->Label);
  l.Label = "again";
  p.SetLineEntry(1, l);
  EXPECT_EQ(p.Line(1)->Label, "again");
  EXPECT_EQ(p.Line(0)->Label, "new");

  p.SetLineEntry(2, l);  // beyond LineCount: nothing
  EXPECT_EQ(p.LineCount(), 2);
  EXPECT_EQ(p.Line(2), nullptr);
  // A negative index raises SubscriptOutOfRange for both calls, while an index one past the end is
  // ignored or answered with null.
  EXPECT_EQ(ErrorOf([&] { p.Line(-1); }), RtErr::SubscriptOutOfRange);
  EXPECT_EQ(ErrorOf([&] { p.SetLineEntry(-1, l); }), RtErr::SubscriptOutOfRange);
  EXPECT_EQ(p.Line(0)->X1, 9);
}

TEST(Plot, ZoIsTheInverseOfHReScale) {
  clsPlot p;
  // Zo is 1 / HReScale, so SetZo(50) stores 0.02. Zero raises DivisionByZero and keeps the old
  // scale. ClearAll puts HReScale back to 1, and with HReScale 0, reading Zo raises as well.
  p.SetZo(50);
  EXPECT_DOUBLE_EQ(p.HReScale, 0.02);
  EXPECT_DOUBLE_EQ(p.Zo(), 50);
  EXPECT_EQ(ErrorOf([&] { p.SetZo(0); }), RtErr::DivisionByZero);
  EXPECT_DOUBLE_EQ(p.HReScale, 0.02);
  p.ClearAll();
  EXPECT_EQ(p.Zo(), 1);
  p.HReScale = 0;
  EXPECT_EQ(ErrorOf([&] { p.Zo(); }), RtErr::DivisionByZero);
  EXPECT_EQ(p.HReScale, 0);
}

// GetLineFromPVal picks the record whose P1 is nearest, with the last record's P2 as one more
// candidate and ties going to the earlier record. For 26 the distances to P1 are 16, 6 and 4, so
// record 2 wins even though 26 lies inside record 1. 15 is 5 from both 10 and 20 and gets record
// 0.
TEST(Plot, GetLineFromPVal) {
  clsPlot empty;
  EXPECT_EQ(empty.GetLineFromPVal(15), nullptr);

  clsPlot p;
  p.AddPLine(0, 0, 1, 1, 10, 20);
  p.AddPLine(1, 1, 2, 2, 20, 30);
  p.AddPLine(2, 2, 3, 3, 30, 40);
  const struct {
    float pVal;
    int32_t index;
  } cases[] = {{15, 0}, {26, 2}, {20, 1}, {-100, 0}, {41, 2}};
  for (const auto& c : cases) {
    const clsLine::Ptr l = p.GetLineFromPVal(c.pVal);
    ASSERT_TRUE(l) << c.pVal;
    EXPECT_EQ(l->Index, c.index) << c.pVal;
  }

  // Nothing lies nearer than the starting distance of 1E+20.
  EXPECT_EQ(p.GetLineFromPVal(1e30f), nullptr);

  // The last record through its P2.
  clsPlot q;
  q.AddPLine(0, 0, 1, 1, 40, 42);
  q.AddPLine(1, 1, 2, 2, 10, 45);
  // For 44 the last record's P2, 45, is 1 away and nearer than P1 40. For 41, P1 40 is nearer than
  // 45.
  EXPECT_EQ(q.GetLineFromPVal(44)->Index, 1);
  EXPECT_EQ(q.GetLineFromPVal(41)->Index, 0);
}

// FixupMarkers takes each marker's key from its segment's P2 and seats the marker on a record that
// holds the key: a rising record holds P1 < key ≤ P2, a falling one P2 ≤ key < P1, and a flat one
// only its own value. A seated marker takes that record's X2, Y2 and P2 and becomes Valid;
// otherwise it keeps its values and is not Valid.
TEST(Plot, FixupMarkersSeatsOnTheRecordHoldingTheKey) {
  clsPlot p;
  p.AddPLine(0, 0, 1, 10, 100, 200);    // rising
  p.AddPLine(1, 10, 2, 20, 200, 300);   // rising
  p.AddPLine(2, 20, 3, 30, 500, 400);   // falling
  p.AddPLine(3, 30, 4, 40, 600, 600);   // flat
  // Each call adds a new marker with values −1, −2 and −3, which show whether the fixup replaced
  // them, and runs FixupMarkers over every marker so far.
  auto seat = [&](float key) {
    clsLine seg;
    seg.P2 = key;
    clsPlotMarker::Ptr m = p.AddMarker(-1, -2, -3, 1, &seg);
    p.FixupMarkers();
    return m;
  };
  const struct {
    float key;
    bool valid;
    double pVal, xVal, yVal;
  } cases[] = {
      {150, true, 200, 1, 10},   // inside the first
      {200, true, 200, 1, 10},   // the end of the first, not the start of the second
      {250, true, 300, 2, 20},
      {450, true, 400, 3, 30},   // falling: P2 <= key < P1
      {400, true, 400, 3, 30},
      {500, false, -1, -2, -3},  // a falling record does not hold its own start
      {600, true, 600, 4, 40},   // flat
      {100, false, -1, -2, -3},  // the start of a rising record
      {9999, false, -1, -2, -3}, // beyond every record: kept, not valid
  };
  for (const auto& c : cases) {
    const clsPlotMarker::Ptr m = seat(c.key);
    EXPECT_EQ(m->Valid, c.valid) << c.key;
    EXPECT_EQ(m->PVal, c.pVal) << c.key;
    EXPECT_EQ(m->XVal, c.xVal) << c.key;
    EXPECT_EQ(m->YVal, c.yVal) << c.key;
    EXPECT_EQ(m->LineSeg->P2, c.key) << c.key;  // the key stays for the next call
  }
  // Without a segment a marker is left alone.
  clsPlotMarker::Ptr loose = p.AddMarker(1, 2, 3, 1);
  loose->LineSeg = nullptr;
  loose->Valid = true;
  p.FixupMarkers();
  EXPECT_TRUE(loose->Valid);
  EXPECT_EQ(loose->PVal, 1);
}

// With TextHeight 10, styles 1 to 4 give a 4 × 4 box with its hot spot at the centre, 2, 2. Styles
// 5 and 6 give 6 × 16, 16 being TextHeight + 6, with the hot spot at 3, 16. Styles 0 and 7 give no
// box. Every marker gets the trace colour, an Index counting from 1, and a zero-length segment at
// its point.
TEST(Plot, AddMarkerSizesAndSegments) {
  clsPlot p;
  p.Color = 0x123456;
  p.TextHeight = 10;
  const struct {
    int32_t style;
    float width, height, xSpot, ySpot;
  } cases[] = {{1, 4, 4, 2, 2}, {4, 4, 4, 2, 2}, {5, 6, 16, 3, 16}, {6, 6, 16, 3, 16}, {0, 0, 0, 0, 0}, {7, 0, 0, 0, 0}};
  int16_t n = 0;
  for (const auto& c : cases) {
    const clsPlotMarker::Ptr m = p.AddMarker(1e9, 0.5, -20, c.style);
    ++n;
    EXPECT_EQ(m->Index, n);
    EXPECT_EQ(m->Width, c.width) << c.style;
    EXPECT_EQ(m->Height, c.height) << c.style;
    EXPECT_EQ(m->XValueSpot, c.xSpot) << c.style;
    EXPECT_EQ(m->YValueSpot, c.ySpot) << c.style;
    EXPECT_EQ(m->Color, 0x123456);
    ASSERT_TRUE(m->LineSeg);
    EXPECT_EQ(m->LineSeg->P1, 1e9f);
    EXPECT_EQ(m->LineSeg->P2, 1e9f);
    EXPECT_EQ(m->LineSeg->X1, 0.5f);
    EXPECT_EQ(m->LineSeg->Y2, -20.0f);
  }
  EXPECT_EQ(p.Markers().Count(), 6);

  // A given line is copied (Width 0), so later changes do not reach the marker.
  clsLine given;
  given.P2 = 7;
  given.Width = 3;
  given.Label = "x";
  const clsPlotMarker::Ptr m = p.AddMarker(1, 2, 3, 1, &given, 0x00FF00, true);
  given.P2 = 8;
  EXPECT_EQ(m->LineSeg->P2, 7);
  EXPECT_EQ(m->LineSeg->Width, 0);
  EXPECT_EQ(m->LineSeg->Label, "x");
  EXPECT_EQ(m->Color, 0x00FF00);
  EXPECT_TRUE(m->Transparant);

  // A point its float segment cannot hold adds nothing.
  std::string source;
  EXPECT_EQ(ErrorOf([&] { p.AddMarker(1e300, 0, 0, 1); }, &source), RtErr::Overflow);
  EXPECT_EQ(source, "clsPlot.AddMarker");
  EXPECT_EQ(p.Markers().Count(), 7);
}

TEST(Plot, RemoveMarkerRenumbers) {
  clsPlot p;
  const clsPlotMarker::Ptr a = p.AddMarker(1, 0, 0, 1), b = p.AddMarker(2, 0, 0, 1), c = p.AddMarker(3, 0, 0, 1);
  // RemoveMarker takes a 1-based position and renumbers the markers after it, so c goes from 3 to
  // 2. Positions 0, 3 (now past the end) and −1 raise InvalidCall and remove nothing.
  p.RemoveMarker(2);
  ASSERT_EQ(p.Markers().Count(), 2);
  EXPECT_EQ(p.Markers().Item(1), a);
  EXPECT_EQ(p.Markers().Item(2), c);
  EXPECT_EQ(a->Index, 1);
  EXPECT_EQ(c->Index, 2);
  for (int16_t bad : {0, 3, -1}) {
    EXPECT_EQ(ErrorOf([&] { p.RemoveMarker(bad); }), RtErr::InvalidCall) << bad;
    EXPECT_EQ(p.Markers().Count(), 2);
  }
  p.ClearMarkers();
  EXPECT_EQ(p.Markers().Count(), 0);
  (void)b;
}

TEST(Plot, CopyFromTakesKeyMarkersAndFlagsOnly) {
  clsPlot src;
  src.Key = "S21 Memory 1";
  src.Visible = false;
  src.ShowPoints = true;
  src.Parametric = false;
  src.Color = 0xFF;
  src.Title = "Source";
  src.AddLine(0, 0, 1, 1);
  clsLine seg;
  seg.P2 = 5;
  seg.Width = 3;
  src.AddMarker(5, 6, 7, 2, &seg, 0x111111, true);

  clsPlot dst;
  dst.Title = "Mine";
  dst.Color = 0x22;
  dst.TextHeight = 12;
  dst.AddMarker(1, 1, 1, 1);
  // CopyFrom takes Key, Visible, ShowPoints, Parametric and the markers, replacing dst's own
  // markers; Title, Color and the records stay as they were in dst. The markers are new objects,
  // and their segments lose their width.
  dst.CopyFrom(src);
  EXPECT_EQ(dst.Key, "S21 Memory 1");
  EXPECT_FALSE(dst.Visible);
  EXPECT_TRUE(dst.ShowPoints);
  EXPECT_FALSE(dst.Parametric);
  EXPECT_EQ(dst.Title, "Mine");
  EXPECT_EQ(dst.Color, 0x22);
  EXPECT_EQ(dst.LineCount(), 0);
  ASSERT_EQ(dst.Markers().Count(), 1);
  const clsPlotMarker::Ptr m = dst.Markers().Item(1);
  EXPECT_NE(m, src.Markers().Item(1));
  EXPECT_EQ(m->PVal, 5);
  EXPECT_EQ(m->Style, 2);
  EXPECT_EQ(m->Color, 0x111111);
  EXPECT_TRUE(m->Transparant);
  EXPECT_EQ(m->LineSeg->P2, 5);
  EXPECT_EQ(m->LineSeg->Width, 0);

  // An empty key is not taken; a trace may copy itself.
  clsPlot noKey;
  // Even when the key is not taken, the marker list is still replaced, here by an empty one.
  dst.CopyFrom(noKey);
  EXPECT_EQ(dst.Key, "S21 Memory 1");
  EXPECT_EQ(dst.Markers().Count(), 0);
  src.CopyFrom(src);
  EXPECT_EQ(src.Markers().Count(), 1);
}

TEST(Plot, ValueTextsThroughTheAxes) {
  clsPlot p;
  // Without axes, values are formatted as plain numbers with no unit and scaled by 1, and
  // FormatVValue follows the comma separator, unlike the block writers.
  EXPECT_EQ(p.FormatHValue(2.5), "2.5");
  EXPECT_EQ(p.HDimension(), "");
  EXPECT_EQ(p.ScaleVValue(3), 3);
  {
    ScopedDecimalSeparator comma(",");
    EXPECT_EQ(p.FormatVValue(-0.125), "-0,125");
  }
  p.HAxis = std::make_shared<clsAxis>();
  p.HAxis->CurrentMax = 2e9;
  p.HAxis->SetDimension("Hz");
  p.HAxis->SetAutoUnit(true);
  p.VAxis = std::make_shared<clsAxis>();
  p.VAxis->CurrentMax = 1;
  EXPECT_EQ(p.FormatHValue(1.23456e9), "1.23");      // step 2 / 100
  EXPECT_EQ(p.FormatVValue(0.123456), "0.1235");     // step 1 / 10000
  // With auto unit on and a maximum of 2e9, the dimension reads GHz and ScaleHValue turns 3e9 into
  // 3.
  EXPECT_EQ(p.HDimension(), "GHz");
  EXPECT_DOUBLE_EQ(p.ScaleHValue(3e9), 3);
}

TEST(Marker, HitBoxes) {
  clsPlot p;
  p.TextHeight = 10;
  // Style 3 has a 4 × 4 box centred on the point, so ±2 hits and ±2.5 misses on either axis.
  const clsPlotMarker::Ptr small = p.AddMarker(0, 0, 0, 3);
  for (double x : {-2.0, 0.0, 2.0})
    for (double y : {-2.0, 1.0, 2.0}) EXPECT_TRUE(small->InMarker(x, y)) << x << ", " << y;
  for (auto [x, y] : {std::pair{2.5, 0.0}, {-2.5, 0.0}, {0.0, 2.5}, {0.0, -2.5}})
    EXPECT_FALSE(small->InMarker(x, y)) << x << ", " << y;

  const clsPlotMarker::Ptr tall = p.AddMarker(0, 0, 0, 5);  // 6 × 16, hot spot 3, 16
  // The box spans x −3 ... 3 and y −16 ... 0, edges included, so y 0.5 and y −16.5 miss.
  EXPECT_TRUE(tall->InMarker(-3, -16));
  EXPECT_TRUE(tall->InMarker(3, 0));
  EXPECT_TRUE(tall->InMarker(0, -8));
  EXPECT_FALSE(tall->InMarker(0, 0.5));  // below the point
  EXPECT_FALSE(tall->InMarker(3.5, -1));
  EXPECT_FALSE(tall->InMarker(0, -16.5));

  // Style 9 has no box, so only the point itself hits.
  const clsPlotMarker::Ptr point = p.AddMarker(0, 0, 0, 9);
  EXPECT_TRUE(point->InMarker(0, 0));
  EXPECT_FALSE(point->InMarker(0.001, 0));

  clsPlotMarker m;
  m.ReadoutLeft = 100;
  m.ReadoutLeft2 = 300;
  m.ReadoutTop = 50;
  m.ReadoutWidth = 80;
  m.ReadoutHeight = 40;
  // The readout box runs from ReadoutLeft, ReadoutTop across ReadoutWidth and ReadoutHeight, here
  // 100 ... 180 by 50 ... 90.
  EXPECT_TRUE(m.InReadout(100, 50));
  EXPECT_TRUE(m.InReadout(180, 90));  // right and bottom edges included
  EXPECT_FALSE(m.InReadout(180.01, 90));
  EXPECT_FALSE(m.InReadout(99.99, 60));
  EXPECT_FALSE(m.InReadout(250, 60));  // the second column does not widen the box
}

TEST(Marker, CopyFromIsNeverTransparent) {
  clsPlotMarker src;
  src.PVal = 1;
  src.XVal = 2;
  src.YVal = 3;
  src.Style = 4;
  src.Color = 5;
  src.Transparant = true;
  src.Valid = true;
  src.ReadoutLeft = 10;
  src.ReadoutLeft2 = 11;
  src.ReadoutTop = 12;
  src.ReadoutWidth = 13;
  src.ReadoutHeight = 14;
  src.ReadoutText = "A";
  src.Width = 99;
  src.Index = 7;
  src.LineSeg = std::make_shared<clsLine>();
  src.LineSeg->P2 = 42;
  src.LineSeg->Width = 2;

  clsPlotMarker dst;
  dst.Width = 4;
  dst.Index = 2;
  dst.ReadoutText = "mine";
  // CopyFrom takes the values, Style, Color, Valid and the readout box except ReadoutLeft2, which
  // becomes 0. It keeps dst's own ReadoutText, Width and Index, clears Transparant, and gives dst
  // its own copy of the segment, with width 0.
  dst.CopyFrom(src);
  EXPECT_EQ(dst.PVal, 1);
  EXPECT_EQ(dst.XVal, 2);
  EXPECT_EQ(dst.YVal, 3);
  EXPECT_EQ(dst.Style, 4);
  EXPECT_EQ(dst.Color, 5);
  EXPECT_FALSE(dst.Transparant);
  EXPECT_TRUE(dst.Valid);
  EXPECT_EQ(dst.ReadoutLeft, 10);
  EXPECT_EQ(dst.ReadoutLeft2, 0);
  EXPECT_EQ(dst.ReadoutTop, 12);
  EXPECT_EQ(dst.ReadoutWidth, 13);
  EXPECT_EQ(dst.ReadoutHeight, 14);
  EXPECT_EQ(dst.ReadoutText, "mine");
  EXPECT_EQ(dst.Width, 4);
  EXPECT_EQ(dst.Index, 2);
  ASSERT_TRUE(dst.LineSeg);
  EXPECT_NE(dst.LineSeg, src.LineSeg);
  EXPECT_EQ(dst.LineSeg->P2, 42);
  EXPECT_EQ(dst.LineSeg->Width, 0);

  src.LineSeg = nullptr;
  // When the source has no segment, the copy ends up without one too.
  dst.CopyFrom(src);
  EXPECT_FALSE(dst.LineSeg);
}

TEST(Line, CopyFromLeavesWidth) {
  clsLine a;
  a.X1 = 1;
  a.X2 = 2;
  a.Y1 = 3;
  a.Y2 = 4;
  a.P1 = 5;
  a.P2 = 6;
  a.Color = 7;
  a.Index = 8;
  a.Label = "L";
  a.Width = 3;
  clsLine b;
  // CopyFrom copies every field except Width: a fresh line keeps Width 0, and a line that already
  // has a width keeps it, here 5.
  b.CopyFrom(a);
  EXPECT_EQ(b.X1, 1);
  EXPECT_EQ(b.X2, 2);
  EXPECT_EQ(b.Y1, 3);
  EXPECT_EQ(b.Y2, 4);
  EXPECT_EQ(b.P1, 5);
  EXPECT_EQ(b.P2, 6);
  EXPECT_EQ(b.Color, 7);
  EXPECT_EQ(b.Index, 8);
  EXPECT_EQ(b.Label, "L");
  EXPECT_EQ(b.Width, 0);
  b.Width = 5;
  b.CopyFrom(a);
  EXPECT_EQ(b.Width, 5);
}

}  // namespace
