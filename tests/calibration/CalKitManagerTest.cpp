// The kit manager: its defaults, the search for a standard by type, band, connector and gender,
// copies and the kit file's "VNACalKitManager" block.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "calibration/clsVNACalKitManager.h"
#include "foundation/clsFile.h"
#include "tests/calibration/TaggedText.h"
#include "tests/support/SourceTree.h"

namespace {

// Copies the manager's connector names in list order.
std::vector<std::string> Connectors(const clsVNACalKitManager& m) {
  std::vector<std::string> c;
  for (const std::string& s : m.Connectors()) c.push_back(s);
  return c;
}

// Kit keys in list order; the collection is indexed from 1.
std::vector<std::string> KitNames(const clsVNACalKitManager& m) {
  std::vector<std::string> k;
  for (int32_t i = 1; i <= m.CalKits().Count(); ++i) k.push_back(m.CalKits().KeyAt(i));
  return k;
}

// A standard with only its name, type and port 1 connector and gender set.
clsVNACalElement::Ptr Element(const std::string& name, int32_t type, const std::string& connector, int32_t gender) {
  auto e = std::make_shared<clsVNACalElement>();
  e->Name = name;
  e->ElementType = type;
  e->PortConnector1 = connector;
  e->PortGender1 = gender;
  return e;
}

// The name is set after the elements are added, so it reaches each of them as their CalKitName.
clsVNACalKit::Ptr Kit(const std::string& name, std::vector<clsVNACalElement::Ptr> elements) {
  auto k = std::make_shared<clsVNACalKit>();
  for (auto& e : elements) k->AddElement(e);
  k->SetName(name);
  return k;
}

// A manager holding only the given kits.
clsVNACalKitManager Manager(std::vector<clsVNACalKit::Ptr> kits) {
  clsVNACalKitManager m;
  m.CalKits().Clear();
  for (auto& k : kits) m.CalKits().Add(k, k->Name());
  return m;
}

// A new manager lists six connectors and one Generic kit of nine ideal standards with no band
// limits or delay.
TEST(CalKitManager, DefaultsAreSixConnectorsAndTheIdealGenericKit) {
  clsVNACalKitManager m;
  EXPECT_EQ(Connectors(m), (std::vector<std::string>{"Generic", "SMA", "UFL", "N", "3.5mm", "2.9mm"}));
  ASSERT_EQ(KitNames(m), (std::vector<std::string>{"Generic"}));
  // The lowercase lookup finds Generic, so kit names match without regard to case.
  const clsVNACalKit::Ptr kit = m.CalKit("generic");
  ASSERT_TRUE(kit);
  EXPECT_EQ(kit->Label(), "GEN");
  EXPECT_FALSE(kit->DualCalkit);
  const struct {
    const char* name;
    const char* label;
    int32_t type, g1, g2;
  } want[] = {{"F-Open", "F-O", 1, 0, 0},  {"F-Short", "F-S", 2, 0, 0}, {"F-Load", "F-L", 3, 0, 0},
              {"M-Open", "M-O", 1, 1, 0},  {"M-Short", "M-S", 2, 1, 0}, {"M-Load", "M-L", 3, 1, 0},
              {"FF-Thru", "FFT", 4, 0, 0}, {"MM-Thru", "MMT", 4, 1, 1}, {"FM-Thru", "FMT", 4, 0, 1}};
  ASSERT_EQ(kit->Elements().Count(), 9);
  // Elements are 1-based and come in the listed order; here F- names carry gender 0 and M- names
  // gender 1, and only the throughs set port 2.
  for (int32_t i = 1; i <= 9; ++i) {
    const auto& w = want[i - 1];
    const clsVNACalElement::Ptr e = kit->Element(i);
    EXPECT_EQ(kit->Elements().KeyAt(i), w.name);
    EXPECT_EQ(e->Name, w.name);
    EXPECT_EQ(e->Key, w.name);
    EXPECT_EQ(e->Label, w.label);
    EXPECT_EQ(e->ElementType, w.type) << w.name;
    EXPECT_EQ(e->PortGender1, w.g1) << w.name;
    EXPECT_EQ(e->PortGender2, w.g2) << w.name;
    EXPECT_EQ(e->PortConnector1, "Generic");
    EXPECT_EQ(e->PortConnector2, "Generic");
    EXPECT_EQ(e->CalKitName, "Generic");
    EXPECT_EQ(e->CalKitLabel, "GEN");
    EXPECT_EQ(e->ElementDefinition, 0);
    EXPECT_EQ(e->FMin, 0);
    EXPECT_EQ(e->FMax, 0);
    EXPECT_EQ(e->DelayPs, 0);
  }
  // No other kit is made by default.
  EXPECT_FALSE(m.CalKit("SMA"));
}

// The search takes the type, sweep start and stop, then connector and gender for port 1 and
// optionally port 2.
TEST(CalKitManager, FindsTheStandardByTypeConnectorAndGender) {
  clsVNACalKitManager m;
  const struct {
    int32_t type;
    const char* c1;
    int32_t g1;
    const char* c2;
    int32_t g2;
    const char* found;
  } cases[] = {
      {1, "Generic", 0, "", 0, "F-Open"},         {1, "Generic", 1, "", 0, "M-Open"},
      {2, "Generic", 1, "", 0, "M-Short"},        {3, "Generic", 0, "", 0, "F-Load"},
      {1, "SMA", 0, "", 0, ""},                   {1, "generic", 0, "", 0, ""},
      {1, "Generic", 2, "", 0, ""},               {4, "Generic", 0, "Generic", 0, "FF-Thru"},
      {4, "Generic", 0, "Generic", 1, "FM-Thru"}, {4, "Generic", 1, "Generic", 0, "FM-Thru"},
      {4, "Generic", 1, "Generic", 1, "MM-Thru"}, {4, "Generic", 0, "SMA", 0, ""},
      {0, "Generic", 0, "", 0, ""},               {5, "Generic", 0, "", 0, ""},
  };
  // Connector names match with case, unlike kit names: generic finds nothing, nor do gender 2, an
  // SMA port 2, or types 0 and 5; a through matches its genders in either order, so 0 then 1 and 1
  // then 0 both give FM-Thru.
  for (const auto& c : cases) {
    const clsVNACalElement::Ptr e = m.FindCalElement(c.type, 1e6, 6e9, c.c1, c.g1, c.c2, c.g2);
    EXPECT_EQ(e ? e->Name : "", c.found) << c.type << " " << c.c1 << " " << c.g1 << " " << c.c2 << " " << c.g2;
  }
  // The result is a copy.
  const clsVNACalElement::Ptr e = m.FindCalElement(1, 1e6, 6e9, "Generic", 0);
  // Changing the found standard leaves the kit's own at Term0 0, so the search returns a copy.
  e->Term0 = 12;
  EXPECT_NE(e, m.CalKit("Generic")->Element("F-Open"));
  EXPECT_EQ(m.CalKit("Generic")->Element("F-Open")->Term0, 0);
}

// After one search the six standards of both kits carry priorities falling by one from 2 for a1 to
// -3 for b3, though the match a2 is in the first kit.
TEST(CalKitManager, EveryVisitedElementGetsALowerPriority) {
  clsVNACalKitManager m = Manager({Kit("A", {Element("a1", 1, "N", 0), Element("a2", 2, "N", 0), Element("a3", 3, "N", 0)}),
                                   Kit("B", {Element("b1", 1, "N", 0), Element("b2", 2, "N", 0), Element("b3", 3, "N", 0)})});
  m.FindCalElement(2, 1e6, 2e6, "N", 0);
  std::vector<int16_t> p;
  for (const clsVNACalKit::Ptr& k : m.CalKits())
    for (const clsVNACalElement::Ptr& e : k->Elements()) p.push_back(e->Priority);
  EXPECT_EQ(p, (std::vector<int16_t>{2, 1, 0, -1, -2, -3}));
}

// When two kits hold an equal match the earlier kit's standard is returned, so kit order decides.
TEST(CalKitManager, TheFirstKitListedWins) {
  clsVNACalKitManager m = Manager({Kit("First", {Element("open 1", 1, "SMA", 0)}),
                                   Kit("Second", {Element("open 2", 1, "SMA", 0)})});
  EXPECT_EQ(m.FindCalElement(1, 1e6, 6e9, "SMA", 0)->Name, "open 1");
  // The kit editor moves the second kit up.
  clsVNACalKit::Ptr second = m.CalKit("Second");
  // Removing Second and adding it back at position 1 puts it first, and the search then returns
  // its standard.
  m.CalKits().Remove("Second");
  m.CalKits().Add(second, "Second", 1);
  EXPECT_EQ(m.FindCalElement(1, 1e6, 6e9, "SMA", 0)->Name, "open 2");
}

// A standard's FMin and FMax must enclose the sweep; a limit of 0 leaves that side open.
TEST(CalKitManager, TheStandardsBandMustCoverTheSweep) {
  const struct {
    double elementMin, elementMax, sweepMin, sweepMax;
    bool found;
  } cases[] = {
      {0, 3e9, 1e6, 6e9, false}, {0, 0, 1e6, 6e9, true},   {1e6, 0, 1e6, 6e9, true},
      {1e6, 0, 5e5, 6e9, false}, {1e6, 6e9, 1e6, 6e9, true}, {2e6, 3e9, 2.5e6, 2.9e9, true},
  };
  // For example 0 to 3 GHz fails a sweep to 6 GHz, 0 to 0 accepts it, and 1 MHz to 0 refuses a
  // start of 500 kHz.
  for (const auto& c : cases) {
    clsVNACalElement::Ptr e = Element("o", 1, "N", 1);
    e->FMin = c.elementMin;
    e->FMax = c.elementMax;
    clsVNACalKitManager m = Manager({Kit("K", {e})});
    EXPECT_EQ(m.FindCalElement(1, c.sweepMin, c.sweepMax, "N", 1) != nullptr, c.found)
        << c.elementMin << ".." << c.elementMax << " for " << c.sweepMin << ".." << c.sweepMax;
  }
}

// The copy gets its own connector list, kits and elements, so edits to it leave the original
// alone.
TEST(CalKitManager, CopiesAreDeep) {
  clsVNACalKitManager m;
  m.Name = "kits";
  m.Connectors().Add("BNC", "BNC");
  const clsVNACalKitManager::Ptr c = m.GetCopy();
  EXPECT_EQ(c->Name, "kits");
  EXPECT_EQ(Connectors(*c), Connectors(m));
  EXPECT_EQ(KitNames(*c), KitNames(m));
  EXPECT_NE(c->CalKit("Generic"), m.CalKit("Generic"));
  c->CalKit("Generic")->Element("F-Open")->Term0 = 3;
  c->Connectors().Remove("SMA");
  EXPECT_EQ(m.CalKit("Generic")->Element("F-Open")->Term0, 0);
  EXPECT_TRUE(m.Connectors().Exists("SMA"));
}

class CalKitFile : public ::testing::Test {
 protected:
  // Saves under the name CalKits1 with option 4; Read returns the block name the manager read.
  std::string Save(const clsVNACalKitManager& m) {
    return file.Write([&](clsFile& f) { m.SaveToFile(f, "CalKits1", 4); });
  }
  std::string Read(const std::string& text, clsVNACalKitManager& m) {
    return file.Read(text, [&](clsFile& f) { return m.ReadFromFile(f); });
  }
  TaggedText file;
};

// A manager writes its header and connectors, then each kit, and reads back with kits in order.
TEST_F(CalKitFile, SavedManagerReadsBack) {
  clsVNACalKitManager m = Manager({Kit("SMA Kit", {Element("F-Open", 1, "SMA", 0), Element("M-Load", 3, "SMA", 1)}),
                                   Kit("Generic", {Element("Thru", 4, "Generic", 2)})});
  m.Connectors().Remove("UFL");
  m.CalKit("SMA Kit")->SetLabel("SMA");
  const std::string text = Save(m);
  // The header holds FileVersion 1.1 and one Connector line each, then the first kit with its
  // Label and DualCalkit lines.
  EXPECT_EQ(text.substr(0, text.find("<VNACalElement")),
            "<VNACalKitManager CalKits1\r\nFileVersion 1.1\r\nConnector Generic\r\nConnector SMA\r\nConnector N\r\n"
            "Connector 3.5mm\r\nConnector 2.9mm\r\n<VNACalKit SMA Kit\r\nLabel SMA\r\nDualCalkit False\r\n");
  // The last 31 characters are the kit's and the manager's closing lines.
  EXPECT_EQ(text.substr(text.size() - 31), "!VNACalKit\r\n!VNACalKitManager\r\n");

  clsVNACalKitManager back;
  // The read returns CalKits1 but leaves Name as it was, so the block name is not stored.
  back.Name = "mine";
  EXPECT_EQ(Read(text, back), "CalKits1");
  EXPECT_EQ(back.Name, "mine");
  EXPECT_EQ(Connectors(back), (std::vector<std::string>{"Generic", "SMA", "N", "3.5mm", "2.9mm"}));
  EXPECT_EQ(KitNames(back), (std::vector<std::string>{"SMA Kit", "Generic"}));
  const clsVNACalElement::Ptr load = back.CalKit("SMA Kit")->Element("M-Load");
  ASSERT_TRUE(load);
  EXPECT_EQ(load->PortGender1, 1);
  // An element read inside a kit takes the kit's name and label.
  EXPECT_EQ(load->CalKitName, "SMA Kit");
  EXPECT_EQ(load->CalKitLabel, "SMA");
  // Thru was made with gender 2 on port 1, which the search matches, with port 2 as the helper
  // left it.
  EXPECT_EQ(back.FindCalElement(4, 1e6, 1e9, "Generic", 2, "Generic", 0)->Name, "Thru");
}

// Names and labels holding other keys' words (Connector, Label, Key) must come back unchanged.
TEST_F(CalKitFile, NamesHoldingOtherKeysReadBack) {
  clsVNACalKitManager m = Manager({Kit("SMA Connector Kit", {Element("Label Maker", 1, "Connector N", 0)})});
  m.CalKit("SMA Connector Kit")->SetLabel("Key Label");
  clsVNACalKitManager back;
  Read(Save(m), back);
  EXPECT_EQ(Connectors(back), Connectors(m));
  ASSERT_EQ(KitNames(back), (std::vector<std::string>{"SMA Connector Kit"}));
  const clsVNACalKit::Ptr kit = back.CalKit("SMA Connector Kit");
  EXPECT_EQ(kit->Label(), "Key Label");
  ASSERT_TRUE(kit->Element("Label Maker"));
  EXPECT_EQ(kit->Element("Label Maker")->PortConnector1, "Connector N");
}

// When the closing line is reached an empty connector list gets the six defaults and an empty kit
// list the Generic kit.
TEST_F(CalKitFile, TheClosingLineFillsEmptyListsWithTheDefaults) {
  clsVNACalKitManager m;
  // The empty Connector line adds nothing, so the connector list is empty when the block closes.
  Read("<VNACalKitManager CalKits1\r\nFileVersion 1.1\r\nConnector \r\n<VNACalKit Mine\r\nLabel M\r\n!VNACalKit\r\n"
       "!VNACalKitManager\r\n",
       m);
  EXPECT_EQ(Connectors(m), (std::vector<std::string>{"Generic", "SMA", "UFL", "N", "3.5mm", "2.9mm"}));
  EXPECT_EQ(KitNames(m), (std::vector<std::string>{"Mine"}));
  // A second read replaces both lists rather than adding: BNC only, and with no kit the default
  // Generic kit of nine elements.
  Read("<VNACalKitManager CalKits1\r\nConnector BNC\r\n!VNACalKitManager\r\n", m);
  EXPECT_EQ(Connectors(m), (std::vector<std::string>{"BNC"}));
  EXPECT_EQ(KitNames(m), (std::vector<std::string>{"Generic"}));
  EXPECT_EQ(m.CalKit("Generic")->Elements().Count(), 9);
}

// Text that ends between kits returns the name without error and without defaults, since the
// closing line never comes.
TEST_F(CalKitFile, AFileCutShortBetweenKitsEndsQuietlyWithoutDefaults) {
  clsVNACalKitManager m;
  EXPECT_EQ(Read("<VNACalKitManager CalKits1\r\nConnector SMA\r\n", m), "CalKits1");
  EXPECT_EQ(Connectors(m), (std::vector<std::string>{"SMA"}));
  EXPECT_EQ(m.CalKits().Count(), 0);
  // Even empty text clears both lists.
  Read("", m);
  EXPECT_EQ(m.Connectors().Count(), 0);
  EXPECT_EQ(m.CalKits().Count(), 0);
}

// Every bad text raises the listed error and leaves the new manager's default lists.
TEST_F(CalKitFile, FailedReadsLeaveTheManagerAsItWas) {
  const struct {
    const char* name;
    std::string text;
    int32_t number;
    const char* source;
    const char* message;
  } cases[] = {
      {"later version", "<VNACalKitManager K\r\nConnector BNC\r\nFileVersion 1.2\r\n!VNACalKitManager\r\n",
       ObjectErrorBase, "VNA CalKit", "This file version 1.2 requires a later software version."},
      {"cut inside a kit", "<VNACalKitManager K\r\nConnector BNC\r\n<VNACalKit A\r\nLabel A\r\n", ObjectErrorBase,
       "VNA Cal Kit", "Unexpected End of File"},
      {"cut inside an element", "<VNACalKitManager K\r\n<VNACalKit A\r\n<VNACalElement E\r\nZr 5\r\n",
       ObjectErrorBase, "VNA Cal Element", "Unexpected End of File"},
      {"a connector twice", "<VNACalKitManager K\r\nConnector SMA\r\nConnector sma\r\n!VNACalKitManager\r\n", 457,
       nullptr, nullptr},
      {"a kit twice",
       "<VNACalKitManager K\r\n<VNACalKit A\r\n!VNACalKit\r\n<VNACalKit a\r\n!VNACalKit\r\n!VNACalKitManager\r\n", 457,
       nullptr, nullptr},
  };
  // Connector and kit names collide without regard to case, so SMA and sma, and A and a, give
  // error 457; the version error names VNA CalKit while a cut kit names VNA Cal Kit.
  for (const auto& c : cases) {
    clsVNACalKitManager m;
    const Error err = CaughtError([&] { Read(c.text, m); });
    EXPECT_EQ(err.Number, c.number) << c.name;
    if (c.source) {
      EXPECT_EQ(err.Source, c.source) << c.name;
    }
    if (c.message) {
      EXPECT_EQ(err.Description, c.message) << c.name;
    }
    EXPECT_EQ(Connectors(m), (std::vector<std::string>{"Generic", "SMA", "UFL", "N", "3.5mm", "2.9mm"})) << c.name;
    EXPECT_EQ(KitNames(m), (std::vector<std::string>{"Generic"})) << c.name;
  }
}

}  // namespace

namespace {

// The kit file template a clean start copies reads back as the manager a new program starts with.
TEST(CalKitTemplate, ReadsBackAsTheDefaultManager) {
  // Reads the template kept in the source tree; the file must exist.
  clsFile f;
  f.SetFileName(SourceTree() + "/app/torvan/templates/Torvan Default.vcm");
  f.FOpen(GENERIC_READ, OPEN_EXISTING);
  clsVNACalKitManager fromTemplate;
  // Emptied first so everything compared afterwards comes from the file.
  fromTemplate.Connectors().Clear();
  fromTemplate.CalKits().Clear();
  fromTemplate.ReadFromFile(f);
  clsVNACalKitManager fresh;
  // The template must match what the constructor builds: same connectors, kits and element count.
  EXPECT_EQ(Connectors(fromTemplate), Connectors(fresh));
  EXPECT_EQ(KitNames(fromTemplate), KitNames(fresh));
  ASSERT_TRUE(fromTemplate.CalKit("Generic"));
  EXPECT_EQ(fromTemplate.CalKit("Generic")->Elements().Count(), fresh.CalKit("Generic")->Elements().Count());
}

}  // namespace
