// The data set's Touchstone export: the lines and bytes of both forms, the types that write
// nothing, refusals before the first byte, locale independence, long files, and files read back
// by the Touchstone reader.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <complex>
#include <locale>
#include <string>
#include <vector>

#include "data/clsTouchStone.h"
#include "foundation/clsFile.h"
#include "foundation/modHelpers.h"
#include "measurement/clsVNADataSet.h"
#include "platform/Text.h"
#include "tests/measurement/Model.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/TempDir.h"

namespace {

using model::cplx;
using model::Vec;

// A reflection trace whose corrected values are v at the frequencies f.
clsVNAData::Ptr Reflection(const std::vector<double>& f, const Vec& v) {
  // model::Trace gives the trace over f, and SetSxx adds the corrected reflection values that the
  // S11, S22 and S33 rows are taken from.
  auto t = model::Trace(f, v);
  t->SetSxx(model::ToIQ(v));
  return t;
}
// A transmission trace whose corrected values (Sxy) are v.
clsVNAData::Ptr Transmission(const std::vector<double>& f, const Vec& v) {
  // Corrected transmission goes into Sxy, which supplies the S21 and S12 columns.
  auto t = model::Trace(f, v);
  t->SetSxy(model::ToIQ(v));
  return t;
}

// Corrected values that vary with frequency, different for each parameter.
Vec Values(const std::vector<double>& f, double a, double delay) {
  Vec v;
  // Each parameter gets its own scale, delay and offset (0.01·a − 0.02j), so swapped columns would
  // not compare equal.
  for (double fk : f) v.push_back(a * model::Delay(fk, delay) + cplx(0.01 * a, -0.02));
  return v;
}

// This is a two-port data set on a grid from 1 MHz to 3 GHz. With oneS11Only, only the S11 set
// exists and holds data, which the refusal cases rely on.
struct TwoPort {
  std::vector<double> f;
  clsVNADataSet ds;
  Vec s11, s21, s12, s22;
  explicit TwoPort(int32_t points, bool oneS11Only = false) : f(model::Grid(points, 1e6, 3e9)) {
    s11 = Values(f, 0.3, 0.2e-9);
    s21 = Values(f, 0.7, 0.9e-9);
    s12 = Values(f, 0.6, 0.8e-9);
    s22 = Values(f, -0.25, 0.15e-9);
    model::AddReflection(ds, 1);
    if (!oneS11Only) {
      model::AddReflection(ds, 2);
      model::AddTransmission(ds, 2, 1);
      model::AddTransmission(ds, 1, 2);
    }
    // SetupCalSets runs after every set is added and before CalS11() and the other accessors are
    // used to attach the data.
    ds.SetupCalSets();
    ds.CalS11()->SetReturnData(Reflection(f, s11));
    if (oneS11Only) return;
    ds.CalS22()->SetReturnData(Reflection(f, s22));
    // Transmission data go in through SetThroughData, and reflections through SetReturnData.
    ds.CalS21()->SetThroughData(Transmission(f, s21));
    ds.CalS12()->SetThroughData(Transmission(f, s12));
  }
};

class TouchstoneExport : public ::testing::Test {
 protected:
  // What the export writes into a new file (created through the file object, closed here).
  std::string Export(const clsVNADataSet& ds, int32_t type, double from, double to, double points,
                     const std::string& name = "out.s2p") {
    clsFile file;
    file.SetFileName(dir.File(name));
    // CREATE_ALWAYS starts each export from an empty file even when a name is reused within a
    // test.
    file.FOpen(GENERIC_WRITE, CREATE_ALWAYS);
    ds.SaveToTouchstone(file, type, from, to, points);
    // The file is closed before it is read back, so the read sees everything that was written.
    file.FClose();
    return TempDir::Read(dir.File(name));
  }
  // The export's error; the file is closed afterwards and its content left in `written`.
  Error Failed(const clsVNADataSet& ds, int32_t type, double points) {
    clsFile file;
    file.SetFileName(dir.File("bad.s2p"));
    file.FOpen(GENERIC_WRITE, CREATE_ALWAYS);
    // CaughtError returns the Error the export throws. The file is still closed and read, so
    // `written` shows whether any byte went out before the refusal.
    const Error e = CaughtError([&] { ds.SaveToTouchstone(file, type, 1e6, 3e6, points); });
    file.FClose();
    written = TempDir::Read(dir.File("bad.s2p"));
    return e;
  }

  TempDir dir;
  std::string written;
};

std::vector<std::string> Lines(const std::string& text) {
  // The text is split on CRLF, and the final terminator leaves an empty last piece: "a\r\nb\r\n"
  // gives {"a","b",""}, which becomes {"a","b"} below.
  std::vector<std::string> out = Split(text, "\r\n");
  if (!out.empty() && out.back().empty()) out.pop_back();
  return out;
}

TEST_F(TouchstoneExport, OnePortExampleByteForByte) {
  clsVNADataSet ds;
  model::AddReflection(ds, 1);
  ds.SetupCalSets();
  const std::vector<double> f = {1e6, 2e6, 3e6};
  // From, to and points match the data's own grid, so the values come out unchanged, in their
  // shortest form, such as 0.0625 and -1.
  ds.CalS11()->SetReturnData(Reflection(f, {cplx(0.5, -0.25), cplx(0.125, 0.0625), cplx(-1, 0)}));
  EXPECT_EQ(Export(ds, 1, 1e6, 3e6, 3, "one.s1p"),
            "! S11 Measurement\r\n"
            "# HZ S RI R 50\r\n"
            "! freq\tReS11\tImS11\r\n"
            "1000000\t0.5\t-0.25\r\n"
            "2000000\t0.125\t0.0625\r\n"
            "3000000\t-1\t0\r\n");
}

TEST_F(TouchstoneExport, EveryOnePortFormNamesItsParameterAndReference) {
  struct Case {
    int32_t type;
    int16_t port;
    const char* name;
  };
  for (const Case c : {Case{1, 1, "S11"}, Case{2, 2, "S22"}, Case{3, 3, "S33"}}) {
    SCOPED_TRACE(c.name);
    clsVNADataSet ds;
    // Zo has an imaginary part of 3, yet the header must show only the real part, 75.
    model::AddReflection(ds, c.port)->Zo = clsIQ(75, 3);
    ds.SetupCalSets();
    const std::vector<double> f = {1e6, 5e6};
    // A set is named by its port pair, for example "P3-P3" for port 3.
    ds.GetCalSet("P" + std::to_string(c.port) + "-P" + std::to_string(c.port))
        ->SetReturnData(Reflection(f, {cplx(0.1, 0.2), cplx(0.3, -0.4)}));
    const std::vector<std::string> l = Lines(Export(ds, c.type, 1e6, 5e6, 2));
    // There are three header lines and one row per point.
    ASSERT_EQ(l.size(), 5u);
    EXPECT_EQ(l[0], std::string("! ") + c.name + " Measurement");
    EXPECT_EQ(l[1], "# HZ S RI R 75");
    EXPECT_EQ(l[2], std::string("! freq\tRe") + c.name + "\tIm" + c.name);
    EXPECT_EQ(l[3], "1000000\t0.1\t0.2");
    EXPECT_EQ(l[4], "5000000\t0.3\t-0.4");
  }
}

TEST_F(TouchstoneExport, TwoPortRowsHoldS21BeforeS12) {
  clsVNADataSet ds;
  model::AddReflection(ds, 1);
  model::AddReflection(ds, 2);
  model::AddTransmission(ds, 2, 1);
  model::AddTransmission(ds, 1, 2);
  ds.SetupCalSets();
  const std::vector<double> f = {1e6, 2e6};
  ds.CalS11()->SetReturnData(Reflection(f, {cplx(0.11, -0.11), cplx(0.111, -0.111)}));
  ds.CalS21()->SetThroughData(Transmission(f, {cplx(0.21, -0.21), cplx(0.211, -0.211)}));
  ds.CalS12()->SetThroughData(Transmission(f, {cplx(0.12, -0.12), cplx(0.121, -0.121)}));
  ds.CalS22()->SetReturnData(Reflection(f, {cplx(0.22, -0.22), cplx(0.221, -0.221)}));
  // Type 0 writes S11, S21, S12, S22 in that column order, whatever order the sets were filled in.
  EXPECT_EQ(Export(ds, 0, 1e6, 2e6, 2),
            "! Two-port measurement S11, S21, S12, S22\r\n"
            "# HZ S RI R 50\r\n"
            "! freq\tReS11\tImS11\tReS21\tImS21\tReS12\tImS12\tReS22\tImS22\r\n"
            "1000000\t0.11\t-0.11\t0.21\t-0.21\t0.12\t-0.12\t0.22\t-0.22\r\n"
            "2000000\t0.111\t-0.111\t0.211\t-0.211\t0.121\t-0.121\t0.221\t-0.221\r\n");
}

TEST_F(TouchstoneExport, TypesOutsideTheFormsWriteNothing) {
  TwoPort t(11);
  // Types 4, -1 and 100 must leave an empty file and throw nothing, since Export does not catch.
  for (int32_t type : {4, -1, 100}) EXPECT_EQ(Export(t.ds, type, 1e6, 3e9, 11), "") << type;
}

TEST_F(TouchstoneExport, RefusalsComeBeforeTheFirstByte) {
  struct Case {
    const char* what;
    int32_t type;
    double points;
    int32_t number;
  };
  TwoPort onlyS11(5, true);
  for (const Case c : {Case{"two-port without S22, S21, S12", 0, 5, RtErr::ObjectNotSet},
                       Case{"S22 form without an S22 set", 2, 5, RtErr::ObjectNotSet},
                       Case{"no points", 1, 0, RtErr::InvalidCall},
                       Case{"negative points", 1, -3, RtErr::InvalidCall},
                       Case{"not a number of points", 1, NAN, RtErr::InvalidCall}}) {
    SCOPED_TRACE(c.what);
    const Error e = Failed(onlyS11.ds, c.type, c.points);
    EXPECT_EQ(e.Number, c.number);
    EXPECT_EQ(e.Source, "clsVNADataSet.SaveToTouchstone");
    EXPECT_FALSE(e.Description.empty());
    EXPECT_EQ(written, "");
  }
  // A set without data of the kind the form needs: the transmission set has no measured data.
  TwoPort t(5);
  // The set exists but has no through data; the message must name S12.
  t.ds.CalS12()->SetThroughData(nullptr);
  const Error e = Failed(t.ds, 0, 5);
  EXPECT_EQ(e.Number, RtErr::ObjectNotSet);
  EXPECT_NE(e.Description.find("S12"), std::string::npos) << e.Description;
  EXPECT_EQ(written, "");
  // Reflection data without corrected values give no values for the rows.
  TwoPort u(5, true);
  // The data object is present but has no corrected values, which gives a different error number.
  u.ds.CalS11()->ReturnData()->SetSxx(nullptr);
  EXPECT_EQ(Failed(u.ds, 1, 5).Number, RtErr::SubscriptOutOfRange);
  EXPECT_EQ(written, "");
}

TEST_F(TouchstoneExport, ADecimalCommaChangesNothing) {
  clsVNADataSet ds;
  model::AddReflection(ds, 1)->Zo = clsIQ(50.5, 0);
  ds.SetupCalSets();
  const std::vector<double> f = {1.5e6, 2.5e6};
  ds.CalS11()->SetReturnData(Reflection(f, {cplx(0.25, -1.5e-5), cplx(-0.75, 2.5)}));
  // Small values are written in exponent form (-1.5E-05), and the reference impedance keeps its
  // fraction, 50.5.
  const std::string expected =
      "! S11 Measurement\r\n# HZ S RI R 50.5\r\n! freq\tReS11\tImS11\r\n"
      "1500000\t0.25\t-1.5E-05\r\n2500000\t-0.75\t2.5\r\n";
  EXPECT_EQ(Export(ds, 1, 1.5e6, 2.5e6, 2, "a.s1p"), expected);
  // The user's separator and, where the system has one, a comma locale for the C conversions.
  // The C++ streams get a comma in any case.
  struct Comma : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
  };
  // A global C++ locale with a comma decimal point; the previous locale is kept and restored at
  // the end.
  const std::locale before = std::locale::global(std::locale(std::locale::classic(), new Comma));
  DecimalSeparator = ",";
  // The comma C locale may be missing on the system; its result is only reported in the failure
  // message.
  const bool comma = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
  EXPECT_EQ(Export(ds, 1, 1.5e6, 2.5e6, 2, "b.s1p"), expected) << "C comma locale: " << comma;
  // The C locale, the separator and the C++ locale are all restored, so later tests see '.' again.
  std::setlocale(LC_NUMERIC, "C");
  DecimalSeparator = ".";
  std::locale::global(before);
}

TEST_F(TouchstoneExport, ManyPointsAreWrittenWhole) {
  // Two points of data resampled onto 40,001: beyond any 16-bit point index.
  clsVNADataSet ds;
  model::AddReflection(ds, 1);
  ds.SetupCalSets();
  ds.CalS11()->SetReturnData(Reflection({0, 4e9}, {cplx(0, 0), cplx(1, -1)}));
  const std::vector<std::string> l = Lines(Export(ds, 1, 0, 4e9, 40001, "long.s1p"));
  ASSERT_EQ(l.size(), 3u + 40001u);
  EXPECT_EQ(l[3], "0\t0\t0");
  // Row 32768 lies at 4e9·32768/40000 = 3,276,800,000 Hz, which is 0.8192 of the way from 0 to
  // 1−1j, so it holds 0.8192 and −0.8192.
  const std::vector<std::string> row = Split(l[3 + 32768], "\t");
  ASSERT_EQ(row.size(), 3u);
  // These numbers are parsed and compared with a tolerance rather than compared as text.
  EXPECT_NEAR(StrToDbl(row[0]), 3276800000.0, 1e-3);
  EXPECT_NEAR(StrToDbl(row[1]), 0.8192, 1e-12);
  EXPECT_NEAR(StrToDbl(row[2]), -0.8192, 1e-12);
  EXPECT_EQ(l.back(), "4000000000\t1\t-1");
  // One point is a whole file too.
  const std::vector<std::string> one = Lines(Export(ds, 1, 2e9, 2e9, 1, "one.s1p"));
  ASSERT_EQ(one.size(), 4u);
  EXPECT_EQ(one[3], "2000000000\t0.5\t-0.5");
}

TEST_F(TouchstoneExport, WrittenFilesReadBackAsTheResampledDataSet) {
  TwoPort t(101);
  const double from = 2e6, to = 2.9e9;
  const int32_t points = 57;
  // 57 points from 2 MHz to 2.9 GHz do not fall on the 101-point grid, so every row is
  // interpolated.
  Export(t.ds, 0, from, to, points, "back.s2p");
  clsTouchStone r;
  r.ReadTouchTone(dir.Path(), "back.s2p");
  ASSERT_TRUE(r.IQData);
  ASSERT_EQ(r.IQData->Count(), 4);
  ASSERT_TRUE(r.Zo);
  EXPECT_EQ(r.Zo->IVal, 50);
  // Expected: the data set's own values interpolated linearly between its points, worked out
  // here, in the file's column order.
  const std::vector<const Vec*> cols = {&t.s11, &t.s21, &t.s12, &t.s22};
  const char* names[] = {"S11", "S21", "S12", "S22"};
  for (int32_t c = 0; c < 4; ++c) {
    SCOPED_TRACE(names[c]);
    // IQData items are numbered from 1.
    const clsIQData& got = *r.IQData->Item(c + 1);
    EXPECT_EQ(got.Name(), names[c]);
    ASSERT_EQ(got.Size(), points);
    for (int32_t k = 0; k < points; ++k) {
      // Point k of the evenly spaced export grid: k = 0 gives 2e6, and k = 56 gives 2.9e9.
      const double fk = from + (to - from) * k / (points - 1);
      // The tolerance works out to 1e-12 relative to the frequency, with a floor of 1e-12 Hz.
      EXPECT_NEAR(got.FValue(k), fk, 1e-3 * std::max(1.0, std::abs(fk)) * 1e-9);
      const double x = (fk - t.f.front()) / (t.f[1] - t.f[0]);
      // x is the fractional index on the data grid, taken as evenly spaced. Clamping j to size−2
      // keeps the last point inside the last interval: x = 100 gives j = 99 with weight 1.
      const size_t j = std::min(static_cast<size_t>(x), t.f.size() - 2);
      const cplx want = (*cols[c])[j] + ((*cols[c])[j + 1] - (*cols[c])[j]) * (x - static_cast<double>(j));
      EXPECT_NEAR(got.Value(k).IVal, want.real(), 1e-12);
      EXPECT_NEAR(got.Value(k).QVal, want.imag(), 1e-12);
    }
  }
}

}  // namespace
