// The "<Plot", "<Marker" and "<Line" blocks through real files: the writers' exact text in a comma
// locale, round trips, lines classified by their first word, and damaged blocks that change nothing.
#include <gtest/gtest.h>

#include "plot/clsPlot.h"
#include "tests/plot/PlotTestSupport.h"
#include "tests/support/ErrorOf.h"

namespace {

// Joins the lines, ending each one, the last included, with "\r\n", as the block writers do.
std::string Lines(std::initializer_list<const char*> lines) {
  std::string s;
  for (const char* l : lines) s.append(l).append("\r\n");
  return s;
}

// A trace with two markers, the first on a segment with a label and a width.
clsPlot SampleTrace() {
  // The first marker gets a segment with colour −1, a two-word label and a width. The second gets
  // no segment and no colour, so it is written with the trace's colour 0x00FF00, 65280.
  clsPlot p;
  p.Index = 3;
  p.Key = "S21 Memory 1";
  p.Visible = true;
  p.ShowPoints = true;
  p.Parametric = false;
  p.Color = 0x00FF00;
  clsLine seg;
  seg.X1 = 0.1f;
  seg.X2 = 2.5f;
  seg.Y1 = -3;
  seg.Y2 = 1e-5f;
  seg.P1 = 1e9f;
  seg.P2 = 1.5e9f;
  seg.Color = -1;
  seg.Index = 17;
  seg.Label = "gain max";
  clsPlotMarker::Ptr m = p.AddMarker(1.25e9, 0.1, -42.5, 5, &seg, 0x0000FF, true);
  m->LineSeg->Width = 2;
  p.AddMarker(3e9, 2, 0.333333333333333, 1);
  return p;
}

// Floats are written as their exact double value to 15 significant digits, so 0.1f becomes
// "0.100000001490116" and 1e-5f becomes "9.99999974737875E-06". The second marker's segment has
// zero length at its point, with YVal as a float, and has no Label or Width line.
const std::string kSampleText = Lines({
    "<Plot Chan1",
    "Index 3",
    "Key S21 Memory 1",
    "Visible True",
    "ShowPoints True",
    "Parametric False",
    "<Marker Chan1",
    "PVal 1250000000",
    "XVal 0.1",
    "YVal -42.5",
    "Style 5",
    "Color 255",
    "Transparant True",
    "<Line Chan1",
    "X1 0.100000001490116",
    "X2 2.5",
    "Y1 -3",
    "Y2 9.99999974737875E-06",
    "P1 1000000000",
    "P2 1500000000",
    "Index 17",
    "Color -1",
    "Label gain max",
    "Width 2",
    "!Line",
    "!Marker",
    "<Marker Chan1",
    "PVal 3000000000",
    "XVal 2",
    "YVal 0.333333333333333",
    "Style 1",
    "Color 65280",
    "Transparant False",
    "<Line Chan1",
    "X1 2",
    "X2 2",
    "Y1 0.333333343267441",
    "Y2 0.333333343267441",
    "P1 3000000000",
    "P2 3000000000",
    "Index 0",
    "Color 0",
    "!Line",
    "!Marker",
    "!Plot",
});

TEST(PlotBlocks, WriterTextInACommaLocale) {
  // Even with a comma as the decimal separator the writer puts a point, so the text still matches
  // kSampleText.
  ScopedDecimalSeparator comma(",");
  BlockFiles files;
  const clsPlot p = SampleTrace();
  EXPECT_EQ(files.Write([&](clsFile& f) { p.SaveToFile(f, "Chan1", 4); }), kSampleText);
}

TEST(PlotBlocks, RoundTripThroughARealFile) {
  ScopedDecimalSeparator comma(",");
  BlockFiles files;
  const clsPlot src = SampleTrace();
  const std::string text = files.Write([&](clsFile& f) { src.SaveToFile(f, "Chan1", 4); });

  // The reading trace starts from other values. Its colour 0x808080 must not reach the second
  // marker, which reads 65280 from the file, and its extra marker must be replaced.
  clsPlot back;
  back.Color = 0x808080;
  back.TextHeight = 10;
  back.Visible = false;
  back.AddMarker(1, 1, 1, 1);  // dropped by the read
  // ReadFromFile takes the whole "<Plot" block, nested blocks included, and returns the name that
  // followed "<Plot".
  EXPECT_EQ(files.Read(text, [&](clsFile& f) { return back.ReadFromFile(f); }), "Chan1");
  EXPECT_EQ(back.Index, 3);
  EXPECT_EQ(back.Key, "S21 Memory 1");
  EXPECT_TRUE(back.Visible);
  EXPECT_TRUE(back.ShowPoints);
  EXPECT_FALSE(back.Parametric);
  ASSERT_EQ(back.Markers().Count(), 2);

  const clsPlotMarker::Ptr m1 = back.Markers().Item(1), m2 = back.Markers().Item(2);
  EXPECT_EQ(m1->Index, 1);
  EXPECT_EQ(m2->Index, 2);
  EXPECT_EQ(m1->PVal, 1.25e9);
  EXPECT_EQ(m1->XVal, 0.1);
  EXPECT_EQ(m1->YVal, -42.5);
  EXPECT_EQ(m1->Style, 5);
  EXPECT_EQ(m1->Color, 0x0000FF);
  EXPECT_FALSE(m1->Transparant);     // a marker read from a file is never transparent
  EXPECT_EQ(m1->Height, 16);         // the reading trace's TextHeight + 6
  ASSERT_TRUE(m1->LineSeg);
  EXPECT_EQ(m1->LineSeg->X1, 0.1f);  // the float exactly
  EXPECT_EQ(m1->LineSeg->Y2, 1e-5f);
  EXPECT_EQ(m1->LineSeg->P2, 1.5e9f);
  EXPECT_EQ(m1->LineSeg->Color, -1);
  EXPECT_EQ(m1->LineSeg->Index, 17);
  EXPECT_EQ(m1->LineSeg->Label, "gain");  // the first word
  EXPECT_EQ(m1->LineSeg->Width, 0);       // AddMarker copies the segment without its width
  EXPECT_EQ(m2->YVal, 0.333333333333333);
  EXPECT_EQ(m2->Color, 0x00FF00);

  // Written again, it differs only where the read is meant to lose something.
  std::string expected = kSampleText;
  // The counts 16, 14 and 9 are the lengths of "Transparant True", "Label gain max" and "Width
  // 2\r\n".
  expected.replace(expected.find("Transparant True"), 16, "Transparant False");
  expected.replace(expected.find("Label gain max"), 14, "Label gain");
  expected.erase(expected.find("Width 2\r\n"), 9);
  EXPECT_EQ(files.Write([&](clsFile& f) { back.SaveToFile(f, "Chan1", 4); }), expected);
}

// These keys hold a field name, a block end, a block start, leading blanks, or nothing at all, and
// each must read back exactly, so everything after "Key " is the value. The block name "Index Plot
// Marker" comes back as its first word only.
TEST(PlotBlocks, KeysHoldingOtherKeyTextsReadBackExactly) {
  BlockFiles files;
  for (const char* key : {"Smith Plot 2", "S21 Index 1", "Marker 1 of Key", "Visible ShowPoints ", "!Plot", "",
                          "  two leading blanks", "<Marker x"}) {
    clsPlot src;
    src.Key = key;
    src.Index = 12;
    src.ShowPoints = true;
    src.AddMarker(5, 6, 7, 2);
    const std::string text = files.Write([&](clsFile& f) { src.SaveToFile(f, "Index Plot Marker", 0); });
    clsPlot back;
    back.Key = "before";
    EXPECT_EQ(files.Read(text, [&](clsFile& f) { return back.ReadFromFile(f); }), "Index") << key;
    EXPECT_EQ(back.Key, key);
    EXPECT_EQ(back.Index, 12) << key;
    EXPECT_TRUE(back.ShowPoints) << key;
    EXPECT_EQ(back.Markers().Count(), 1) << key;
  }
}

// Parametric is the one field that changes without a line for it: when absent, it comes back true.
// The markers are dropped even though the text holds none.
TEST(PlotBlocks, MissingLinesKeepTheirFieldsButParametricBecomesTrue) {
  BlockFiles files;
  clsPlot p;
  p.Index = 4;
  p.Key = "Old";
  p.Visible = false;
  p.ShowPoints = true;
  p.Parametric = false;
  p.AddMarker(1, 1, 1, 1);
  // The caller has read the opening line: no name comes back.
  EXPECT_EQ(files.Read(Lines({"Key New", "!Plot"}), [&](clsFile& f) { return p.ReadFromFile(f); }), "");
  EXPECT_EQ(p.Index, 4);
  EXPECT_EQ(p.Key, "New");
  EXPECT_FALSE(p.Visible);
  EXPECT_TRUE(p.ShowPoints);
  EXPECT_TRUE(p.Parametric);
  EXPECT_EQ(p.Markers().Count(), 0);
}

// A nested block of unknown type is skipped whole, so its "Index 99" and "Key Inner" are not
// taken. Lines starting with "Title", "Plot" or "Marker" are skipped like any other unknown word.
TEST(PlotBlocks, UnknownLinesAndNestedBlocksAreSkipped) {
  BlockFiles files;
  clsPlot p;
  const std::string text = Lines({"<Plot A", "Title Not Read", "<Descriptor x", "Index 99", "Key Inner", "!Descriptor",
                                  "Index 2", "Plot 7", "Marker 5", "!Plot"});
  EXPECT_EQ(files.Read(text, [&](clsFile& f) { return p.ReadFromFile(f); }), "A");
  EXPECT_EQ(p.Index, 2);
  EXPECT_EQ(p.Key, "");
  EXPECT_EQ(p.Markers().Count(), 0);
}

TEST(PlotBlocks, ReadsStopAtTheirOwnEnd) {
  BlockFiles files;
  clsPlot p;
  clsPlot after;
  // What follows "!Plot" belongs to the caller.
  files.Read(Lines({"Index 1", "!Plot", "Index 2"}), [&](clsFile& f) {
    p.ReadFromFile(f);
    return f.ReadLine();
  });
  EXPECT_EQ(p.Index, 1);
  // The last line may lack its line end.
  files.Read("Index 5\r\n!Plot", [&](clsFile& f) { return after.ReadFromFile(f); });
  EXPECT_EQ(after.Index, 5);
}

// One broken text together with the error number, source and description it must raise.
struct Damaged {
  const char* what;
  std::string text;
  int32_t number;
  const char* source;
  const char* description;
};

TEST(PlotBlocks, DamagedPlotBlocksRaiseAndChangeNothing) {
  const int32_t eof = ObjectErrorBase;
  // The source names the innermost reader that was running, except when the end falls inside an
  // unknown block, which the plot's reader skips itself. A marker value beyond a float is reported
  // by the plot's reader as "Overflow in marker 1". "Visible  True", with two blanks, is a type
  // mismatch.
  const Damaged cases[] = {
      {"index no number", Lines({"Index abc", "!Plot"}), RtErr::TypeMismatch, "clsPlot.ReadFromFile",
       "Type mismatch in line \"Index abc\""},
      {"index out of range", Lines({"Index 40000", "!Plot"}), RtErr::Overflow, "clsPlot.ReadFromFile",
       "Overflow in line \"Index 40000\""},
      {"index without value", Lines({"Index", "!Plot"}), RtErr::TypeMismatch, "clsPlot.ReadFromFile",
       "Type mismatch in line \"Index\""},
      {"two blanks", Lines({"Visible  True", "!Plot"}), RtErr::TypeMismatch, "clsPlot.ReadFromFile",
       "Type mismatch in line \"Visible  True\""},
      {"no Boolean", Lines({"ShowPoints maybe", "!Plot"}), RtErr::TypeMismatch, "clsPlot.ReadFromFile",
       "Type mismatch in line \"ShowPoints maybe\""},
      {"cut off", Lines({"<Plot A", "Index 9", "Key Cut"}), eof, "clsPlot.ReadFromFile", "Unexpected End of File"},
      {"empty file", "", eof, "clsPlot.ReadFromFile", "Unexpected End of File"},
      {"cut off in a marker", Lines({"Index 9", "<Marker A", "PVal 5"}), eof, "clsPlotMarker.ReadFromFile",
       "Unexpected End of File"},
      {"cut off in a segment", Lines({"Index 9", "<Marker A", "<Line A", "X1 1"}), eof, "clsLine.ReadFromFile",
       "Unexpected End of File"},
      {"cut off in an unknown block", Lines({"Index 9", "<Other A", "Index 8"}), eof, "clsPlot.ReadFromFile",
       "Unexpected End of File"},
      {"marker value", Lines({"Index 9", "<Marker A", "PVal 1.5x", "!Marker", "!Plot"}), RtErr::TypeMismatch,
       "clsPlotMarker.ReadFromFile", "Type mismatch in line \"PVal 1.5x\""},
      {"marker Boolean", Lines({"<Marker A", "Transparant 2x", "!Marker", "!Plot"}), RtErr::TypeMismatch,
       "clsPlotMarker.ReadFromFile", "Type mismatch in line \"Transparant 2x\""},
      {"segment beyond a float", Lines({"<Marker A", "<Line A", "X2 1E+300", "!Line", "!Marker", "!Plot"}),
       RtErr::Overflow, "clsLine.ReadFromFile", "Overflow in line \"X2 1E+300\""},
      {"marker beyond a float", Lines({"<Marker A", "XVal 1E+300", "!Marker", "!Plot"}), RtErr::Overflow,
       "clsPlot.ReadFromFile", "Overflow in marker 1"},
      {"segment colour", Lines({"<Marker A", "<Line A", "Color 99999999999", "!Line", "!Marker", "!Plot"}),
       RtErr::Overflow, "clsLine.ReadFromFile", "Overflow in line \"Color 99999999999\""},
  };
  BlockFiles files;
  // Every case starts from the same trace and must leave it as it was, down to the same marker
  // object, so a damaged read applies nothing.
  for (const Damaged& c : cases) {
    clsPlot p;
    p.Index = 1;
    p.Key = "Kept";
    p.Visible = false;
    p.Parametric = false;
    const clsPlotMarker::Ptr kept = p.AddMarker(1, 2, 3, 1);
    std::string source, description;
    // ErrorOf runs the call, returns the raised error number, and fills in source and description.
    EXPECT_EQ(ErrorOf([&] { files.Read(c.text, [&](clsFile& f) { return p.ReadFromFile(f); }); }, &source,
                      &description),
              c.number)
        << c.what;
    EXPECT_EQ(source, c.source) << c.what;
    EXPECT_EQ(description, c.description) << c.what;
    EXPECT_EQ(p.Index, 1) << c.what;
    EXPECT_EQ(p.Key, "Kept") << c.what;
    EXPECT_FALSE(p.Visible) << c.what;
    EXPECT_FALSE(p.Parametric) << c.what;
    ASSERT_EQ(p.Markers().Count(), 1) << c.what;
    EXPECT_EQ(p.Markers().Item(1), kept) << c.what;
  }
}

// Fields without a line keep their values, and "Transparant True" still leaves the flag false.
// Valid is not touched, and with no "<Line" block the marker gets no segment.
TEST(MarkerBlocks, ReadKeepsMissingFieldsAndIsNeverTransparent) {
  BlockFiles files;
  clsPlotMarker m;
  m.PVal = 1;
  m.Style = 3;
  m.Transparant = true;
  m.Valid = true;
  const std::string text = Lines({"<Marker M1", "XVal 2.5", "YVal -1E-05", "Color -1", "Transparant True", "!Marker"});
  EXPECT_EQ(files.Read(text, [&](clsFile& f) { return m.ReadFromFile(f); }), "M1");
  EXPECT_EQ(m.PVal, 1);
  EXPECT_EQ(m.XVal, 2.5);
  EXPECT_EQ(m.YVal, -1e-5);
  EXPECT_EQ(m.Style, 3);
  EXPECT_EQ(m.Color, -1);
  EXPECT_FALSE(m.Transparant);
  EXPECT_TRUE(m.Valid);
  EXPECT_FALSE(m.LineSeg);  // no "<Line" block

  // Added to a trace, it sits on a zero-length segment at its point.
  clsPlot p;
  p.Color = 0x44;
  // Given no segment and colour −1, AddMarker builds a zero-length segment at the marker's point
  // (X1 2.5, P2 1) and gives the marker the trace's colour 0x44.
  const clsPlotMarker::Ptr added = p.AddMarker(m.PVal, m.XVal, m.YVal, m.Style, m.LineSeg.get(), m.Color);
  ASSERT_TRUE(added->LineSeg);
  EXPECT_EQ(added->LineSeg->X1, 2.5f);
  EXPECT_EQ(added->LineSeg->P2, 1.0f);
  EXPECT_EQ(added->Color, 0x44);

  // A damaged block leaves the marker as it was.
  clsPlotMarker before = m;
  // The block sets PVal and a segment before its bad "Style x" line, and neither of them is kept.
  EXPECT_EQ(ErrorOf([&] {
              files.Read(Lines({"PVal 7", "<Line L", "P2 9", "!Line", "Style x", "!Marker"}),
                         [&](clsFile& f) { return m.ReadFromFile(f); });
            }),
            RtErr::TypeMismatch);
  EXPECT_EQ(m.PVal, before.PVal);
  EXPECT_FALSE(m.LineSeg);
}

// A Width line is written only for a nonzero width. Width 2 appears, but CopyFrom brings the width
// to 0, so the copy's block has none.
TEST(MarkerBlocks, SegmentWidthIsWrittenButNotCopied) {
  BlockFiles files;
  clsPlotMarker m;
  m.LineSeg = std::make_shared<clsLine>();
  m.LineSeg->Width = 2;
  const std::string text = files.Write([&](clsFile& f) { m.SaveToFile(f, "W", 0); });
  EXPECT_NE(text.find("\r\nWidth 2\r\n!Line\r\n"), std::string::npos);
  clsPlotMarker copy;
  copy.CopyFrom(m);
  EXPECT_EQ(files.Write([&](clsFile& f) { copy.SaveToFile(f, "W", 0); }).find("Width"), std::string::npos);
}

// With Width 0 and no label the writer leaves out the "Width" and "Label" lines. It still writes
// all six coordinates, Index and Color even when they are zero, and −2.5e9 as a whole number.
TEST(LineBlocks, WriterAndReader) {
  BlockFiles files;
  clsLine l;
  l.X1 = 0.1f;
  l.P2 = -2.5e9f;
  l.Color = -16777216;
  l.Index = 5;
  EXPECT_EQ(files.Write([&](clsFile& f) { l.SaveToFile(f, "Seg", 0); }),
            Lines({"<Line Seg", "X1 0.100000001490116", "X2 0", "Y1 0", "Y2 0", "P1 0", "P2 -2500000000", "Index 5",
                   "Color -16777216", "!Line"}));

  clsLine back;
  back.Y1 = 77;
  back.Width = 4;
  back.Label = "kept?";
  const std::string text = Lines({"<Line Seg", "X1 0.100000001490116", "P2 -2500000000", "Index 5", "Color -16777216",
                                  "Label gain max", "!Line"});
  // The reader keeps the fields whose lines are missing and takes only the first word of the
  // label, "gain".
  EXPECT_EQ(files.Read(text, [&](clsFile& f) { return back.ReadFromFile(f); }), "Seg");
  EXPECT_EQ(back.X1, 0.1f);
  EXPECT_EQ(back.P2, -2.5e9f);
  EXPECT_EQ(back.Y1, 77);      // missing line
  EXPECT_EQ(back.Width, 4);    // missing line
  EXPECT_EQ(back.Color, -16777216);
  EXPECT_EQ(back.Label, "gain");

  // A copy into a new object has Width 0, so its block has no "Width" line.
  l.Width = 3;
  EXPECT_NE(files.Write([&](clsFile& f) { l.SaveToFile(f, "S", 0); }).find("Width 3"), std::string::npos);
  clsLine copy;
  copy.CopyFrom(l);
  EXPECT_EQ(files.Write([&](clsFile& f) { copy.SaveToFile(f, "S", 0); }).find("Width"), std::string::npos);
}

}  // namespace
