/*
 * Checks clsVNASweepManager's sweep-set files. The fixture builds a manager with two parameters
 * and one sweep that sweeps VNA_FREQUENCY and holds GEN_POWER fixed, and Save and Read frame
 * SaveToFile and ReadFromFile with clsFile in a TempDir. The tests cover block order and CRLF
 * endings, reading back with or without the header already consumed, version handling, repair of
 * fixed lists, errors on a cut file, and replacement of the file only on close.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "foundation/clsFile.h"
#include "instrument/clsVNASweepManager.h"
#include "platform/Error.h"
#include "tests/support/TempDir.h"

namespace {

SweepParameterPtr Par(const std::string& name, int32_t handle, int32_t type) {
  auto p = std::make_shared<clsVNASweepParameter>();
  p->Name = name;
  p->Handle = handle;
  p->ParameterType = type;
  p->MaxValue = 1000;
  return p;
}

void Save(const clsVNASweepManager& m, const std::string& path) {
  clsFile f;
  f.SetFileName(path);
  f.FOpen(GENERIC_WRITE, CREATE_ALWAYS);
  m.SaveToFile(f, "SweepSet1", 0);
  f.FClose();
}

// skipHeader consumes the "<VNASweepSet" line as a caller that already read it would. ReadFromFile
// then returns "" instead of the set's tag.
std::string Read(clsVNASweepManager& m, const std::string& path, bool skipHeader = false) {
  clsFile f;
  f.SetFileName(path);
  f.FOpen(GENERIC_READ, OPEN_EXISTING);
  if (skipHeader) f.ReadLine();
  std::string r = m.ReadFromFile(f);
  f.FClose();
  return r;
}

// The sweep gets its own parameter objects, distinct from the manager's list but with the same
// names, handles and types.
struct SetFile : ::testing::Test {
  TempDir dir;
  clsVNASweepManager set;
  void SetUp() override {
    set.ParameterList().Add(Par("VNA_FREQUENCY", 16, 0x101));
    set.ParameterList().Add(Par("GEN_POWER", 17, 0x102));
    auto s = std::make_shared<clsVNASweep>();
    s->Name = "FrequencySweep";
    s->AddChildParameter(Par("VNA_FREQUENCY", 16, 0x101));
    s->AddToFixedParameterList(Par("GEN_POWER", 17, 0x102));
    set.AddSweep(s);
  }
};

TEST_F(SetFile, WrittenAndReadBack) {
  std::string path = dir.File("Torvan.sst");
  Save(set, path);
  std::string text = TempDir::Read(path);
  // The header is followed by FileVersion 1.1, then each parameter block, then each sweep
  // definition. No Name line carries the tag.
  EXPECT_EQ(text.rfind("<VNASweepSet SweepSet1\r\nFileVersion 1.1\r\n<VNASweepParameter VNA_FREQUENCY\r\n", 0), 0u);
  EXPECT_NE(text.find("!VNASweepParameter\r\n<VNASweepParameter GEN_POWER\r\n"), std::string::npos);
  EXPECT_NE(text.find("!VNASweepParameter\r\n<VNASweepDef FrequencySweep\r\n"), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 28), "!VNASweepDef\r\n!VNASweepSet\r\n");
  EXPECT_EQ(text.find("\nName SweepSet1"), std::string::npos);
  // Every line ends in CRLF.
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n') {
      ASSERT_EQ(text[i - 1], '\r') << i;
    }

  // ParameterList and SweepList are indexed from 1, and fixed parameters read back are marked
  // fixed.
  for (bool skipHeader : {false, true}) {
    clsVNASweepManager back;
    EXPECT_EQ(Read(back, path, skipHeader), skipHeader ? "" : "SweepSet1");
    ASSERT_EQ(back.ParameterList().Count(), 2);
    EXPECT_EQ(back.ParameterList().Item(1)->Name, "VNA_FREQUENCY");
    EXPECT_EQ(back.ParameterList().Item(2)->Name, "GEN_POWER");
    EXPECT_EQ(back.ParameterList().Item(2)->Handle, 17);
    ASSERT_EQ(back.SweepList().Count(), 1);
    SweepPtr s = back.SweepList().Item(1);
    EXPECT_EQ(s->Name, "FrequencySweep");
    EXPECT_EQ(s->SweepParam()->Name, "VNA_FREQUENCY");
    ASSERT_EQ(s->FixedParameters.Count(), 1);
    EXPECT_TRUE(s->FixedParameter("GEN_POWER")->IsFixed());
  }
}

// Versions 1.0 and 1.1 and a missing version line are all accepted. A Name line sets the manager's
// Name, a foreign block is skipped together with its nested VNASweepParameter, and a stray line is
// ignored. Version 1.2 is refused with the error shown, and no parameter has been added by then.
TEST_F(SetFile, VersionsNameAndForeignBlocks) {
  auto text = [](const std::string& version) {
    return "<VNASweepSet Mine\r\n" + version +
           "Name Bench Set\r\n<VNASweepParameter GEN_POWER\r\nName GEN_POWER\r\nType 258\r\n!VNASweepParameter\r\n"
           "<Foreign X\r\n<VNASweepParameter Inner\r\nName Wrong\r\n!VNASweepParameter\r\n!Foreign\r\n"
           "Stray line\r\n!VNASweepSet\r\n";
  };
  for (const char* v : {"FileVersion 1.0\r\n", "FileVersion 1.1\r\n", ""}) {
    clsVNASweepManager m;
    EXPECT_EQ(Read(m, dir.Write("v.sst", text(v))), "Mine") << v;
    EXPECT_EQ(m.Name, "Bench Set");
    ASSERT_EQ(m.ParameterList().Count(), 1);
    EXPECT_EQ(m.ParameterList().Item(1)->Name, "GEN_POWER");
  }
  clsVNASweepManager m;
  try {
    Read(m, dir.Write("v.sst", text("FileVersion 1.2\r\n")));
    ADD_FAILURE() << "a later version was read";
  } catch (const Error& e) {
    EXPECT_EQ(e.Number, static_cast<int32_t>(0x80040000u));
    EXPECT_EQ(e.Source, "Sweeps");
    EXPECT_EQ(e.Description, "This file version 1.2 requires a later software version.");
  }
  EXPECT_EQ(m.ParameterList().Count(), 0);
}

// Reading rebuilds each sweep's fixed list: GONE, of type 0x001, is dropped, and GEN_POWER,
// removed before saving, is back.
TEST_F(SetFile, ReadingRepairsEveryFixedList) {
  auto s = set.SweepList().Item(1);
  s->AddToFixedParameterList(Par("GONE", 30, 0x001));  // not settable
  s->RemoveFromFixedParameterList(s->FixedParameter("GEN_POWER"));
  std::string path = dir.File("r.sst");
  Save(set, path);
  clsVNASweepManager back;
  Read(back, path);
  SweepPtr r = back.SweepList().Item(1);
  EXPECT_EQ(r->FixedParameter("GONE"), nullptr);
  ASSERT_NE(r->FixedParameter("GEN_POWER"), nullptr);
  EXPECT_EQ(r->FixedParameters.Count(), 1);
}

// The file is cut just before the sweep definitions.
TEST_F(SetFile, FileEndingEarlyIsAnError) {
  std::string path = dir.File("cut.sst");
  Save(set, path);
  std::string text = TempDir::Read(path);
  dir.Write("cut.sst", text.substr(0, text.find("<VNASweepDef")));
  clsVNASweepManager m;
  try {
    Read(m, path);
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.Description, "Unexpected End of File");
    EXPECT_EQ(e.Source, "Sweeps");
  }
  EXPECT_EQ(m.ParameterList().Count(), 2);  // what was read stays
}

// FFlush leaves the target untouched, and FClose replaces it with no extra file left in the
// directory. FDiscard abandons a save, keeping the previous contents.
TEST_F(SetFile, SaveReplacesTheFileOnlyWhenClosed) {
  std::string path = dir.Write("Torvan.sst", "old set\r\n");
  clsFile f;
  f.SetFileName(path);
  f.FOpen(GENERIC_WRITE, CREATE_ALWAYS);
  set.SaveToFile(f, "SweepSet1", 0);
  f.FFlush();
  EXPECT_EQ(TempDir::Read(path), "old set\r\n");
  f.FClose();
  EXPECT_EQ(TempDir::Read(path).rfind("<VNASweepSet SweepSet1\r\n", 0), 0u);
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.Path())) {
    (void)e;
    ++files;
  }
  EXPECT_EQ(files, 1);

  clsFile g;
  g.SetFileName(path);
  g.FOpen(GENERIC_WRITE, CREATE_ALWAYS);
  set.SaveToFile(g, "Other", 0);
  g.FDiscard();  // a save given up leaves the set that was there
  EXPECT_EQ(TempDir::Read(path).rfind("<VNASweepSet SweepSet1\r\n", 0), 0u);
}

}  // namespace
