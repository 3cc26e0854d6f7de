// The port connector dialog's decisions: which ports and standards the calibration sets use, the
// connector lists and their selection, the labels of the elements found, and Ok and Cancel.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "caltools/PortConnectorChoice.h"
#include "foundation/AppHooks.h"
#include "tests/support/FakeHooks.h"

namespace MT = VNAMeasType;

namespace {

struct CalSetShape {
  int32_t type;
  int16_t measure, generator;
};

// A measurement whose master set-up holds exactly the given calibration sets, in order.
clsVNAMeasurement::Ptr Measurement(const std::vector<CalSetShape>& sets) {
  auto m = std::make_shared<clsVNAMeasurement>();
  clsVNADataSet& ds = *m->MeasureSetup()->DataSet();
  ds.CalSets().Clear();
  int n = 0;
  for (const CalSetShape& s : sets) {
    clsVNACalSet::Ptr cs = ds.AddCalSet("Set" + std::to_string(++n));
    cs->MeasurementType = s.type;
    cs->MeasurePort = s.measure;
    cs->GeneratorPort = s.generator;
  }
  return m;
}

// Flags written as the table reads: "U" port used, then O, S, L, T for each standard used.
std::string Flags(const PortUsage& u) {
  std::string r = u.Port ? "U" : "";
  const char letters[] = "OSLT";
  for (int s = 0; s < PortStandard::Count; ++s)
    if (u.Standard[static_cast<size_t>(s)]) r += letters[s];
  return r;
}

// "kit/element" of one standard of a port, "-" when its labels are hidden.
std::string Shown(const PortConnectorChoice& c, int port, int standard) {
  const PortConnectorPort& p = c.Ports[static_cast<size_t>(port)];
  if (!p.Visible[static_cast<size_t>(standard)]) return "-";
  return p.KitLabel[static_cast<size_t>(standard)] + "/" + p.ElementLabel[static_cast<size_t>(standard)];
}

constexpr int32_t kOSL = MT::Open | MT::Short | MT::Load;

}  // namespace

TEST(PortConnectorUsage, FlagsOverCalibrationSetCombinations) {
  struct Case {
    const char* name;
    std::vector<CalSetShape> sets;
    std::array<const char*, 3> expected;
  };
  const Case cases[] = {
      {"reflection at port 1", {{MT::Reflection | kOSL, 1, 1}}, {"UOSL", "", ""}},
      {"open, short, load count only on the measure port", {{kOSL, 3, 1}}, {"U", "", "UOSL"}},
      {"through on the measure port and the generator port",
       {{MT::Transmission | MT::Through, 2, 1}},
       {"UT", "UT", ""}},
      {"generator port 0 sets nothing", {{MT::Through | MT::Open, 2, 0}}, {"", "UOT", ""}},
      {"a level set without standards", {{MT::Signal, 1, 0}}, {"U", "", ""}},
      {"port numbers outside 1..3", {{kOSL | MT::Through, 0, 4}}, {"", "", ""}},
      {"two-port with both reflections",
       {{kOSL, 1, 1}, {kOSL, 2, 2}, {MT::Through, 2, 1}, {MT::Through, 1, 2}},
       {"UOSLT", "UOSLT", ""}},
      {"flags of several sets add up", {{MT::Open, 1, 1}, {MT::Load, 1, 1}, {MT::Short, 3, 3}}, {"UOL", "", "US"}},
  };
  for (const Case& c : cases) {
    const clsVNAMeasurement::Ptr m = Measurement(c.sets);
    const auto u = PortConnectorChoice::UsageFlags(m->MeasureSetup()->CalSets());
    for (int p = 0; p < 3; ++p)
      EXPECT_EQ(Flags(u[static_cast<size_t>(p)]), c.expected[static_cast<size_t>(p)]) << c.name << ", port " << p + 1;
  }
}

class PortConnectorTest : public ::testing::Test {
 protected:
  // Port 1 reflection, the transmission into port 2 driven from port 1; port 3 unused.
  PortConnectorTest() : m(Measurement({{MT::Reflection | kOSL, 1, 1}, {MT::Transmission | MT::Through, 2, 1}})) {
    port(1).SetPortConnector("Generic");
    port(1).SetPortGender(0);
    port(2).SetPortConnector("Generic");
    port(2).SetPortGender(1);
  }
  clsVNAMeasureSetupPort& port(int p) {
    const clsVNAMeasureSetup& s = *m->MeasureSetup();
    return *(p == 1 ? s.MeasureP1() : p == 2 ? s.MeasureP2() : s.MeasureP3());
  }
  FakeHooks hooks;
  clsVNAMeasurement::Ptr m;
  clsVNACalKitManager::Ptr mgr = std::make_shared<clsVNACalKitManager>();
  PortConnectorChoice c;
};

TEST_F(PortConnectorTest, MissingArgumentsGiveFalseAndKeepNothing) {
  EXPECT_FALSE(c.Begin(nullptr, mgr));
  EXPECT_FALSE(c.Begin(m, nullptr));
  EXPECT_FALSE(c.Measurement());
  EXPECT_FALSE(c.CalKitManager());
  EXPECT_TRUE(c.Ports[0].Connectors.empty());
  EXPECT_TRUE(hooks.boxes.empty());
}

TEST_F(PortConnectorTest, OpeningShowsListsSelectionsAndTheElementsFound) {
  c.Accepted = true;
  ASSERT_TRUE(c.Begin(m, mgr));
  EXPECT_FALSE(c.Accepted);
  EXPECT_FALSE(c.Updating());
  const std::vector<std::string> connectors{"Generic", "SMA", "UFL", "N", "3.5mm", "2.9mm"};
  for (const PortConnectorPort& p : c.Ports) {
    EXPECT_EQ(p.Connectors, connectors);
    EXPECT_EQ(p.ConnectorIndex, 0);
  }
  EXPECT_EQ(c.Ports[0].GenderIndex, 0);
  EXPECT_EQ(c.Ports[1].GenderIndex, 1);
  EXPECT_TRUE(c.Ports[0].Enabled);
  EXPECT_TRUE(c.Ports[1].Enabled);
  EXPECT_FALSE(c.Ports[2].Enabled);
  // A female port takes the male standards; the through shows at both of its ports.
  EXPECT_EQ(Shown(c, 0, PortStandard::Open), "Generic/M-Open");
  EXPECT_EQ(Shown(c, 0, PortStandard::Short), "Generic/M-Short");
  EXPECT_EQ(Shown(c, 0, PortStandard::Load), "Generic/M-Load");
  EXPECT_EQ(Shown(c, 0, PortStandard::Through), "Generic/FM-Thru");
  EXPECT_EQ(Shown(c, 1, PortStandard::Open), "-");
  EXPECT_EQ(Shown(c, 1, PortStandard::Through), "Generic/FM-Thru");
  for (int s = 0; s < PortStandard::Count; ++s) EXPECT_EQ(Shown(c, 2, s), "-");
  // Everything found: Ok closes without a question.
  EXPECT_TRUE(c.OkClick());
  EXPECT_TRUE(c.Accepted);
  EXPECT_TRUE(hooks.boxes.empty());
  EXPECT_TRUE(c.End());
  EXPECT_FALSE(c.Measurement());
}

TEST_F(PortConnectorTest, AListClickStoresEveryPortAndSearchesAgain) {
  ASSERT_TRUE(c.Begin(m, mgr));
  // SMA male on port 1: the Generic kit has no SMA standard.
  c.Ports[0].ConnectorIndex = 1;
  c.Ports[0].GenderIndex = 1;
  c.Ports[2].GenderIndex = 2;
  EXPECT_TRUE(c.ListClick());
  EXPECT_EQ(port(1).PortConnector(), "SMA");
  EXPECT_EQ(port(1).PortGender(), 1);
  EXPECT_EQ(port(3).PortGender(), 2);
  EXPECT_EQ(Shown(c, 0, PortStandard::Open), "Not Found/");
  EXPECT_EQ(Shown(c, 0, PortStandard::Load), "Not Found/");
  EXPECT_EQ(Shown(c, 0, PortStandard::Through), "Not Found/");
  EXPECT_EQ(Shown(c, 1, PortStandard::Through), "Not Found/");
  EXPECT_FALSE(m->MeasureSetup()->CalSet("Set1")->CalKit());
  // Ok asks; No keeps the dialog open, Yes accepts the missing elements.
  hooks.answers = {MsgBox::ResultNo};
  EXPECT_FALSE(c.OkClick());
  EXPECT_FALSE(c.Accepted);
  ASSERT_EQ(hooks.boxes.size(), 1u);
  EXPECT_EQ(hooks.boxes[0].prompt, "Not all calibration elements are found. Exit anyway?");
  EXPECT_EQ(hooks.boxes[0].buttons, MsgBox::YesNo | MsgBox::Information);
  hooks.answers = {MsgBox::ResultYes};
  EXPECT_TRUE(c.OkClick());
  EXPECT_TRUE(c.Accepted);
}

TEST_F(PortConnectorTest, CancelKeepsWhatTheClicksStored) {
  ASSERT_TRUE(c.Begin(m, mgr));
  c.Ports[1].ConnectorIndex = 3;
  ASSERT_TRUE(c.ListClick());
  EXPECT_FALSE(c.End());
  EXPECT_EQ(port(2).PortConnector(), "N");
}

TEST_F(PortConnectorTest, AConnectorNotInTheListShowsNoneAndStoresEmpty) {
  port(1).SetPortConnector("Weird");
  // The selection is exact, letter case included.
  port(2).SetPortConnector("sma");
  ASSERT_TRUE(c.Begin(m, mgr));
  EXPECT_EQ(c.Ports[0].ConnectorIndex, -1);
  EXPECT_EQ(c.Ports[1].ConnectorIndex, -1);
  EXPECT_EQ(c.Ports[0].ConnectorText(), "");
  ASSERT_TRUE(c.ListClick("lstPortGender_Click"));
  EXPECT_EQ(port(1).PortConnector(), "");
  EXPECT_EQ(port(2).PortConnector(), "");
  EXPECT_EQ(Shown(c, 0, PortStandard::Short), "Not Found/");
  // Connectors added to the manager later appear only when the lists are filled again.
  mgr->Connectors().Add("7mm", "7mm");
  c.CalKitsEdited();
  EXPECT_EQ(c.Ports[0].Connectors.size(), 6u);
  c.FillPortConnectorLists();
  EXPECT_EQ(c.Ports[0].Connectors.back(), "7mm");
}

TEST_F(PortConnectorTest, TheLaterSetWinsAPortsLabelsAndASetWithoutKitShowsNotFound) {
  m = Measurement({{MT::Open, 1, 1}, {MT::Open | MT::Through, 1, 2}});
  ASSERT_TRUE(c.Begin(m, mgr));
  auto kitWith = [](const std::string& kitName, const std::string& element) {
    auto kit = std::make_shared<clsVNACalKit>();
    auto e = std::make_shared<clsVNACalElement>();
    e->Name = element;
    e->CalKitName = kitName;
    kit->AddElement(e, "Open");
    return kit;
  };
  clsVNADataSet::CalSetCollection& sets = m->MeasureSetup()->CalSets();
  sets.Item(1)->SetCalKit(kitWith("First", "O1"));
  sets.Item(2)->SetCalKit(nullptr);
  c.ShowPortSettings();
  EXPECT_EQ(Shown(c, 0, PortStandard::Open), "Not Found/");
  EXPECT_EQ(Shown(c, 1, PortStandard::Through), "Not Found/");
  sets.Item(2)->SetCalKit(kitWith("Second", "O2"));
  c.ShowPortSettings();
  EXPECT_EQ(Shown(c, 0, PortStandard::Open), "Second/O2");
  // The kit has no through: "Not Found" at both ports.
  EXPECT_EQ(Shown(c, 0, PortStandard::Through), "Not Found/");
  EXPECT_EQ(Shown(c, 1, PortStandard::Through), "Not Found/");
  sets.Item(1)->SetCalKit(nullptr);
  c.ShowPortSettings();
  EXPECT_EQ(Shown(c, 0, PortStandard::Open), "Second/O2");
}

TEST_F(PortConnectorTest, AFailureIsReportedAndEndsTheAction) {
  ASSERT_TRUE(c.Begin(m, mgr));
  // A gender the list has no entry for.
  port(3).SetPortGender(7);
  c.CalKitsEdited();
  ASSERT_EQ(hooks.boxes.size(), 1u);
  EXPECT_NE(hooks.boxes[0].prompt.find("frmPortConnectors.ShowPortSettings"), std::string::npos);
  EXPECT_NE(hooks.boxes[0].prompt.find("Invalid property value"), std::string::npos);
  EXPECT_FALSE(c.Updating());
  // The next click stores the lists as shown and mends the port.
  EXPECT_TRUE(c.ListClick());
  EXPECT_EQ(port(3).PortGender(), 0);
}
