// Calibration kits: keyed elements, the kit's name and label on its elements, resampling of the
// whole kit, copies and the "VNACalKit" block.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calibration/clsVNACalKit.h"
#include "tests/calibration/TaggedText.h"

namespace {

// A standard with only its name and type set.
clsVNACalElement::Ptr Element(const std::string& name, int32_t type) {
  auto e = std::make_shared<clsVNACalElement>();
  e->Name = name;
  e->ElementType = type;
  return e;
}

// Element keys in list order, 1-based.
std::vector<std::string> Keys(const clsVNACalKit& kit) {
  std::vector<std::string> k;
  for (int32_t i = 1; i <= kit.Elements().Count(); ++i) k.push_back(kit.Elements().KeyAt(i));
  return k;
}

// AddElement keys an element by its Name or a given key and writes that key into the element;
// lookup is by key or 1-based position.
TEST(CalKit, ElementsByKeyAndPosition) {
  clsVNACalKit kit;
  EXPECT_FALSE(kit.Element("Open"));
  clsVNACalElement::Ptr open = Element("F-Open", 1);
  open->Key = "old";
  // With no key given, the element's Key is replaced by its Name.
  kit.AddElement(open);
  EXPECT_EQ(open->Key, "F-Open");
  clsVNACalElement::Ptr short_ = Element("F-Short", 2);
  short_->Key = "old";
  kit.AddElement(short_, "Short");
  EXPECT_EQ(short_->Key, "Short");
  // Keys match without regard to case.
  EXPECT_EQ(kit.Element("f-open"), open);
  EXPECT_EQ(kit.Element("SHORT"), short_);
  EXPECT_EQ(kit.Element(2), short_);
  // Positions outside 1 to Count give nothing.
  EXPECT_FALSE(kit.Element(0));
  EXPECT_FALSE(kit.Element(3));
  // F-Short is the element's name, not its key, so there is no match.
  EXPECT_FALSE(kit.Element("F-Short"));
  // A key differing only in case counts as taken: error 457, and the element is not added.
  EXPECT_EQ(CaughtError([&] { kit.AddElement(Element("x", 2), "short"); }).Number, 457);
  EXPECT_EQ(kit.Elements().Count(), 2);
}

// SetName and SetLabel write into the elements already present; one added later keeps its own
// CalKitName and gets no label.
TEST(CalKit, NameAndLabelReachTheElementsThenInTheKit) {
  clsVNACalKit kit;
  for (const char* n : {"a", "b", "c"}) kit.AddElement(Element(n, 1));
  kit.SetName("Generic");
  kit.SetLabel("GEN");
  clsVNACalElement::Ptr late = Element("d", 2);
  late->CalKitName = "own";
  kit.AddElement(late);
  for (int32_t i = 1; i <= 3; ++i) {
    EXPECT_EQ(kit.Element(i)->CalKitName, "Generic");
    EXPECT_EQ(kit.Element(i)->CalKitLabel, "GEN");
  }
  EXPECT_EQ(late->CalKitName, "own");
  EXPECT_EQ(late->CalKitLabel, "");
}

// Interpolating a kit resamples each element under its key, drops any whose band does not cover
// the grid, and copies name, label and DualCalkit.
TEST(CalKit, InterpolationKeepsKeysAndLeavesOutWhatCannotServeTheGrid) {
  clsVNACalKit kit;
  kit.SetName("K");
  kit.SetLabel("KL");
  kit.DualCalkit = true;
  kit.AddElement(Element("F-Open", 1), "Open");
  kit.AddElement(Element("F-Short", 2), "Short");
  clsVNACalElement::Ptr narrow = Element("Narrow", 3);
  // This load ends at 100 MHz, below the 1 GHz stop, so it is left out.
  narrow->FMax = 1e8;
  kit.AddElement(narrow, "Narrow");
  kit.AddElement(Element("F-Load", 3), "Load");
  kit.AddElement(Element("FF-Thru", 4), "Through");
  const clsVNACalKit::Ptr r = kit.GetInterpolation(1e6, 1e9, 10);
  EXPECT_EQ(Keys(*r), (std::vector<std::string>{"Open", "Short", "Load", "Through"}));
  EXPECT_EQ(r->Name(), "K");
  EXPECT_EQ(r->Label(), "KL");
  EXPECT_TRUE(r->DualCalkit);
  // Ideal values at the last point: open 1, short -1, load 0, through 1.
  const double want[] = {1, -1, 0, 1};
  for (int32_t i = 1; i <= 4; ++i) {
    const clsVNACalElement::Ptr e = r->Element(i);
    EXPECT_EQ(e->ElementDefinition, 1);
    ASSERT_EQ(e->Data->Size(), 11);
    EXPECT_EQ(e->Data->Value(10).IVal, want[i - 1]);
    // Each result is a new element, and the kit's own stay model-defined.
    EXPECT_NE(e, kit.Element(e->Key));
  }
  EXPECT_EQ(kit.Element("Open")->ElementDefinition, 0);
}

// The copy owns new elements; CopyFrom(nullptr) empties the kit and clears its name and flag.
TEST(CalKit, CopiesAreDeep) {
  clsVNACalKit kit;
  kit.AddElement(Element("F-Open", 1), "Open");
  kit.SetName("N");
  kit.SetLabel("L");
  kit.DualCalkit = true;
  const clsVNACalKit::Ptr c = kit.GetCopy();
  EXPECT_EQ(c->Name(), "N");
  EXPECT_EQ(c->Label(), "L");
  EXPECT_TRUE(c->DualCalkit);
  EXPECT_EQ(Keys(*c), (std::vector<std::string>{"Open"}));
  EXPECT_NE(c->Element("Open"), kit.Element("Open"));
  c->Element("Open")->Term0 = 5;
  EXPECT_EQ(kit.Element("Open")->Term0, 0);
  c->CopyFrom(nullptr);
  EXPECT_EQ(c->Elements().Count(), 0);
  EXPECT_EQ(c->Name(), "");
  EXPECT_FALSE(c->DualCalkit);
}

class CalKitBlock : public ::testing::Test {
 protected:
  std::string Save(const clsVNACalKit& kit, const std::string& name) {
    // Option 5 is passed to every save.
    return file.Write([&](clsFile& f) { kit.SaveToFile(f, name, 5); });
  }
  std::string Read(const std::string& text, clsVNACalKit& kit, bool skipFirst = false) {
    return file.Read(text, [&](clsFile& f) { return kit.ReadFromFile(f); }, skipFirst);
  }
  TaggedText file;
};

// A kit writes Label, DualCalkit, then each element block in order, and reads back with the same
// keys.
TEST_F(CalKitBlock, SavedKitReadsBackInOrder) {
  clsVNACalKit kit;
  kit.AddElement(Element("M-Open", 1), "Open");
  kit.AddElement(Element("M-Short", 2));
  kit.AddElement(Element("MM-Thru", 4), "Through");
  kit.SetName("SMA Kit");
  kit.SetLabel("SMA");
  kit.DualCalkit = true;
  const std::string text = Save(kit, "SMA Kit");
  EXPECT_EQ(text.substr(0, text.find("FileVersion")),
            "<VNACalKit SMA Kit\r\nLabel SMA\r\nDualCalkit True\r\n<VNACalElement M-Open\r\n");
  // 28 characters: the last element's closing line and the kit's.
  EXPECT_EQ(text.substr(text.size() - 28), "!VNACalElement\r\n!VNACalKit\r\n");

  clsVNACalKit back;
  EXPECT_EQ(Read(text, back), "SMA Kit");
  EXPECT_EQ(back.Name(), "SMA Kit");
  EXPECT_EQ(back.Label(), "SMA");
  EXPECT_TRUE(back.DualCalkit);
  // M-Short was added without a key, so its name is its key.
  EXPECT_EQ(Keys(back), (std::vector<std::string>{"Open", "M-Short", "Through"}));
  EXPECT_EQ(back.Element("Through")->Name, "MM-Thru");
  EXPECT_EQ(back.Element("Through")->ElementType, 4);
  // Elements read inside the kit take its name.
  EXPECT_EQ(back.Element("Through")->CalKitName, "SMA Kit");
}

// Read past the opening line the kit has no name; elements without a Key line are keyed by their
// block name, and DualCalkit 0 reads as false.
TEST_F(CalKitBlock, ElementsWithoutKeyLinesTakeTheirBlockName) {
  clsVNACalKit kit;
  Read("<VNACalKit Old\r\nDualCalkit 0\r\n<VNACalElement F-Open\r\nElementType 1\r\n!VNACalElement\r\n"
       "<VNACalElement F-Short\r\nElementType 2\r\n!VNACalElement\r\n!VNACalKit\r\n",
       kit, true);
  EXPECT_EQ(kit.Name(), "");
  EXPECT_FALSE(kit.DualCalkit);
  EXPECT_EQ(Keys(kit), (std::vector<std::string>{"F-Open", "F-Short"}));
  EXPECT_EQ(kit.Element("F-Short")->Name, "F-Short");
  EXPECT_EQ(kit.Element("F-Short")->Key, "F-Short");
}

// Each bad text raises the listed error and leaves the kit's name and elements as they were.
TEST_F(CalKitBlock, FailedReadsLeaveTheKitAsItWas) {
  const struct {
    const char* name;
    std::string text;
    int32_t number;
    const char* message;
  } cases[] = {
      {"cut short after an element", "<VNACalKit K\r\n<VNACalElement A\r\n!VNACalElement\r\n", ObjectErrorBase,
       "Unexpected End of File"},
      {"cut inside an element", "<VNACalKit K\r\n<VNACalElement A\r\nElementType 1\r\n", ObjectErrorBase,
       "Unexpected End of File"},
      {"two elements under one key",
       "<VNACalKit K\r\n<VNACalElement A\r\n!VNACalElement\r\n<VNACalElement a\r\n!VNACalElement\r\n!VNACalKit\r\n",
       457, nullptr},
      {"a flag that is no Boolean", "<VNACalKit K\r\nDualCalkit maybe\r\n!VNACalKit\r\n", 13, nullptr},
      {"a later element version",
       "<VNACalKit K\r\n<VNACalElement A\r\nFileVersion 2.0\r\n!VNACalElement\r\n!VNACalKit\r\n", ObjectErrorBase,
       "This file version 2.0 requires a later software version."},
  };
  // Two element blocks A and a collide under one key (457), and DualCalkit maybe is not a Boolean
  // (13).
  for (const auto& c : cases) {
    clsVNACalKit kit;
    kit.AddElement(Element("kept", 1));
    kit.SetName("before");
    const Error err = CaughtError([&] { Read(c.text, kit); });
    EXPECT_EQ(err.Number, c.number) << c.name;
    if (c.message) {
      EXPECT_EQ(err.Description, c.message) << c.name;
    }
    EXPECT_EQ(kit.Name(), "before") << c.name;
    EXPECT_EQ(Keys(kit), (std::vector<std::string>{"kept"})) << c.name;
  }
}

}  // namespace
