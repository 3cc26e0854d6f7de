/*
 * Tests the settings layer against a real INI file in a temporary folder. It covers how stored
 * text is escaped and read back, the text form of typed values under either decimal separator,
 * saving and restoring window placement through a fake form, and per-list column and sort settings
 * through a fake list view. The SettingsFile fixture points the global IniFileName at a fresh file
 * for each test and restores it, along with the global DecimalSeparator, afterwards. FakeForm and
 * FakeList keep their state in public fields that tests set before a settings call and inspect
 * after it. The last test turns a list view into aligned or tab-separated text and checks that the
 * busy-cursor hook ends as it started.
 */
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "foundation/modHelpers.h"
#include "foundation/modListView.h"
#include "foundation/modMain.h"
#include "foundation/modSettings.h"
#include "platform/Error.h"
#include "tests/support/FakeHooks.h"
#include "tests/support/ScopedOptions.h"
#include "tests/support/TempDir.h"

namespace {

// Points IniFileName at a fresh file for one test.
class SettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The saved name is put back in TearDown; calls below that name no file read and write the
    // file set here.
    m_saved = IniFileName;
    IniFileName = dir.File("Torvan.ini");
  }
  void TearDown() override {
    IniFileName = m_saved;
    // The separator goes back to a dot because ValuesInTheirGeneralTextForm switches it to a
    // comma; if that test stopped midway, later tests would otherwise format numbers with a comma.
    DecimalSeparator = ".";
  }
  // Raw file text, used to check the escaped form on disk rather than the value GetIniSetting
  // returns.
  std::string Content() const { return TempDir::Read(IniFileName); }

  TempDir dir;

 private:
  std::string m_saved;
};

TEST_F(SettingsFile, EscapesLineBreaksAndQuotes) {
  // A CR LF pair is stored as ?||? and a double quote as ?QQ?, so the value sits on one line as
  // Both=a?||?b?QQ?, and reading it back reverses both replacements.
  SaveIniSetting("Torvan", "S", "Both", "a\r\nb\"");
  EXPECT_NE(Content().find("Both=a?||?b?QQ?\n"), std::string::npos);
  EXPECT_EQ(GetIniSetting("Torvan", "S", "Both"), "a\r\nb\"");
  // Quotes around the whole value survive because they are stored escaped.
  SaveIniSetting("Torvan", "S", "Quoted", "\"x\"");
  EXPECT_EQ(GetIniSetting("Torvan", "S", "Quoted"), "\"x\"");
  // A lone LF is written as it is (and so ends the stored line).
  SaveIniSetting("Torvan", "S", "Lf", "a\nb");
  EXPECT_NE(Content().find("Lf=a\nb\n"), std::string::npos);
  // Reading stops at the line end, so only a comes back and the b is left on a line of its own.
  EXPECT_EQ(GetIniSetting("Torvan", "S", "Lf"), "a");
  // The default text is un-escaped too.
  EXPECT_EQ(GetIniSetting("Torvan", "S", "Missing", "x?||?y?QQ?"), "x\r\ny\"");
  // A numeric default comes back in its text form.
  EXPECT_EQ(GetIniSetting("Torvan", "S", "Missing", 1000), "1000");
  // With no default given, a missing key reads as empty text.
  EXPECT_EQ(GetIniSetting("Torvan", "S", "Missing"), "");
  SaveIniSetting("Torvan", "S", "Long", std::string(5000, 'z'));
  // 5000 characters are saved but only 4094 come back, so reading is capped at that length.
  EXPECT_EQ(GetIniSetting("Torvan", "S", "Long"), std::string(4094, 'z'));
  // Another file when one is named.
  std::string other = dir.File("Kibrun.ini");
  // The extra last argument names another file, so the same key in the default file stays unset
  // and returns the given default.
  SaveIniSetting("Kibrun", "S", "K", "v", other);
  EXPECT_EQ(GetIniSetting("Kibrun", "S", "K", "", other), "v");
  EXPECT_EQ(GetIniSetting("Torvan", "S", "K", "none"), "none");
}

TEST_F(SettingsFile, ValuesInTheirGeneralTextForm) {
  // Booleans are written as True, integers as plain digits, and doubles and floats in a short
  // general form, so 0.1f reads back as 0.1.
  SaveIniSetting("", "S", "B", true);
  SaveIniSetting("", "S", "I", int16_t{-5});
  SaveIniSetting("", "S", "L", 16777215);
  SaveIniSetting("", "S", "D", 2.5);
  SaveIniSetting("", "S", "F", 0.1f);
  EXPECT_EQ(GetIniSetting("", "S", "B"), "True");
  EXPECT_EQ(GetIniSetting("", "S", "I"), "-5");
  EXPECT_EQ(GetIniSetting("", "S", "L"), "16777215");
  EXPECT_EQ(GetIniSetting("", "S", "D"), "2.5");
  EXPECT_EQ(GetIniSetting("", "S", "F"), "0.1");
  // In a comma locale numbers are written and read in that form.
  DecimalSeparator = ",";
  // With a comma separator 2.5 is written as 2,5, and SettingToDbl reads that back as 2.5 under
  // the same separator.
  SaveIniSetting("", "S", "D", 2.5);
  EXPECT_EQ(GetIniSetting("", "S", "D"), "2,5");
  EXPECT_DOUBLE_EQ(SettingToDbl(GetIniSetting("", "S", "D")), 2.5);
  EXPECT_EQ(SettingToLng("2,5"), 2);  // half to even
  DecimalSeparator = ".";
  EXPECT_TRUE(SettingToBool("True"));
  // Numeric text is accepted as a boolean too, with 0 giving false.
  EXPECT_FALSE(SettingToBool("0"));
  // Empty text, a word that is no boolean and 40000, which is too large for SettingToInt, each
  // raise Error instead of giving a default.
  EXPECT_THROW(SettingToLng(""), Error);
  EXPECT_THROW(SettingToBool("maybe"), Error);
  EXPECT_THROW(SettingToInt("40000"), Error);
}

// Keeps placement in public fields. Each Move call increases moves, so a test can tell whether a
// load applied any position at all.
class FakeForm : public IFormPlacement {
 public:
  std::string Name() const override { return "frmTest"; }
  int16_t WindowState() const override { return state; }
  void SetWindowState(int16_t s) override { state = s; }
  float Left() const override { return left; }
  float Top() const override { return top; }
  float Width() const override { return width; }
  float Height() const override { return height; }
  void Move(float l, float t) override {
    left = l;
    top = t;
    ++moves;
  }
  void Move(float l, float t, float w, float h) override {
    left = l;
    top = t;
    width = w;
    height = h;
    ++moves;
  }
  int16_t state = 0;
  // Start values act as the window's present position and size; a load that finds no usable number
  // leaves them in place.
  float left = 1500, top = 1200, width = 6000, height = 4500;
  int moves = 0;
};

TEST_F(SettingsFile, FormPlacementKeepsTheNormalPositionOnly) {
  FakeForm form;
  SaveFormPlacement(form);
  form.state = 1;  // closed while minimised
  form.left = 99;
  // Nothing is written for a minimised form: WindowState stays 0 and Left stays 1500, although the
  // form now says 99.
  SaveFormPlacement(form);
  EXPECT_EQ(GetIniSetting("", "frmTest", "WindowState"), "0");
  EXPECT_EQ(GetIniSetting("", "frmTest", "Left"), "1500");
  form.state = 2;  // closed while maximised
  // A maximised form stores state 2, and the stored width still reads 6000.
  SaveFormPlacement(form);
  EXPECT_EQ(GetIniSetting("", "frmTest", "WindowState"), "2");
  EXPECT_EQ(GetIniSetting("", "frmTest", "Width"), "6000");

  FakeForm next;
  // Setting every size to 1 makes any stored value that is applied easy to see.
  next.left = next.top = next.width = next.height = 1;
  LoadFormPlacement(next);
  EXPECT_EQ(next.state, 2);
  EXPECT_EQ(next.moves, 0);  // opens maximised, the stored position is not applied

  // A stored state of 1 (minimised) is loaded as 0, and the stored normal position and size are
  // then applied.
  SaveIniSetting("", "frmTest", "WindowState", 1);
  LoadFormPlacement(next);
  EXPECT_EQ(next.state, 0);  // never starts minimised
  EXPECT_EQ(next.left, 1500);
  EXPECT_EQ(next.width, 6000);
}

TEST_F(SettingsFile, FormPlacementRepairsValuesOutOfRange) {
  // Each case stores four raw texts and the expected result. Out-of-range values are replaced, not
  // clamped: left -500 and top 20001 both become 100, and width 50 and height 30001 both become
  // 400. The values -400, 20000, 100 and 30000 sit on the limits and pass unchanged.
  struct Case {
    const char *left, *top, *width, *height;
    bool positionOnly;
    float l, t, w, h;
  } cases[] = {
      {"-500", "20001", "50", "30001", false, 100, 100, 400, 400},
      {"-400", "20000", "100", "30000", false, -400, 20000, 100, 30000},
      {"10", "20", "50", "60", true, 10, 20, 6000, 4500},  // size ignored
      {"abc", "x", "", "800", false, 1500, 1200, 6000, 800},  // no numbers: the present values
  };
  for (const Case& c : cases) {
    // State 0, so the stored position is applied and not skipped as it is for a maximised form.
    SaveIniSetting("", "frmTest", "WindowState", 0);
    SaveIniSetting("", "frmTest", "Left", c.left);
    SaveIniSetting("", "frmTest", "Top", c.top);
    SaveIniSetting("", "frmTest", "Width", c.width);
    SaveIniSetting("", "frmTest", "Height", c.height);
    // A fresh form for each case, so every case starts from 1500, 1200, 6000 and 4500.
    FakeForm form;
    LoadFormPlacement(form, c.positionOnly);
    EXPECT_EQ(form.left, c.l) << c.left;
    EXPECT_EQ(form.top, c.t) << c.top;
    EXPECT_EQ(form.width, c.w) << c.width;
    EXPECT_EQ(form.height, c.h) << c.height;
  }
}

TEST_F(SettingsFile, AValueThatIsNoNumberIsLogged) {
  FakeHooks hooks;
  // With ScopedOptions(true) in force, a Top of high leaves the form's 1200 in place and logs
  // exactly one line naming the section and the key.
  ScopedOptions options(true);
  SaveIniSetting("", "frmTest", "Top", "high");
  FakeForm form;
  LoadFormPlacement(form);
  EXPECT_EQ(form.top, 1200);
  ASSERT_EQ(hooks.debugLines.size(), 1u);
  EXPECT_NE(hooks.debugLines[0].find("Type mismatch (frmTest, Top)"), std::string::npos) << hooks.debugLines[0];
}

// A list view with columns and items in memory.
class FakeList : public IListView {
 public:
  // position is the shown order, counted from 1. The text tests use alignment 0, 1 and 2 as left,
  // right and centred.
  struct Column {
    std::string text, key;
    int32_t position, alignment;
    double width;
  };
  std::string Name() const override { return name; }
  int32_t ColumnCount() const override { return static_cast<int32_t>(columns.size()); }
  // Column indexes count from 1 as in the interface; at() turns an index out of range into an
  // exception.
  std::string ColumnText(int32_t i) const override { return columns.at(static_cast<size_t>(i - 1)).text; }
  std::string ColumnKey(int32_t i) const override { return columns.at(static_cast<size_t>(i - 1)).key; }
  int32_t ColumnPosition(int32_t i) const override { return columns.at(static_cast<size_t>(i - 1)).position; }
  int32_t ColumnAlignment(int32_t i) const override { return columns.at(static_cast<size_t>(i - 1)).alignment; }
  double ColumnWidth(int32_t i) const override { return columns.at(static_cast<size_t>(i - 1)).width; }
  void SetColumnWidth(int32_t i, double w) override { columns.at(static_cast<size_t>(i - 1)).width = w; }
  int32_t ItemCount() const override { return static_cast<int32_t>(rows.size()); }
  // Rows are indexed by item, then by column, both counted from 1, and column 1 is the item text.
  std::string CellText(int32_t item, int32_t column) const override {
    return rows.at(static_cast<size_t>(item - 1)).at(static_cast<size_t>(column - 1));
  }
  bool Sorted() const override { return sorted; }
  void SetSorted(bool v) override { sorted = v; }
  int16_t SortKey() const override { return sortKey; }
  void SetSortKey(int16_t v) override { sortKey = v; }
  int32_t SortOrder() const override { return sortOrder; }
  void SetSortOrder(int32_t v) override { sortOrder = v; }
  // Filling is not what these tests look at.
  void SetVisible(bool) override {}
  void ClearColumns() override { columns.clear(); }
  void AddColumn(const std::string& t, double w) override {
    // A new column takes the next position and left alignment, with no key.
    columns.push_back({t, "", static_cast<int32_t>(columns.size()) + 1, 0, w});
  }
  void SetHeaderVisible(bool) override {}
  void SetReportView() override {}
  void ClearItems() override { rows.clear(); }
  int32_t AddItem(const std::string& t) override {
    rows.push_back({t});
    return static_cast<int32_t>(rows.size());
  }
  // Sub-item indexes count from 0 with the item text at 0, so sub 1 fills column 2; the row grows
  // to fit.
  void SetSubItem(int32_t item, int32_t sub, const std::string& t) override {
    auto& r = rows.at(static_cast<size_t>(item - 1));
    if (r.size() <= static_cast<size_t>(sub)) r.resize(static_cast<size_t>(sub) + 1);
    r[static_cast<size_t>(sub)] = t;
  }
  // Check state and tags are not stored, because the text and settings code tested here does not
  // need them.
  bool Checked(int32_t) const override { return false; }
  void SetChecked(int32_t, bool) override {}
  std::any Tag(int32_t) const override { return {}; }
  void SetTag(int32_t, std::any) override {}

  std::string name = "lvwVNAFiles";
  std::vector<Column> columns;
  std::vector<std::vector<std::string>> rows;
  bool sorted = false;
  int16_t sortKey = 0;
  int32_t sortOrder = 0;
};

TEST_F(SettingsFile, ListViewSettingsPerOwnerAndSuffix) {
  // Section names join owner, control and suffix with blanks, leaving out an empty owner.
  EXPECT_EQ(ControlKey("lvwVNAFiles", "frmFirmware"), "frmFirmware lvwVNAFiles");
  EXPECT_EQ(ControlKey("lvwVNAFiles", ""), "lvwVNAFiles");
  EXPECT_EQ(ControlKey("lvwVNAFiles", "3", "Remote"), "3 lvwVNAFiles Remote");

  FakeList list;
  // Widths are saved under Width followed by the column key, and the width 2000.4 is written as
  // 2000.
  list.columns = {{"Name", "Name", 1, 0, 2000.4}, {"Size", "", 2, 1, 900}, {"Date", "Date", 3, 0, 1200}};
  list.sorted = true;
  list.sortKey = 2;
  list.sortOrder = 1;
  SaveListViewSettings(list, "frmFirmware");
  EXPECT_EQ(GetIniSetting("", "frmFirmware lvwVNAFiles", "Width Name"), "2000");
  EXPECT_EQ(GetIniSetting("", "frmFirmware lvwVNAFiles", "Width"), "900");  // the key "Width "
  EXPECT_EQ(GetIniSetting("", "frmFirmware lvwVNAFiles", "Sorted"), "True");

  // Out-of-range stored widths are corrected on load: 5 becomes 10 and 60000 becomes 50000, the
  // two limits, while 900 stays as it is.
  SaveIniSetting("", "frmFirmware lvwVNAFiles", "Width Name", 5);
  SaveIniSetting("", "frmFirmware lvwVNAFiles", "Width Date", 60000);
  FakeList back = list;
  // The copy has sorting cleared, so the load is seen to restore Sorted, SortKey and SortOrder.
  back.sorted = false;
  back.sortKey = 0;
  back.sortOrder = 0;
  LoadListViewSettings(back, "frmFirmware");
  EXPECT_EQ(back.columns[0].width, 10);
  EXPECT_EQ(back.columns[1].width, 900);
  EXPECT_EQ(back.columns[2].width, 50000);
  EXPECT_TRUE(back.sorted);
  EXPECT_EQ(back.sortKey, 2);
  EXPECT_EQ(back.sortOrder, 1);

  // Another suffix is another section: nothing stored yet, so the defaults.
  LoadListViewSettings(back, "frmFirmware", "Remote");
  // The default width of 1000 replaces the 10 just loaded, and sorting is switched off with key 0.
  EXPECT_EQ(back.columns[0].width, 1000);
  EXPECT_FALSE(back.sorted);
  EXPECT_EQ(back.sortKey, 0);
}

TEST(ListViewText, AlignedAndTabSeparatedForms) {
  FakeHooks hooks;
  FakeList list;
  // Shown order: Value (index 2), Name (index 1), Note (index 3).
  list.columns = {{"Name", "", 2, 0, 0}, {"Value", "", 1, 1, 0}, {"Note", "", 3, 2, 0}};
  list.rows = {{"f1", "12.5", "ab"}, {"", "3", "two\r\nlines"}, {"longer name", "1000", "a\tb"}};
  EXPECT_EQ(ListViewToText(list, false),
            "Value Name        Note      \r\n"
            "----- ----------- ----------\r\n"
            " 12.5 f1              ab    \r\n"
            "    3             two| lines\r\n"
            " 1000 longer name     a b   \r\n");
  // The tab form has no padding and no dashed line, and an empty cell leaves two tabs side by
  // side.
  EXPECT_EQ(ListViewToText(list, true),
            "Value\tName\tNote\r\n"
            "12.5\tf1\tab\r\n"
            "3\t\ttwo| lines\r\n"
            "1000\tlonger name\ta b\r\n");
  // The busy-cursor hook is back to false after both calls.
  EXPECT_FALSE(hooks.busyCursor);

  // A centred cell with three blanks of padding: two before, one after.
  FakeList centred;
  centred.columns = {{"Centre", "", 1, 2, 0}};
  centred.rows = {{"abc"}};
  EXPECT_EQ(ListViewToText(centred, false), "Centre\r\n------\r\n  abc \r\n");
  // With no rows, the tab form is the header line alone.
  centred.rows.clear();
  EXPECT_EQ(ListViewToText(centred, true), "Centre\r\n");

  // No columns: nothing, and the pointer as it was.
  hooks.busyCursor = true;
  EXPECT_EQ(ListViewToText(FakeList{}, false), "");
  // Columns without rows give only the header and the dashes.
  EXPECT_EQ(ListViewToText(centred, false), "Centre\r\n------\r\n");
  EXPECT_TRUE(hooks.busyCursor);
}

}  // namespace
