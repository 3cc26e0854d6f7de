/*
 * Tests the tagged text format that model classes use to persist themselves. A block opens with a
 * < line carrying the tag and a name, holds key-value lines, and closes with a ! line. Sample
 * writes through the program's write helpers and reads back in the loop style of the model
 * classes: it dispatches on the first word, skips unknown blocks and raises when the file ends
 * early. Save and Load wrap Sample with clsFile, and NumberOf turns a raised Error into its number
 * for the checks. Tests pin the exact line format, round trips, skipping, version checks,
 * conversion errors and whole-tag matching.
 */
#include <gtest/gtest.h>

#include "foundation/clsFile.h"
#include "foundation/modHelpers.h"
#include "foundation/modVNAFuncs.h"
#include "platform/Error.h"
#include "platform/Numeric.h"
#include "tests/support/TempDir.h"

using namespace modVNAFuncs;

namespace {

// A small persisting object in the style every model class follows: fields, a list, a nested
// child block, tolerance of unknown blocks, and an early end raised as "Unexpected End of File".
struct Sample {
  std::string name, comment;
  int32_t count = 0;
  double level = 0;
  bool on = false;
  std::vector<double> values;
  std::string childName;
  double childValue = 0;

  void SaveToFile(clsFile& f, const std::string& blockName) const {
    WriteBlockStart(f, "Sample", blockName);
    WriteVersion(f);
    WriteText(f, "Comment", comment);
    WriteInt(f, "Count", count);
    WriteReal(f, "Level", level);
    WriteBool(f, "On", on);
    // The value list is written only when it has entries, as a count line followed by one bare
    // number per line.
    if (!values.empty()) {
      WriteInt(f, "Values", static_cast<int64_t>(values.size()));
      for (double v : values) WriteLine(f, DblToStr(v));
    }
    WriteBlockStart(f, "Child", childName);
    WriteReal(f, "Value", childValue);
    WriteBlockEnd(f, "Child");
    WriteBlockEnd(f, "Sample");
  }

  // Reads lines until its own end mark and returns the block name. Each line goes to the field
  // named by its first word, and an unknown opening line is skipped with its whole block. End of
  // file is checked before every read, so a file cut short raises instead of looping.
  std::string ReadFromFile(clsFile& f) {
    std::string read;
    for (;;) {
      if (f.EndOfFile()) throw UnexpectedEndOfFile("Sample");
      std::string line = f.ReadLine();
      std::string key = FirstWord(line);
      if (IsBlockStart(line, "Sample")) read = name = RestOfLine(line);
      else if (key == "FileVersion") CheckFileVersion(line, "Sample");
      else if (key == "Comment") comment = RestOfLine(line);
      else if (key == "Count") count = CLng(RestOfLine(line));
      else if (key == "Level") level = StrToDbl(RestOfLine(line));
      else if (key == "On") on = CBool(RestOfLine(line));
      else if (key == "Values") {
        // The count line is followed by that many bare values, each read after its own end-of-file
        // check.
        int32_t n = CLng(RestOfLine(line));
        values.clear();
        for (int32_t i = 0; i < n; ++i) {
          if (f.EndOfFile()) throw UnexpectedEndOfFile("Sample");
          values.push_back(StrToDbl(f.ReadLine()));
        }
      } else if (IsBlockStart(line, "Child")) {
        childName = RestOfLine(line);
        // The child block has its own end mark; unknown lines inside it are passed to
        // SkipFileBlock.
        for (;;) {
          if (f.EndOfFile()) throw UnexpectedEndOfFile("Sample");
          std::string l = f.ReadLine();
          if (IsBlockEnd(l, "Child")) break;
          if (FirstWord(l) == "Value") childValue = StrToDbl(RestOfLine(l));
          else SkipFileBlock(f, l);
        }
      } else if (IsBlockEnd(line, "Sample")) return read;
      else SkipFileBlock(f, line);
    }
  }
};

std::string Save(const TempDir& dir, const Sample& s, const std::string& blockName) {
  std::string path = dir.File("sample.txt");
  clsFile f;
  f.SetFileName(path);
  f.FOpen(GENERIC_WRITE, CREATE_ALWAYS);
  s.SaveToFile(f, blockName);
  f.FClose();
  return path;
}

Sample Load(const std::string& path) {
  clsFile f;
  f.SetFileName(path);
  f.FOpen(GENERIC_READ, OPEN_EXISTING);
  Sample s;
  s.ReadFromFile(f);
  return s;
}

// Returns 0 when fn raises nothing, else the Error's number, and fills in the message and source
// when pointers are given.
int32_t NumberOf(const std::function<void()>& fn, std::string* message = nullptr, std::string* source = nullptr) {
  try {
    fn();
  } catch (const Error& e) {
    if (message) *message = e.Description;
    if (source) *source = e.Source;
    return e.Number;
  }
  return 0;
}

TEST(TaggedText, WritesTheLineFormatExactly) {
  TempDir dir;
  Sample s;
  s.comment = "";
  s.count = -3;
  s.level = 0.5;
  s.on = true;
  s.values = {1000000, 2000000.5};
  s.childValue = 1e-5;
  // A blank follows every tag even with an empty name or value, lines end in CR LF, 1e-5 is
  // written as 1E-05, and list values carry no key.
  std::string text = TempDir::Read(Save(dir, s, ""));
  EXPECT_EQ(text,
            "<Sample \r\nFileVersion 1.1\r\nComment \r\nCount -3\r\nLevel 0.5\r\nOn True\r\nValues 2\r\n"
            "1000000\r\n2000000.5\r\n<Child \r\nValue 1E-05\r\n!Child\r\n!Sample\r\n");
}

TEST(TaggedText, RoundTripsNamesFieldsAndLists) {
  TempDir dir;
  Sample s;
  s.comment = "two words  and blanks";
  s.count = 42;
  // A third and 0.2 + 0.1 check that doubles survive the text form exactly.
  s.level = -1.0 / 3.0;
  s.values = {0.1, 0.2 + 0.1, -7};
  s.childName = "Fixed";
  s.childValue = 299792458;
  Sample r = Load(Save(dir, s, "My Name"));
  EXPECT_EQ(r.name, "My Name");
  EXPECT_EQ(r.comment, s.comment);
  EXPECT_EQ(r.count, 42);
  EXPECT_EQ(r.level, s.level);
  EXPECT_EQ(r.values, s.values);
  EXPECT_EQ(r.childName, "Fixed");
  EXPECT_EQ(r.childValue, s.childValue);
}

TEST(TaggedText, UnknownNestedBlocksAreSkippedWhole) {
  TempDir dir;
  std::string path = dir.Write("u.txt",
                               "<Sample s\r\n<Future x\r\nCount 99\r\n<Future inner\r\n!Futurex\r\n!Future\r\n"
                               "Count 7\r\nSomethingNew 5\r\n!Sample\r\n");
  Sample r = Load(path);
  // "!Futurex" is not the end mark as a whole word; the inner "!Future" ends the skip (no depth
  // is counted), so the outer "!Future" line is an unknown line and is ignored.
  EXPECT_EQ(r.count, 7);
}

TEST(TaggedText, SkipEndsAtTheEndMarkFollowedByABlankOrTheLineEnd) {
  TempDir dir;
  // !Blockx does not end the skip, but word !Block tail does, so the end mark is matched anywhere
  // in a line when a blank follows it.
  std::string path = dir.Write("s.txt", "!Blockx\r\nword !Block tail\r\nafter\r\n");
  clsFile f;
  f.SetFileName(path);
  f.FOpen(GENERIC_READ, OPEN_EXISTING);
  SkipFileBlock(f, "<Block name");
  EXPECT_EQ(f.ReadLine(), "after");
  SkipFileBlock(f, "no block");  // not an opening line: nothing read
  EXPECT_EQ(f.ReadLine(), "");
  // Only the empty last line was left to read.
  EXPECT_TRUE(f.EndOfFile());
  SkipFileBlock(f, "<Other");  // at the end of the file: returns quietly
}

TEST(TaggedText, FileCutShortRaisesUnexpectedEndOfFile) {
  TempDir dir;
  // The list promises 3 values but the file holds only 2, so the read reaches end of file inside
  // the list.
  std::string path = dir.Write("cut.txt", "<Sample s\r\nCount 1\r\nValues 3\r\n1\r\n2");
  std::string msg, src;
  EXPECT_EQ(NumberOf([&] { Load(path); }, &msg, &src), ObjectErrorBase);
  EXPECT_EQ(msg, "Unexpected End of File");
  EXPECT_EQ(src, "Sample");
  // The unknown block never closes, so the skip runs to the end and the Sample loop then raises.
  std::string path2 = dir.Write("cut2.txt", "<Sample s\r\n<Unknown\r\nCount 1\r\n");
  EXPECT_EQ(NumberOf([&] { Load(path2); }, &msg), ObjectErrorBase);
}

TEST(TaggedText, LaterVersionsAreRefused) {
  TempDir dir;
  // 1.0, 1.1 and 1.1.0 are accepted, while 1.2 is refused below.
  for (const char* v : {"1.0", "1.1", "1.1.0"})
    EXPECT_EQ(NumberOf([&] { Load(dir.Write("v.txt", std::string("<Sample\r\nFileVersion ") + v + "\r\n!Sample\r\n")); }), 0) << v;
  std::string msg, src;
  EXPECT_EQ(NumberOf([&] { Load(dir.Write("v.txt", "<Sample\r\nFileVersion 1.2\r\n!Sample\r\n")); }, &msg, &src),
            ObjectErrorBase);
  EXPECT_EQ(msg, "This file version 1.2 requires a later software version.");
  EXPECT_EQ(src, "Sample");
}

TEST(TaggedText, BadValuesRaiseTheConversionError) {
  TempDir dir;
  // Text that is not a number or not a boolean raises the type-mismatch error, not the object
  // error.
  EXPECT_EQ(NumberOf([&] { Load(dir.Write("b.txt", "<Sample\r\nLevel high\r\n!Sample\r\n")); }), RtErr::TypeMismatch);
  EXPECT_EQ(NumberOf([&] { Load(dir.Write("b.txt", "<Sample\r\nOn maybe\r\n!Sample\r\n")); }), RtErr::TypeMismatch);
}

TEST(TaggedText, BlockLinesAreRecognisedByWholeTag) {
  EXPECT_TRUE(IsBlockStart("<VNAData Trace1", "VNAData"));
  EXPECT_TRUE(IsBlockStart("<VNAData", "VNAData"));
  // A tag that only begins with the wanted tag does not match.
  EXPECT_FALSE(IsBlockStart("<VNADataSet x", "VNAData"));
  EXPECT_TRUE(IsBlockEnd("!VNAData", "VNAData"));
  EXPECT_FALSE(IsBlockEnd("!VNADataSet", "VNAData"));
  EXPECT_EQ(RestOfLine("<VNAData "), "");
  EXPECT_EQ(RestOfLine("Comment a  b"), "a  b");
  EXPECT_EQ(FirstWord("Key value"), "Key");
}

}  // namespace
