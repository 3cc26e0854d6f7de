// The "GraphDescriptor" and "Axis" blocks through real files: the writer's exact text, round
// trips, the keys' substring order, the Return Loss repair, damaged blocks that change nothing,
// and copies.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "foundation/modHelpers.h"
#include "graph/clsGraphDescriptor.h"
#include "platform/Error.h"
#include "tests/graph/GraphTestSupport.h"
#include "tests/support/ErrorOf.h"

namespace {

// A comma as the user's decimal separator and, where the system has one, a comma locale.
class CommaLocale {
 public:
  // Saves the user's separator and the current numeric locale name before changing either, so the
  // destructor can put both back. A null name makes setlocale only report the current locale. The
  // loop stops at the first locale the system accepts. If none is installed, only DecimalSeparator
  // becomes a comma.
  CommaLocale() : m_separator(DecimalSeparator), m_locale(std::setlocale(LC_NUMERIC, nullptr)) {
    DecimalSeparator = ",";
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"})
      if (std::setlocale(LC_NUMERIC, name)) break;
  }
  // Restores both in the destructor, so a failing expectation cannot leave the comma locale in
  // place for later tests.
  ~CommaLocale() {
    DecimalSeparator = m_separator;
    std::setlocale(LC_NUMERIC, m_locale.c_str());
  }

 private:
  std::string m_separator;
  std::string m_locale;
};

// Every persisted value of a descriptor, as one comparable text.
std::string Fields(const clsGraphDescriptor& d) {
  // Every axis field is joined with "|", apart from the last three flags, which run together.
  // Numbers pass through DblToStr, so two axes compare equal exactly when their printed values
  // match.
  auto axis = [](const clsAxis& a) {
    return a.Title() + "|" + a.Dimension() + "|" + DblToStr(a.Min) + "|" + DblToStr(a.Max) + "|" +
           DblToStr(a.MajorGrid) + "|" + DblToStr(a.MinorGrid) + "|" + DblToStr(a.GridOrigin) + "|" +
           std::to_string(a.FixWidth) + "|" + std::to_string(a.AutoDecimals()) + std::to_string(a.AutoUnit()) +
           std::to_string(a.Visible);
  };
  // The scalar fields come first, then the two axes behind " A1 " and " A2 ". A value that moves
  // from one axis to the other therefore still shows as a difference.
  return d.GraphTitle() + "|" + std::to_string(d.GraphDataType()) + "|" + std::to_string(d.GraphSignal()) + "|" +
         std::to_string(d.GraphType()) + "|" + std::to_string(d.GraphMode()) + "|" + std::to_string(d.GraphAxis()) +
         "|" + std::to_string(d.GraphRaw()) + "|" + std::to_string(d.GraphPhaseTransition()) + "|" +
         std::to_string(d.ZoomOrigin()) + "|" + DblToStr(d.ZoomValue()) + "|" + std::to_string(d.ZoomType()) +
         " A1 " + axis(*d.Axis1) + " A2 " + axis(*d.Axis2);
}

// A descriptor unlike any defaults: every field set by hand.
void FillOdd(clsGraphDescriptor& d) {
  // The double blank inside the title lets the round trip show that inner spacing is kept.
  d.SetGraphTitle("My  Gain Axis 2");
  d.SetGraphDataType(3);
  d.SetGraphSignal(37);
  d.SetGraphType(3);
  d.SetGraphMode(2);
  d.SetGraphRaw(true);
  d.SetGraphAxis(2);
  d.SetGraphPhaseTransition(1);
  d.SetZoomOrigin(-2);
  d.SetZoomValue(0.125);
  d.SetZoomType(2);
  d.Axis1->SetTitle("Gain lin");
  d.Axis1->SetDimension("V/V");
  // A very small and a very large magnitude carry exponent forms through the comma locale.
  d.Axis1->Min = -1.5e-9;
  d.Axis1->Max = 1e12;
  d.Axis1->MajorGrid = 7;
  d.Axis1->MinorGrid = 0.3;
  d.Axis1->GridOrigin = 0.1;
  // A negative width has to come back as written; the round trip looks for "FixWidth -12" in the
  // text.
  d.Axis1->FixWidth = -12;
  d.Axis1->SetAutoDecimals(false);
  d.Axis1->SetAutoUnit(true);
  d.Axis1->Visible = false;
  // Empty strings on the second axis have to survive a write and read as well.
  d.Axis2->SetTitle("");
  d.Axis2->SetDimension("");
  d.Axis2->Max = 3;
}

// These are the first lines SaveToFile writes after SetDefaults(2). The "1" on the opening line is
// the name passed to SaveToFile. Tests compare the written text's prefix against this, then check
// the axis blocks separately.
const std::string kReturnLossStart = Lines({
    "<GraphDescriptor 1",
    "GraphTitle Return Loss",
    "GraphDataType 2",
    "GraphSignal 11",
    "GraphType 1",
    "GraphMode 2",
    "GraphAxis 3",
    "GraphRaw 0",
    "GraphPhaseTransition 2",
    "ZoomOrigin 0",
    "ZoomValue 1",
    "ZoomType 1",
});

}  // namespace

// Even under a comma locale the writer uses the file format's own forms. True is written as -1 and
// false as 0, as in "AutoUnit 0" on the phase axis. Every line ends with CR LF.
TEST(GraphDescriptorBlock, ReturnLossDefaultsAreWrittenAsTheFileFormatHasThem) {
  CommaLocale comma;
  GraphBlockFiles files;
  clsGraphDescriptor d;
  d.SetDefaults(2);
  const std::string text = files.Write([&](clsFile& f) { d.SaveToFile(f, "1", 4); });
  EXPECT_EQ(text.substr(0, kReturnLossStart.size()), kReturnLossStart);
  EXPECT_EQ(text.substr(kReturnLossStart.size()), Lines({
                                                      "<Axis 1",
                                                      "Title RL",
                                                      "Dimension dB",
                                                      "Min -30",
                                                      "Max 0",
                                                      "MajorGrid 3",
                                                      "MinorGrid 6",
                                                      "GridOrigin 0",
                                                      "FixWidth 6",
                                                      "AutoDecimals -1",
                                                      "AutoUnit -1",
                                                      "Visible -1",
                                                      "!Axis",
                                                      "<Axis 2",
                                                      "Title Phase",
                                                      "Dimension Deg",
                                                      "Min -180",
                                                      "Max 180",
                                                      "MajorGrid 4",
                                                      "MinorGrid 12",
                                                      "GridOrigin 0",
                                                      "FixWidth 6",
                                                      "AutoDecimals -1",
                                                      "AutoUnit 0",
                                                      "Visible -1",
                                                      "!Axis",
                                                      "!GraphDescriptor",
                                                  }));
  // A fractional zoom and axis minimum show that the decimal point is still written as "." while
  // DecimalSeparator is ",". Each search includes the CR LF on both sides, so a longer line cannot
  // match.
  d.SetZoomValue(2.5);
  d.Axis1->Min = -0.25;
  const std::string zoomed = files.Write([&](clsFile& f) { d.SaveToFile(f, "1", 0); });
  EXPECT_NE(zoomed.find("\r\nZoomValue 2.5\r\n"), std::string::npos);
  EXPECT_NE(zoomed.find("\r\nMin -0.25\r\n"), std::string::npos);
}

TEST(GraphDescriptorBlock, ARoundTripRestoresEveryPersistedField) {
  CommaLocale comma;
  GraphBlockFiles files;
  clsGraphDescriptor d;
  FillOdd(d);
  const std::string text = files.Write([&](clsFile& f) { d.SaveToFile(f, "Chan", 0); });
  // SetGraphRaw(true) in FillOdd comes out in the file as -1.
  EXPECT_NE(text.find("\r\nGraphRaw -1\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\nFixWidth -12\r\n"), std::string::npos);
  clsGraphDescriptor back;
  // Keeps the first axis object so the test can show that reading replaces the axis objects
  // instead of filling the old ones.
  const clsAxis::Ptr oldAxis = back.Axis1;
  // GraphBlockFiles consumes the opening line before ReadFromFile runs, so the reader has no name
  // to give back and returns an empty string.
  EXPECT_EQ(files.Read(text, [&](clsFile& f) { return back.ReadFromFile(f); }), "");
  EXPECT_EQ(Fields(back), Fields(d));
  EXPECT_NE(back.Axis1, oldAxis);
  // With the opening line left to the reader, it gives the block's name.
  clsGraphDescriptor named;
  // Passing false leaves "<GraphDescriptor Chan" in the text, so ReadFromFile returns "Chan" and
  // still reads every field.
  EXPECT_EQ(files.Read(text, [&](clsFile& f) { return named.ReadFromFile(f); }, false), "Chan");
  EXPECT_EQ(Fields(named), Fields(d));
}

TEST(GraphDescriptorBlock, KeysAreFoundAnywhereInTheirFixedOrder) {
  GraphBlockFiles files;
  clsGraphDescriptor d;
  // A title holding "Axis " stays a title; "GraphAxis " is never an axis block.
  const std::string text = Lines({"<GraphDescriptor 1", "GraphTitle Axis 1 of it", "GraphAxis 2", "GraphRaw True",
                                  "GraphRaw 0", "ZoomValue 0.5", "UnknownKey 12", "<Mystery 1", "GraphSignal 99",
                                  "!Mystery", "GraphTitle", "GraphSignal 13", "!GraphDescriptor", "GraphSignal 14"});
  // The last value of a key wins: "GraphRaw True" is overridden by "GraphRaw 0". UnknownKey is
  // skipped, and the nested "<Mystery" block is skipped with its GraphSignal 99. A bare
  // "GraphTitle" without its blank is not taken as a title. Reading stops at "!GraphDescriptor",
  // so the trailing GraphSignal 14 is never seen.
  files.Read(text, [&](clsFile& f) { return d.ReadFromFile(f); });
  EXPECT_EQ(d.GraphTitle(), "Axis 1 of it");
  EXPECT_EQ(d.GraphAxis(), 2);
  EXPECT_FALSE(d.GraphRaw());
  // No CommaLocale is active here, so "0.5" is read with the ordinary point.
  EXPECT_EQ(d.ZoomValue(), 0.5);
  EXPECT_EQ(d.GraphSignal(), 13);
  // Reading GraphAxis 2 applies the axis choice: the first axis is hidden and the second is shown,
  // as AxisChoiceShowsItsAxes also checks.
  EXPECT_FALSE(d.Axis1->Visible);
  EXPECT_TRUE(d.Axis2->Visible);
  // A title line of only the key and its blank gives an empty title.
  files.Read(Lines({"GraphTitle ", "!GraphDescriptor"}), [&](clsFile& f) { return d.ReadFromFile(f); }, false);
  EXPECT_EQ(d.GraphTitle(), "");
}

TEST(GraphDescriptorBlock, BooleansAndIntegersInTheirAcceptedForms) {
  GraphBlockFiles files;
  struct Case {
    const char* word;
    bool value;
  };
  // Both GraphRaw and an axis's Visible accept -1, True and False, and also any number: 5 reads as
  // true and 0.0 as false.
  for (const Case c : {Case{"-1", true}, {"0", false}, {"True", true}, {"False", false}, {"5", true}, {"0.0", false}}) {
    clsGraphDescriptor d;
    files.Read(Lines({std::string("GraphRaw ") + c.word, "<Axis 1", std::string("Visible ") + c.word, "!Axis",
                      "!GraphDescriptor"}),
               [&](clsFile& f) { return d.ReadFromFile(f); }, false);
    EXPECT_EQ(d.GraphRaw(), c.value) << c.word;
    EXPECT_EQ(d.Axis1->Visible, c.value) << c.word;
  }
  clsGraphDescriptor d;
  // A fractional FixWidth is rounded, not rejected. 6.5 gives 6 and 7.5 gives 8, so both go to the
  // even neighbour.
  files.Read(Lines({"<Axis 1", "FixWidth 6.5", "!Axis", "<Axis 2", "FixWidth 7.5", "!Axis"}),
             [&](clsFile& f) { return d.ReadFromFile(f); }, false);
  EXPECT_EQ(d.Axis1->FixWidth, 6);  // halves to even
  EXPECT_EQ(d.Axis2->FixWidth, 8);
}

TEST(GraphDescriptorBlock, AxisBlocksOtherThanOneAndTwoAreSkippedAndMissingOnesStayNew) {
  GraphBlockFiles files;
  clsGraphDescriptor d;
  // View 9 leaves Axis1 as a Gain axis from -50 to 10. This makes it plain below that the axis
  // read back did not come from the view.
  d.SetDefaults(0, 9);
  // The "<GraphDescriptor x" opening is consumed by GraphBlockFiles. "<Axis 3" and its Min -99 are
  // skipped entirely. The "Unknown line" inside Axis 2 is ignored, and a key after the axis blocks
  // is still read.
  files.Read(Lines({"<GraphDescriptor x", "<Axis 3", "Title Three", "Min -99", "!Axis", "<Axis 2", "Title Two",
                    "Unknown line", "!Axis", "GraphTitle After", "!GraphDescriptor"}),
             [&](clsFile& f) { return d.ReadFromFile(f); });
  EXPECT_EQ(d.GraphTitle(), "After");
  EXPECT_EQ(d.Axis2->Title(), "Two");
  // Axis 1 as a new axis has it.
  EXPECT_EQ(d.Axis1->Title(), "");
  // A read starts from new axes, so an axis without a block has the new-axis defaults (Min 0,
  // grids 10 and 20) and not view 9's.
  EXPECT_EQ(d.Axis1->Min, 0);
  EXPECT_EQ(d.Axis1->MajorGrid, 10);
  EXPECT_EQ(d.Axis1->MinorGrid, 20);
  EXPECT_FALSE(d.Axis1->AutoUnit());
  EXPECT_TRUE(d.Axis1->AutoDecimals());
  // Fields no line sets keep their values.
  EXPECT_EQ(d.GraphSignal(), 9);
  // A mode of 3 is view 9's own default from SetDefaults, because no line in the file sets the
  // mode.
  EXPECT_EQ(d.GraphMode(), 3);
}

TEST(GraphDescriptorBlock, AReturnLossBlockGetsItsUnitAndPhaseAxisBack) {
  GraphBlockFiles files;
  clsGraphDescriptor d;
  // For view 11, the reader repairs what the file says: an empty first-axis unit becomes "dB", and
  // the axis choice becomes 3, which shows the phase axis. This happens even though the file says
  // GraphAxis 1 and "Visible 0".
  files.Read(Lines({"GraphSignal 11", "GraphAxis 1", "<Axis 1", "Dimension ", "!Axis", "<Axis 2", "Visible 0", "!Axis",
                    "!GraphDescriptor"}),
             [&](clsFile& f) { return d.ReadFromFile(f); }, false);
  EXPECT_EQ(d.Axis1->Dimension(), "dB");
  EXPECT_TRUE(d.Axis2->Visible);
  EXPECT_EQ(d.GraphAxis(), 3);
  // Another view keeps what it read.
  files.Read(Lines({"GraphSignal 12", "GraphAxis 1", "<Axis 2", "Visible 0", "!Axis", "!GraphDescriptor"}),
             [&](clsFile& f) { return d.ReadFromFile(f); }, false);
  // View 12 gets no repair. The new axis has an empty unit, and the hidden second axis and the
  // choice of 1 stay as read.
  EXPECT_EQ(d.Axis1->Dimension(), "");
  EXPECT_FALSE(d.Axis2->Visible);
  EXPECT_EQ(d.GraphAxis(), 1);
}

TEST(GraphDescriptorBlock, ABlockWithoutItsClosingLineEndsAtTheEndOfTheFile) {
  GraphBlockFiles files;
  clsGraphDescriptor d;
  // Neither "!Axis" nor "!GraphDescriptor" appears. The values read before the end of the file are
  // still kept.
  files.Read(Lines({"GraphTitle Cut", "<Axis 1", "Title Half"}), [&](clsFile& f) { return d.ReadFromFile(f); }, false);
  EXPECT_EQ(d.GraphTitle(), "Cut");
  EXPECT_EQ(d.Axis1->Title(), "Half");
}

TEST(GraphDescriptorBlock, AValueThatDoesNotConvertChangesNothing) {
  GraphBlockFiles files;
  // Each row pairs the line that is added (b[0]) with the text the error description must quote
  // (b[1]). The axis rows open an axis block first, so the key is read inside it. An empty value
  // fails for GraphDataType, although an empty GraphTitle is accepted.
  const char* bad[][2] = {
      {"GraphSignal x", "GraphSignal x"},
      {"GraphDataType ", "GraphDataType "},
      {"ZoomValue one", "ZoomValue one"},
      {"GraphRaw maybe", "GraphRaw maybe"},
      {"<Axis 1\r\nFixWidth 40000", "FixWidth 40000"},
      {"<Axis 2\r\nMin -", "Min -"},
  };
  for (const auto& b : bad) {
    SCOPED_TRACE(b[0]);
    clsGraphDescriptor d;
    FillOdd(d);
    const clsAxis::Ptr a1 = d.Axis1, a2 = d.Axis2;
    const std::string before = Fields(d);
    std::string description;
    // Lines ahead of the bad line would change the title, the signal and the first axis. The read
    // must still raise an error with a nonzero number that quotes the bad line, and the descriptor
    // must come out unchanged. That includes the axis objects, which stay the same ones.
    const int32_t number = ErrorOf(
        [&] {
          files.Read(Lines({"GraphTitle Changed", "GraphSignal 3", "<Axis 1", "Title Changed", "!Axis", b[0]}),
                     [&](clsFile& f) { return d.ReadFromFile(f); }, false);
        },
        nullptr, &description);
    EXPECT_NE(number, 0);
    EXPECT_NE(description.find(b[1]), std::string::npos) << description;
    EXPECT_EQ(Fields(d), before);
    EXPECT_EQ(d.Axis1, a1);
    EXPECT_EQ(d.Axis2, a2);
  }
}

TEST(GraphDescriptorCopy, CopyFromGivesEqualValuesOnAxesOfItsOwn) {
  clsGraphDescriptor src;
  FillOdd(src);
  clsGraphDescriptor dst;
  dst.SetDefaults(0, 11);
  // dst starts from view 11 with different axes, so every field that matches afterwards was
  // copied.
  dst.CopyFrom(src);
  EXPECT_EQ(Fields(dst), Fields(src));
  // The copy gets axis objects of its own, so changing dst's axis title leaves src's "Gain lin" as
  // it was.
  EXPECT_NE(dst.Axis1, src.Axis1);
  EXPECT_NE(dst.Axis2, src.Axis2);
  dst.Axis1->SetTitle("changed");
  EXPECT_EQ(src.Axis1->Title(), "Gain lin");
  // Copying a descriptor onto itself keeps its values, including the title changed just before.
  dst.CopyFrom(dst);
  EXPECT_EQ(dst.Axis1->Title(), "changed");
}
