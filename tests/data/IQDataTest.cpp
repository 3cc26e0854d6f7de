// The complex array: sizes, access, copies and its "__IQData_" file block.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>

#include "data/clsIQData.h"
#include "foundation/clsFile.h"
#include "foundation/modVNAFuncs.h"
#include "platform/Error.h"
#include "tests/support/TempDir.h"

namespace {

using V = std::vector<double>;

// Runs f and returns the number of any Error it throws, or 0. On request it also fills
// "Description @Source" for the message check on failed reads.
int32_t ErrorOf(const std::function<void()>& f, std::string* description = nullptr) {
  try {
    f();
  } catch (const Error& e) {
    if (description) *description = e.Description + " @" + e.Source;
    return e.Number;
  }
  return 0;
}

clsIQData Make(const V& i, const V& q, const V& f = {}, const std::string& name = "") {
  clsIQData d;
  d.SetIValues(i);
  d.SetQValues(q);
  d.SetFValues(f);
  d.SetName(name);
  return d;
}

// Compares name, all three arrays and both flags.
void ExpectSame(const clsIQData& a, const clsIQData& b) {
  EXPECT_EQ(a.Name(), b.Name());
  EXPECT_EQ(a.IValues(), b.IValues());
  EXPECT_EQ(a.QValues(), b.QValues());
  EXPECT_EQ(a.FValues(), b.FValues());
  EXPECT_EQ(a.NonEvenSpacing, b.NonEvenSpacing);
  EXPECT_EQ(a.InterpolateAmpPhase, b.InterpolateAmpPhase);
}

TEST(IQData, SizesKeepOrClearTheArraysTheyOwn) {
  clsIQData d = Make({1, 2, 3}, {4, 5, 6}, {7, 8});
  // A negative size is ignored and the three points stay.
  d.SetSize(-1);
  EXPECT_EQ(d.Size(), 3);
  d.SetSizePreserve(5);
  EXPECT_EQ(d.IValues(), (V{1, 2, 3, 0, 0}));
  EXPECT_EQ(d.QValues(), (V{4, 5, 6, 0, 0}));
  d.SetSizePreserve(2);
  EXPECT_EQ(d.QValues(), (V{4, 5}));
  d.SetSize(3);
  EXPECT_EQ(d.IValues(), (V{0, 0, 0}));
  d.SetSize(0);
  EXPECT_EQ(d.Size(), 0);
  EXPECT_TRUE(d.QValues().empty());
  // F is not sized by SetSize.
  EXPECT_EQ(d.FSize(), 2);  // F is not tied to Size
  EXPECT_EQ(d.FLower(), 7);
  EXPECT_EQ(d.FUpper(), 8);
  d.SetFSizePreserve(3);
  EXPECT_EQ(d.FValues(), (V{7, 8, 0}));
  // A negative frequency count is ignored. At zero frequencies FLower and FUpper read 0.
  d.SetFSize(-4);
  EXPECT_EQ(d.FSize(), 3);
  d.SetFSize(0);
  EXPECT_EQ(d.FLower(), 0);
  EXPECT_EQ(d.FUpper(), 0);
}

TEST(IQData, RampsAndRounding) {
  clsIQData d;
  d.SetSize(3);
  // The frequencies are spread over Size() points: 3 points step by 0.5e6, 1 point gets the start
  // only, 0 points get none.
  d.CreateFData(1e6, 2e6);
  EXPECT_EQ(d.FValues(), (V{1e6, 1.5e6, 2e6}));
  d.CreateIData(-1, 1);
  EXPECT_EQ(d.IValues(), (V{-1, 0, 1}));
  EXPECT_EQ(d.QValues(), (V{0, 0, 0}));
  d.SetSize(1);
  d.CreateFData(1e6, 2e6);
  EXPECT_EQ(d.FValues(), (V{1e6}));
  d.SetSize(0);
  d.CreateFData(1e6, 2e6);
  EXPECT_EQ(d.FSize(), 0);

  d.SetFValues({1000000.5, 1000001.5, -2.5, 0.125});
  // Halves round to even: 1000000.5 becomes 1000000, 1000001.5 becomes 1000002 and -2.5 becomes
  // -2.
  d.RoundFData(0);
  EXPECT_EQ(d.FValues(), (V{1000000, 1000002, -2, 0}));
  d.SetFValues({1.25, 1.35, 2.675});
  // 1.25 rounds to 1.2 and 1.35 to 1.4. Then 1.2, 1.4 and 2.7 round to 1, 1 and 3.
  d.RoundFData(1);
  EXPECT_NEAR(d.FValue(0), 1.2, 1e-15);
  EXPECT_NEAR(d.FValue(1), 1.4, 1e-15);
  d.RoundFData(0);
  EXPECT_EQ(d.FValues(), (V{1, 1, 3}));
}

TEST(IQData, PointAccessIsCheckedAndIAndQAreReplacedSeparately) {
  clsIQData d = Make({1, 2, 3}, {4, 5, 6});
  // The size follows I (5) while Q still holds 3, so Value(4) and Amp() fail until Q is given five
  // entries.
  d.SetIValues({10, 20, 30, 40, 50});
  EXPECT_EQ(d.Size(), 5);
  EXPECT_EQ(d.Value(2).QVal, 6);
  EXPECT_EQ(ErrorOf([&] { d.Value(4); }), RtErr::SubscriptOutOfRange);
  EXPECT_EQ(ErrorOf([&] { d.Amp(); }), RtErr::SubscriptOutOfRange);
  d.SetQValues({1, 1, 1, 1, 1});
  EXPECT_EQ(d.Value(4).IVal, 50);

  for (int32_t bad : {-1, 5}) {
    EXPECT_EQ(ErrorOf([&] { d.IValue(bad); }), RtErr::SubscriptOutOfRange);
    EXPECT_EQ(ErrorOf([&] { d.SetQValue(bad, 1); }), RtErr::SubscriptOutOfRange);
    EXPECT_EQ(ErrorOf([&] { d.SetValue(bad, clsIQ(1, 1)); }), RtErr::SubscriptOutOfRange);
  }
  EXPECT_EQ(ErrorOf([&] { d.FValue(0); }), RtErr::SubscriptOutOfRange);
  EXPECT_EQ(d.IValues(), (V{10, 20, 30, 40, 50}));

  d.SetValue(2, clsIQ(-7, 8));
  EXPECT_TRUE(d.Value(2).IsEqual(clsIQ(-7, 8)));
  // std::nullopt stores 0 + 0j.
  d.SetValue(2, std::nullopt);
  EXPECT_TRUE(d.Value(2).IsEqual(clsIQ(0, 0)));

  std::vector<clsIQ> pts = d.Values();
  ASSERT_EQ(pts.size(), 5u);
  EXPECT_TRUE(pts[4].IsEqual(clsIQ(50, 1)));
  pts[4].IVal = 99;  // a copy: the array is unchanged
  EXPECT_EQ(d.IValue(4), 50);

  // SetValues resizes to the list. SetValuesAll keeps the size, and std::nullopt fills with zeros.
  d.SetValues({clsIQ(1, -1), clsIQ(2, -2)});
  EXPECT_EQ(d.Size(), 2);
  EXPECT_EQ(d.QValues(), (V{-1, -2}));
  d.SetValuesAll(clsIQ(0.5, 0.25));
  EXPECT_EQ(d.IValues(), (V{0.5, 0.5}));
  EXPECT_EQ(d.QValues(), (V{0.25, 0.25}));
  d.SetValuesAll(std::nullopt);
  EXPECT_EQ(d.Size(), 2);
  EXPECT_EQ(d.IValues(), (V{0, 0}));

  clsIQData other = Make({9}, {8}, {7}, "Other");
  d.SetFValues({100, 200});
  d.SetName("Mine");
  // SetIQData copies points only and keeps this object's frequencies and name. nullptr empties the
  // points but not F.
  d.SetIQData(&other);
  EXPECT_EQ(d.Size(), 1);
  EXPECT_EQ(d.QValues(), (V{8}));
  EXPECT_EQ(d.FValues(), (V{100, 200}));
  EXPECT_EQ(d.Name(), "Mine");
  d.SetIQData(nullptr);
  EXPECT_EQ(d.Size(), 0);
  EXPECT_EQ(d.FSize(), 2);
}

TEST(IQData, LooselyTypedFrequencies) {
  clsIQData d = Make({1, 2}, {0, 0});
  // Integer lists and numeric strings are accepted. A scalar or an empty std::any is TypeMismatch
  // and leaves F unchanged.
  d.SetFValuesV(std::vector<int32_t>{1000, 2000, 3000});
  EXPECT_EQ(d.FValues(), (V{1000, 2000, 3000}));
  d.SetFValuesV(std::vector<std::string>{"1.5", "2E3"});
  EXPECT_EQ(d.FValues(), (V{1.5, 2000}));
  EXPECT_EQ(d.Size(), 2);
  EXPECT_EQ(ErrorOf([&] { d.SetFValuesV(std::any(5.0)); }), RtErr::TypeMismatch);
  EXPECT_EQ(ErrorOf([&] { d.SetFValuesV(std::any()); }), RtErr::TypeMismatch);
  EXPECT_EQ(d.FValues(), (V{1.5, 2000}));
}

TEST(IQData, CopiesAreDeep) {
  clsIQData src = Make({1, 2}, {3, 4}, {5, 6}, "Src");
  src.NonEvenSpacing = true;
  src.InterpolateAmpPhase = true;
  // Both flags copy along with the arrays, and later edits to the copy do not reach the source.
  auto copy = src.GetCopy();
  ExpectSame(*copy, src);
  copy->SetIValue(0, 100);
  copy->SetFValue(1, 100);
  EXPECT_EQ(src.IValue(0), 1);
  EXPECT_EQ(src.FValue(1), 6);
  clsIQData target = Make({9, 9, 9}, {9, 9, 9});
  // Copying from an empty object resets the size and the flag.
  target.CopyFrom(clsIQData());
  EXPECT_EQ(target.Size(), 0);
  EXPECT_FALSE(target.NonEvenSpacing);
}

// ---------------------------------------------------------------- the file block

class IQDataFile : public ::testing::Test {
 protected:
  // Writes d as a block and returns the file's bytes.
  std::string Save(clsIQData& d, const std::string& name) {
    // Writes to a fresh file in the fixture's directory and returns its text, so whole blocks can
    // be compared byte for byte.
    std::string path = dir.File("save.txt");
    clsFile f;
    f.SetFileName(path);
    f.FOpen(GENERIC_WRITE, CREATE_ALWAYS);
    d.SaveToFile(f, name, 4);
    f.FClose();
    return TempDir::Read(path);
  }

  // Reads a block from text the way an enclosing reader does: the opening line is read first.
  void Read(clsIQData& d, const std::string& text) {
    std::string path = dir.Write("read.txt", text);
    clsFile f;
    f.SetFileName(path);
    f.FOpen(GENERIC_READ, OPEN_EXISTING);
    // The opening line is consumed first, as an enclosing reader would. The test at 830 expects
    // the rest of that line to become the name.
    std::string opening = f.ReadLine();
    d.ReadFromFile(f, modVNAFuncs::RestOfLine(opening));
  }

  TempDir dir;
};

TEST_F(IQDataFile, WritesTheBlockLineByLine) {
  clsIQData empty;
  // An empty object writes only the opening line with its name and the closing line. Saving also
  // renames the object.
  EXPECT_EQ(Save(empty, "Nothing"), "<__IQData_ Nothing\r\n!__IQData_\r\n");
  EXPECT_EQ(empty.Name(), "Nothing");

  clsIQData d = Make({0.5, 0.125}, {-0.25, 0.75}, {1000000, 2000000}, "Old");
  d.InterpolateAmpPhase = true;  // never stored
  EXPECT_EQ(Save(d, "RIQData"),
            "<__IQData_ RIQData\r\nFrequency 2\r\n1000000\r\n2000000\r\nData 2\r\n0.5 -0.25\r\n0.125 0.75\r\n"
            "!__IQData_\r\n");
  EXPECT_EQ(d.Name(), "RIQData");

  clsIQData uneven = Make({1}, {-1E-20});
  uneven.NonEvenSpacing = true;
  // NonEvenSpacing is written only when true, and small values are written in E notation.
  EXPECT_EQ(Save(uneven, "U"), "<__IQData_ U\r\nNonEvenSpacing True\r\nData 1\r\n1 -1E-20\r\n!__IQData_\r\n");

  clsIQData broken = Make({1, 2}, {3});
  EXPECT_EQ(ErrorOf([&] { Save(broken, "B"); }), RtErr::SubscriptOutOfRange);
}

TEST_F(IQDataFile, TenThousandPointsComeBackExactly) {
  std::mt19937_64 rng(11);
  std::uniform_real_distribution<double> u(-2, 2);
  clsIQData d;
  d.SetSize(10001);
  // Magnitudes range from 1e-15 to about 2e14 and the top frequency is not whole, so exact
  // equality checks that the text form loses no digits.
  for (int32_t k = 0; k < d.Size(); ++k) d.SetValue(k, clsIQ(u(rng) * std::pow(10.0, k % 30 - 15), u(rng)));
  d.CreateFData(1e5, 3e9 + 1.0 / 3);
  d.NonEvenSpacing = true;
  Save(d, "Big");
  clsIQData back;
  Read(back, TempDir::Read(dir.File("save.txt")));
  ExpectSame(back, d);
}

TEST_F(IQDataFile, ReaderTakesListsInAnyOrderAndSkipsWhatItDoesNotKnow) {
  clsIQData d = Make({7}, {7}, {10, 20, 30}, "Before");
  d.NonEvenSpacing = true;
  d.InterpolateAmpPhase = true;
  // Text after the two values is ignored. With no Frequency list the old frequencies stay,
  // NonEvenSpacing is reset, and InterpolateAmpPhase, which is never stored, stays true.
  Read(d, "<__IQData_ X\r\nData 3\r\n1 2\r\n3 4\r\n5 6 extra\r\n!__IQData_\r\n");
  EXPECT_EQ(d.Name(), "X");
  EXPECT_EQ(d.IValues(), (V{1, 3, 5}));
  EXPECT_EQ(d.QValues(), (V{2, 4, 6}));
  EXPECT_EQ(d.FValues(), (V{10, 20, 30}));  // no list in the block: kept
  EXPECT_FALSE(d.NonEvenSpacing);
  EXPECT_TRUE(d.InterpolateAmpPhase);

  clsIQData fresh;
  // Unknown lines are skipped. The nested block, including its Data line, is skipped up to
  // "!Other", not "!OtherX". Lines after the closing line are not read.
  Read(fresh,
       "<__IQData_ Y\r\n"
       "Stray line\r\n"
       "<Other Nested\r\nData 99\r\n<Deeper x\r\n!Deeper\r\n!OtherX\r\n!Other\r\n"
       "Data 2\r\n1.5 -2.5\r\n3E-3 4\r\n"
       "NonEvenSpacing False\r\n"
       "Frequency 2\r\n100\r\n200\r\n"
       "Frequency 0\r\n"
       "!__IQData_\r\n"
       "Data 1\r\n");
  EXPECT_EQ(fresh.Size(), 2);
  EXPECT_EQ(fresh.IValues(), (V{1.5, 3e-3}));
  EXPECT_EQ(fresh.FValues(), (V{100, 200}));
  EXPECT_TRUE(fresh.NonEvenSpacing);

  clsIQData zero = Make({1}, {1});
  // Data 0 empties the points. A closing line with no line end is accepted.
  Read(zero, "<__IQData_ Z\r\nData 0\r\n!__IQData_");
  EXPECT_EQ(zero.Size(), 0);
}

TEST_F(IQDataFile, AFailedReadLeavesTheObjectAsItWas) {
  struct Case {
    const char* what;
    std::string text;
    int32_t number;
  } cases[] = {
      {"no closing line", "<__IQData_ A\r\nData 1\r\n1 2\r\n", ObjectErrorBase},
      {"file ends in a list", "<__IQData_ A\r\nData 3\r\n1 2\r\n3 4", ObjectErrorBase},
      {"empty line in a list", "<__IQData_ A\r\nFrequency 3\r\n1\r\n\r\n3\r\n!__IQData_\r\n", ObjectErrorBase},
      {"huge count in a small file", "<__IQData_ A\r\nData 2000000000\r\n1 2\r\n3 4\r\n", ObjectErrorBase},
      {"closing line inside a list", "<__IQData_ A\r\nFrequency 2000000000\r\n1\r\n!__IQData_\r\n",
       RtErr::TypeMismatch},
      {"nested block never closed", "<__IQData_ A\r\n<Other B\r\n!__IQData_\r\n", ObjectErrorBase},
      {"count is no number", "<__IQData_ A\r\nData many\r\n!__IQData_\r\n", RtErr::TypeMismatch},
      {"count missing", "<__IQData_ A\r\nData \r\n!__IQData_\r\n", RtErr::TypeMismatch},
      {"count beyond 32 bits", "<__IQData_ A\r\nData 1E12\r\n!__IQData_\r\n", RtErr::Overflow},
      {"negative count", "<__IQData_ A\r\nFrequency -2\r\n!__IQData_\r\n", RtErr::SubscriptOutOfRange},
      {"value is no number", "<__IQData_ A\r\nData 1\r\n1 x\r\n!__IQData_\r\n", RtErr::TypeMismatch},
      {"one value on a data line", "<__IQData_ A\r\nData 1\r\n1\r\n!__IQData_\r\n", RtErr::SubscriptOutOfRange},
      {"two blanks between values", "<__IQData_ A\r\nData 1\r\n1  2\r\n!__IQData_\r\n", RtErr::TypeMismatch},
  };
  // Each case starts from the same filled object and must leave it unchanged whatever the error.
  for (const Case& c : cases) {
    clsIQData d = Make({1, 2}, {3, 4}, {5, 6}, "Kept");
    d.NonEvenSpacing = true;
    // The snapshot is taken with GetCopy before the read is attempted.
    const clsIQData before = *d.GetCopy();
    std::string description;
    EXPECT_EQ(ErrorOf([&] { Read(d, c.text); }, &description), c.number) << c.what;
    // Running out of file reports "Unexpected End of File" from IQData. A huge count in a small
    // file fails this way, and a closing line met inside a list is parsed as a number, giving
    // TypeMismatch.
    if (c.number == ObjectErrorBase) {
      EXPECT_EQ(description, "Unexpected End of File @IQData") << c.what;
    }
    ExpectSame(d, before);
  }
}

}  // namespace
