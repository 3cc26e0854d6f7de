// The production tools: element files of one kit into a kit built on the shown one, the export
// into a folder and onto a drive; and the editor as a new user goes through it.
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "foundation/clsFile.h"
#include "tests/caltools/EditorFixture.h"
#include "tests/support/ErrorOf.h"

namespace {

namespace fs = std::filesystem;

// A kit whose elements carry the production keys.
std::shared_ptr<clsVNACalKitManager> ProductionSet(const std::string& kitName = "SMA Kit 001") {
  // Builds a set with one kit whose four elements are named by the keys that ElementKeyOfCode
  // returns. The imports below bring no file for F-Load, so the built kit carries that element
  // without data.
  auto set = std::make_shared<clsVNACalKitManager>();
  auto kit = std::make_shared<clsVNACalKit>();
  kit->SetName(kitName);
  kit->SetLabel("SMA");
  const std::pair<const char*, int32_t> elements[] = {{"F-Open", 1}, {"F-Short", 2}, {"F-Load", 3}, {"FF-Through", 4}};
  for (const auto& [name, type] : elements) {
    auto e = std::make_shared<clsVNACalElement>();
    e->Name = name;
    e->ElementType = type;
    e->PortConnector1 = "SMA";
    e->FMax = 6e9;
    kit->AddElement(e);
  }
  set->CalKits().Add(kit, kitName, 1);
  return set;
}

// Each test starts from the production set, opens the editor and writes three measurement files.
// All three file names have serial value 12.
class ProductionTest : public EditorTest {
 protected:
  void SetUp() override {
    set = ProductionSet();
    Open();
    // The three names differ on purpose: a lower-case code with a three-digit serial, a two-digit
    // serial that is still 12, and a two-port file with the suffix "a".
    fo = tmp.Write("fo012.s1p", OnePort(0.9));
    fs_ = tmp.Write("FS12.s1p", OnePort(-0.8));
    fft = tmp.Write("FFT012a.s2p", TwoPort());
  }
  // Makes the single answer the fake dialog returns. One file gives its full path. Several files
  // give the folder, then each file name after a NUL byte, e.g. "<tmp>\0fo012.s1p\0FS12.s1p".
  void Import(std::vector<std::string> files) {
    std::string answer = files.size() == 1 ? files[0] : tmp.Path();
    if (files.size() > 1)
      for (auto& f : files) answer += std::string(1, '\0') + fs::path(f).filename().string();
    dialog.answers = {answer};
    editor.ImportMultipleElements();
  }
  std::string fo, fs_, fft;
};

// SplitElementFileName splits a base name into four parts: the leading letters upper-cased, the
// digit run as text, the rest as suffix ("M" when nothing follows), and the digits' value. For
// example, "mmt7Xb" gives MMT, "7", "Xb" and 7. Leading zeros stay in SerialText but not in
// Serial.
TEST(ProductionNames, BaseNamesSplitIntoCodeSerialAndSuffix) {
  struct Case {
    const char* base;
    const char* code;
    const char* serial;
    const char* suffix;
    int32_t value;
  };
  const Case cases[] = {
      {"fo012", "FO", "012", "M", 12}, {"FS12", "FS", "12", "M", 12}, {"FFT012a", "FFT", "012", "a", 12},
      {"mmt7Xb", "MMT", "7", "Xb", 7}, {"FO000", "FO", "000", "M", 0},
  };
  for (const Case& c : cases) {
    const ElementFileRecord r = CalKitEditor::SplitElementFileName(c.base);
    EXPECT_EQ(r.Code, c.code) << c.base;
    EXPECT_EQ(r.SerialText, c.serial) << c.base;
    EXPECT_EQ(r.Suffix, c.suffix) << c.base;
    EXPECT_EQ(r.Serial, c.value) << c.base;
  }
  // With no digits the call raises TypeMismatch. 2147483648 is one past the largest int32_t and
  // raises Overflow, while 2147483647 itself is accepted.
  EXPECT_EQ(ErrorOf([] { CalKitEditor::SplitElementFileName("open"); }), RtErr::TypeMismatch);
  EXPECT_EQ(ErrorOf([] { CalKitEditor::SplitElementFileName("FO2147483648"); }), RtErr::Overflow);
  EXPECT_EQ(CalKitEditor::SplitElementFileName("FO2147483647").Serial, 2147483647);
}

TEST(ProductionNames, KitNamesTakeTheSerial) {
  // The trailing digits of the shown kit's name are replaced by the serial, padded to three
  // digits: "SMA Kit 001" with 12 gives "SMA Kit 012". "Kit" has no digits, so the serial is
  // appended. Four digits are not cut. A name made only of digits gives "CalKit-012".
  EXPECT_EQ(CalKitEditor::ProductionKitName("SMA Kit 001", 12), "SMA Kit 012");
  EXPECT_EQ(CalKitEditor::ProductionKitName("123", 12), "CalKit-012");
  EXPECT_EQ(CalKitEditor::ProductionKitName("Kit", 5), "Kit005");
  EXPECT_EQ(CalKitEditor::ProductionKitName("Kit", 1234), "Kit1234");
  EXPECT_EQ(CalKitEditor::ElementKeyOfCode("FFT"), "FF-Through");
  EXPECT_EQ(CalKitEditor::ElementKeyOfCode("MFT"), "MF-Through");
  // Only the upper-case code finds a key; "fo" gives an empty key.
  EXPECT_EQ(CalKitEditor::ElementKeyOfCode("fo"), "");
}

TEST_F(ProductionTest, ImportListsCodesAndSerial) {
  Import({fo, fs_, fft});
  ASSERT_EQ(dialog.shown.size(), 1u);
  EXPECT_TRUE(dialog.shown[0].multi);
  EXPECT_EQ(dialog.shown[0].filter, CalKitEditor::kTouchstoneFilter);
  // The status lists each code in file order, then "Nr" and "012", although FS12 spells the serial
  // "12": the serials are compared by value.
  EXPECT_EQ(editor.StatusText(), "FO;FS;FFT;Nr012\r\n");
  EXPECT_EQ(editor.KitSerial(), 12);
  ASSERT_EQ(editor.ElementFiles().size(), 3u);
  EXPECT_EQ(editor.ElementFiles()[2].Suffix, "a");
  // The two-port file holds four items, one per S-parameter.
  EXPECT_EQ(editor.ElementFiles()[2].TouchStone->IQData->Count(), 4);
  // The first file's path is the one remembered.
  EXPECT_EQ(editor.TouchstoneFile, tmp.Path() + "/fo012.s1p");
}

TEST_F(ProductionTest, DifferentSerialsAndBadNamesEndTheImport) {
  const std::string other = tmp.Write("FL013.s1p", OnePort());
  Import({fo, other});
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Can not process elements with different serial number"});
  const std::string zero = tmp.Write("FL000.s1p", OnePort());
  Import({fo, zero});
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Can not process elements with different serial number"});
  const std::string noDigit = tmp.Write("open.s1p", OnePort());
  Import({noDigit});
  // The error's own text reaches the box: Type mismatch for a name with no digits, Overflow for a
  // serial too large for int32_t.
  ASSERT_EQ(hooks.boxes.size(), 1u);
  EXPECT_NE(hooks.boxes[0].prompt.find("Type mismatch"), std::string::npos);
  // Boxes() drains the recorded boxes, so the next check counts only the boxes of the next import.
  Boxes();
  const std::string big = tmp.Write("FO99999999999.s1p", OnePort());
  Import({big});
  ASSERT_EQ(hooks.boxes.size(), 1u);
  EXPECT_NE(hooks.boxes[0].prompt.find("Overflow"), std::string::npos);
  Boxes();
  // A damaged Touchstone file ends the import; the records before it stay.
  const std::string damaged = tmp.Write("FS012.s1p", "# GHZ S RI R 50\r\n1 abc def\r\n");
  // "abc def" are no numbers. The damaged file still leaves its record, but its code never reaches
  // the status and no "Nr" line is written.
  Import({fo, damaged});
  EXPECT_EQ(hooks.boxes.size(), 1u);
  ASSERT_EQ(editor.ElementFiles().size(), 2u);
  EXPECT_TRUE(editor.ElementFiles()[0].TouchStone);
  EXPECT_EQ(editor.StatusText(), "FO;");
}

TEST_F(ProductionTest, KitIsBuiltAndExportedAndReadsBack) {
  Import({fo, fs_, fft});
  const std::string out = tmp.File("out");
  fs::create_directory(out);
  prompts.folders = {out};
  editor.ExportCreatedCalKit();
  ASSERT_TRUE(Boxes().empty());
  EXPECT_EQ(prompts.folderAsks[0].title, "Export path");
  // The chosen folder is remembered with a trailing "/".
  EXPECT_EQ(editor.ExportCreatedPath, out + "/");
  EXPECT_EQ(editor.StatusText(), "FO;FS;FFT;Nr012\r\nSMA Kit 012");
  const auto created = editor.CreatedKit();
  ASSERT_TRUE(created);
  // Element file names are rebuilt from the upper-case code, the kit's serial text and the suffix.
  // For example, FS12 is exported as "FS012M.s1p" because the kit serial text is 012 and the
  // default suffix is M.
  EXPECT_EQ(created->Element("F-Open")->TouchstoneFile, "FO012M");
  EXPECT_EQ(created->Element("FF-Through")->TouchstoneFile, "FFT012a");
  // The shown kit itself stays as it was.
  EXPECT_EQ(editor.CurrentCalKit()->Element("F-Open")->ElementDefinition, 0);

  // Reads the exported .vck back from disk to check what was written, not what sits in memory.
  clsVNACalKit back;
  clsFile f;
  f.SetFileName(out + "/SMA Kit 012.vck");
  f.FOpen(GENERIC_READ, OPEN_EXISTING);
  back.ReadFromFile(f);
  f.FClose();
  EXPECT_EQ(back.Name(), "SMA Kit 012");
  const auto open = back.Element("F-Open");
  ASSERT_TRUE(open && open->Data);
  EXPECT_EQ(open->Serial, "012");
  EXPECT_EQ(open->ElementDefinition, 1);
  EXPECT_EQ(open->PortConnector1, "SMA");
  EXPECT_NEAR(open->Data->IValue(0), 0.8, 1e-9);
  EXPECT_NEAR(open->Data->FValue(2), 3e9, 1e-3);
  const auto through = back.Element("FF-Through");
  ASSERT_TRUE(through && through->Data);
  EXPECT_NEAR(through->Data->IValue(1), 0.92, 1e-9);  // the S21 column
  EXPECT_FALSE(back.Element("F-Load")->Data);

  // Each element file is copied into the export folder under its rebuilt name and still parses as
  // Touchstone.
  for (const char* name : {"FO012M.s1p", "FS012M.s1p", "FFT012a.s2p"}) {
    clsTouchStone tt;
    tt.ReadTouchTone("", out + "/" + name);
    ASSERT_TRUE(tt.IQData) << name;
    EXPECT_NEAR(tt.IQData->Item("S11")->FValue(0), 1e9, 1e-3) << name;
  }
  clsTouchStone fsBack;
  fsBack.ReadTouchTone("", out + "/FS012M.s1p");
  EXPECT_NEAR(fsBack.IQData->Item(1)->IValue(0), -0.9, 1e-9);

  // A second export asks once for every element file and keeps those answered No.
  Answer({MsgBox::ResultNo, MsgBox::ResultNo, MsgBox::ResultNo});
  prompts.folders = {out + "/"};
  editor.ExportCreatedCalKit();
  EXPECT_EQ(hooks.boxes.size(), 3u);
}

TEST_F(ProductionTest, MissingElementKeyStopsTheBuild) {
  const std::string mmt = tmp.Write("MMT012.s2p", TwoPort());
  Import({fo, mmt});
  prompts.folders = {tmp.Path()};
  editor.ExportCreatedCalKit();
  // The build stops before the folder is asked for, yet the status already shows the new kit name.
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Can not find element for: MMT"});
  EXPECT_FALSE(editor.CreatedKit());
  EXPECT_TRUE(prompts.folderAsks.empty());
  EXPECT_EQ(editor.StatusText(), "FO;MMT;Nr012\r\nSMA Kit 012");
}

TEST_F(ProductionTest, AllZeroSerialsBuildNothing) {
  const std::string zero = tmp.Write("FO000.s1p", OnePort());
  Import({zero});
  EXPECT_EQ(editor.KitSerial(), 0);
  // With serial 0 neither the export nor the drive build makes a kit or asks for a folder.
  editor.ExportCreatedCalKit();
  editor.CreateDrive();
  EXPECT_FALSE(editor.CreatedKit());
  EXPECT_TRUE(prompts.folderAsks.empty());
}

// Records each mount and label pair before it may throw, so a failed call still shows in calls.
struct FakeLabeller : IVolumeLabeller {
  std::vector<std::pair<std::string, std::string>> calls;
  bool fail = false;
  void SetLabel(const std::string& mount, const std::string& label) override {
    calls.emplace_back(mount, label);
    if (fail) throw Error::Object(1, "UDisks2", "Not authorized");
  }
};

// Splits only at '\n'. A trailing newline adds no empty last entry, and any '\r' stays in its
// line. For example, "a\nb\n" gives {"a","b"}.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> v;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    v.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return v;
}

// Runs the real process runner against a copy program that writes its arguments to FAKE_COPY_LOG
// and exits with FAKE_COPY_EXIT. "source dir" holds a blank so that argument splitting is tested.
class DriveExportTest : public ProductionTest {
 protected:
  void SetUp() override {
    ProductionTest::SetUp();
    editor.Runner = &runner;
    editor.Labeller = &labeller;
    editor.CopyProgram = FAKE_COPY_PROGRAM;
    log = tmp.File("copy.log");
    ::setenv("FAKE_COPY_LOG", log.c_str(), 1);
    ::setenv("FAKE_COPY_EXIT", "0", 1);
    source = tmp.File("source dir");
    drive = tmp.File("drive");
    fs::create_directory(source);
    fs::create_directory(drive);
    Import({fo, fs_, fft});
  }
  // The environment is cleared so the variables do not leak into later tests.
  void TearDown() override {
    ::unsetenv("FAKE_COPY_LOG");
    ::unsetenv("FAKE_COPY_EXIT");
  }
  PosixProgramRunner runner;
  FakeLabeller labeller;
  std::string log, source, drive;
};

TEST_F(DriveExportTest, CopiesExportsLabelsAndSaysDone) {
  prompts.folders = {source + "/", drive + "/"};
  // CreateDrive asks for the source and then the drive, runs the copy, exports the kit onto the
  // drive and then sets the volume label.
  editor.CreateDrive();
  ASSERT_TRUE(Boxes().empty());
  ASSERT_EQ(prompts.folderAsks.size(), 2u);
  EXPECT_EQ(prompts.folderAsks[0].title, "Source for Export to Drive");
  EXPECT_EQ(prompts.folderAsks[1].title, "Export to Drive");
  // One argument each, names with blanks whole, folders without their trailing "/".
  EXPECT_EQ(Lines(TempDir::Read(log)), (std::vector<std::string>{"-R", "-T", "--", source, drive}));
  EXPECT_TRUE(fs::exists(drive + "/SMA Kit 012.vck"));
  EXPECT_TRUE(fs::exists(drive + "/FFT012a.s2p"));
  ASSERT_EQ(labeller.calls.size(), 1u);
  // The label joins a fixed prefix with the kit's label "SMA".
  EXPECT_EQ(labeller.calls[0], std::make_pair(drive, std::string("Dovex-SMA")));
  EXPECT_EQ(editor.StatusText(), "FO;FS;FFT;Nr012\r\nSMA Kit 012\r\nDone");
  EXPECT_EQ(editor.ExportCreatedSource, source + "/");
  EXPECT_EQ(editor.ExportCreatedDrive, drive + "/");
  // The busy cursor is off again once the drive is done.
  EXPECT_FALSE(hooks.busyCursor);
}

TEST_F(DriveExportTest, AFailedCopyStopsBeforeTheExport) {
  ::setenv("FAKE_COPY_EXIT", "1", 1);
  // Folders without a trailing "/" appear in the message as given.
  prompts.folders = {source, drive};
  editor.CreateDrive();
  const auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("Copy of '" + source + "' to '" + drive + "' failed"), std::string::npos);
  // A failed copy stops everything after it: nothing is exported, nothing labelled, and there is
  // no Done.
  EXPECT_FALSE(fs::exists(drive + "/SMA Kit 012.vck"));
  EXPECT_TRUE(labeller.calls.empty());
  EXPECT_EQ(editor.StatusText().find("Done"), std::string::npos);
}

TEST_F(DriveExportTest, AFailedLabelGivesNoDone) {
  labeller.fail = true;
  prompts.folders = {source, drive};
  editor.CreateDrive();
  const auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("Volume label of '" + drive + "' could not be set: Not authorized"), std::string::npos);
  // The label is set after the export, so the kit file is already on the drive when the label
  // fails.
  EXPECT_TRUE(fs::exists(drive + "/SMA Kit 012.vck"));
  EXPECT_EQ(editor.StatusText().find("Done"), std::string::npos);
}

TEST_F(DriveExportTest, AMissingCopyProgramIsReportedByName) {
  editor.CopyProgram = tmp.File("no-such-copy");
  prompts.folders = {source, drive};
  editor.CreateDrive();
  const auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  // A missing program is reported by its path, and the run stops before the label.
  EXPECT_NE(boxes[0].find("no-such-copy"), std::string::npos);
  EXPECT_TRUE(labeller.calls.empty());
}

TEST_F(EditorTest, FolderPickerKeepsTheRootAndAddsTheSlash) {
  Open();
  prompts.folders = {"/", "/media/stick", ""};
  // The root stays "/" instead of becoming "//". Other folders get a slash added, and an empty
  // answer gives an empty result. An empty title falls back to "Select file path".
  EXPECT_EQ(editor.PickFolder("", ""), "/");
  EXPECT_EQ(prompts.folderAsks[0].title, "Select file path");
  EXPECT_EQ(editor.PickFolder("/media/", "Export path"), "/media/stick/");
  EXPECT_EQ(prompts.folderAsks[1].defaultText, "/media/");
  EXPECT_EQ(editor.PickFolder("/x/", "Export path"), "");
}

TEST_F(EditorTest, RememberedPathsLiveInTheSettings) {
  Open();
  editor.ExportCreatedPath = "/tmp/out/";
  editor.ExportCreatedDrive = "/media/stick/";
  // Unload writes the remembered paths to the frmCalKits section, and Load on a new editor reads
  // them back.
  editor.Unload();
  EXPECT_EQ(GetIniSetting("", "frmCalKits", "ExportCreatedPath"), "/tmp/out/");
  CalKitEditor again(dialog, prompts);
  again.Load();
  EXPECT_EQ(again.ExportCreatedDrive, "/media/stick/");
  EXPECT_EQ(again.TouchstoneFile, "");
}

// A new user: a kit with an element imported from a .s1p, saved, closed and opened again; then the
// kit exported and imported into a fresh kit set.
TEST_F(EditorTest, NewUserBuildsAKitAndCarriesItToAnotherSet) {
  // The file's base name "my open" holds a blank, and later shows without its extension.
  const std::string measured = tmp.Write("my open.s1p", OnePort(0.95));
  Open();
  prompts.inputs = {"Bench kit", "Open 1"};
  editor.NewCalKit();
  editor.NewElement();
  editor.ClickElementType(CalElementType::Open);
  editor.ClickDefinition(1);
  editor.SetConnectorSelection(0, 1);
  editor.SetGenderSelection(0, 1);
  editor.SetField(ElementField::FMax, "3");
  prompts.touchstones = {measured};
  editor.TouchStoneSelect();
  Answer({MsgBox::ResultYes});
  // Closing with an unsaved element asks once, and Yes saves it.
  ASSERT_TRUE(editor.Close());
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Save this Cal Element?"});
  editor.EndEdit();
  ASSERT_EQ(KitNames(), (std::vector<std::string>{"Generic", "Bench kit"}));

  Open();
  // Index 1 is the new kit, after Generic.
  editor.SelectKit(1);
  EXPECT_EQ(editor.Field(ElementField::Name), "Open 1");
  EXPECT_EQ(editor.Field(ElementField::FMax), "3");
  EXPECT_EQ(editor.TouchstoneFileField(), "my open");
  EXPECT_EQ(editor.SelectedDefinition(), 1);
  EXPECT_TRUE(editor.Layout().SParameters);
  EXPECT_EQ(editor.ConnectorSelection(0), 1);
  const std::string file = tmp.File("bench.vck");
  dialog.answers = {file};
  editor.ExportCalKit();
  // Cancel after the export leaves the set untouched; only the .vck file goes on.
  editor.Cancel();
  editor.EndEdit();

  // A fresh manager already holds Generic, as KitList shows, so the import makes the count 2.
  set = std::make_shared<clsVNACalKitManager>();
  Open();
  dialog.answers = {file};
  editor.ImportCalKit();
  ASSERT_TRUE(Boxes().empty());
  EXPECT_EQ(editor.KitList(), (std::vector<std::string>{"Generic", "Bench kit"}));
  const auto e = editor.CurrentCalElement();
  ASSERT_TRUE(e && e->Data);
  EXPECT_EQ(e->PortConnector1, "SMA");
  EXPECT_EQ(e->PortGender1, 1);
  EXPECT_DOUBLE_EQ(e->FMax, 3e9);
  EXPECT_NEAR(e->Data->IValue(0), 0.85, 1e-9);
  editor.Cancel();
  editor.EndEdit();
  EXPECT_EQ(set->CalKits().Count(), 2);
}

}  // namespace
