// Detector calibration: the IQ table and its instrument image, copies and resampling, the
// "DetectorCalibration" block, the offset, isolation and amplitude corrections, and the IQ
// calibration computed from a sweep and applied to traces.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ostream>
#include <string>

#include "calibration/DetectorIQFit.h"
#include "calibration/clsVNACalData.h"
#include "calibration/clsVNADetectorCalibration.h"
#include "tests/calibration/Synthetic.h"
#include "tests/calibration/TaggedText.h"
#include "tests/support/FakeHooks.h"

namespace {

using namespace synthetic;

// Builds a table bin from its frequency range and its four coefficients in image order. Partial,
// FirstPoint and PointCount keep their defaults.
DetectorIQBin Bin(float fStart, float fStop, float a, float b, float g, float p) {
  DetectorIQBin bin;
  bin.FStart = fStart;
  bin.FStop = fStop;
  bin.IOffset = a;
  bin.QOffset = b;
  bin.GainImbalance = g;
  bin.PhaseSkew = p;
  return bin;
}

// The four bytes of v as stored in memory, for comparing with slices of a table image.
std::vector<uint8_t> Float(float v) {
  std::vector<uint8_t> b(4);
  std::memcpy(b.data(), &v, 4);  // the test hosts are little-endian
  return b;
}

// ---------------------------------------------------------------- the table image

TEST(DetectorIQTable, ImageOfTwoBinsAndBack) {
  clsVNADetectorCalibration d;
  std::vector<uint8_t> untouched{9, 9};
  // With no bins nothing is written: the return is 0 and the vector keeps its bytes.
  EXPECT_EQ(d.GetIQCalibrationTable(untouched), 0);
  EXPECT_EQ(untouched, (std::vector<uint8_t>{9, 9}));

  d.SetIQBins({Bin(1e6f, 2e6f, 0.25f, -0.5f, 0.125f, -0.0625f), Bin(2.5e6f, 4e6f, 1, 2, 3, 4)});
  std::vector<uint8_t> image;
  // The image is an 8-byte header, version 1 and the bin count as four bytes each, then 24 bytes
  // per bin. Each bin is six floats in the order FStart, FStop, IOffset, QOffset, GainImbalance,
  // PhaseSkew, so 8 + 2·24 = 56.
  ASSERT_EQ(d.GetIQCalibrationTable(image), 56);
  ASSERT_EQ(image.size(), 56u);
  EXPECT_EQ(std::vector<uint8_t>(image.begin(), image.begin() + 8), (std::vector<uint8_t>{1, 0, 0, 0, 2, 0, 0, 0}));
  EXPECT_EQ(std::vector<uint8_t>(image.begin() + 8, image.begin() + 12), Float(1e6f));
  // Bytes 28 to 31 hold the sixth float of bin 0 (8 + 5·4), and bin 1 starts at 8 + 24 = 32.
  EXPECT_EQ(std::vector<uint8_t>(image.begin() + 28, image.begin() + 32), Float(-0.0625f));
  EXPECT_EQ(std::vector<uint8_t>(image.begin() + 32, image.begin() + 36), Float(2.5e6f));

  clsVNADetectorCalibration back;
  back.SetIQCalibrationTable(image);
  ASSERT_EQ(back.IQBins().size(), 2u);
  const DetectorIQBin& b0 = back.IQBins()[0];
  EXPECT_EQ(b0.FStart, 1e6f);
  EXPECT_EQ(b0.FStop, 2e6f);
  EXPECT_EQ(b0.IOffset, 0.25f);
  EXPECT_EQ(b0.QOffset, -0.5f);
  EXPECT_EQ(b0.GainImbalance, 0.125f);
  EXPECT_EQ(b0.PhaseSkew, -0.0625f);
  // The image holds no point ranges, so a bin read from it is never Partial and has FirstPoint and
  // PointCount 0.
  EXPECT_FALSE(b0.Partial);
  EXPECT_EQ(b0.FirstPoint, 0);
  EXPECT_EQ(b0.PointCount, 0);
  EXPECT_EQ(back.IQBins()[1].PhaseSkew, 4);

  // The instrument file reader shows the same image as its older, unsigned layout.
  clsVNACalData file;
  // Items are numbered from 1 here, so Item(2) is the second bin. SValue(3) of the first bin is
  // its PhaseSkew.
  file.PutData(image);
  EXPECT_EQ(file.CalibrationType(), clsVNACalData::TypeDetectorIQ);
  EXPECT_EQ(file.Format(), 5);
  ASSERT_EQ(file.CalBins->Count(), 2);
  EXPECT_EQ(file.CalBins->Item(2)->BinStart, 2.5e6);
  EXPECT_EQ(file.CalBins->Item(1)->SValue(3), -0.0625f);
}

TEST(DetectorIQTable, ImagesThatDoNotFitLeaveTheTableEmpty) {
  clsVNADetectorCalibration d;
  d.SetIQBins({Bin(1, 2, 0, 0, 0, 0), Bin(3, 4, 0, 0, 0, 0)});
  std::vector<uint8_t> good;
  d.GetIQCalibrationTable(good);

  // Copies of a good image with one field broken: a count that disagrees with the length, and a
  // version other than 1.
  std::vector<uint8_t> countSays3 = good, version2 = good, noBins{1, 0, 0, 0, 0, 0, 0, 0};
  countSays3[4] = 3;
  version2[0] = 2;
  const struct {
    const char* what;
    std::vector<uint8_t> image;
  } cases[] = {{"count says 3", countSays3},
               {"version 2", version2},
               {"no bytes", {}},
               {"three bytes", {1, 0, 0}},
               {"header cut short", {1, 0, 0, 0, 2}},
               {"no bins", noBins},
               {"one byte too many", [&] {
                  auto v = good;
                  v.push_back(0);
                  return v;
                }()}};
  // Each case first loads a good table, so an empty result shows the bad image cleared it rather
  // than being ignored.
  for (const auto& c : cases) {
    clsVNADetectorCalibration t;
    t.SetIQCalibrationTable(good);
    ASSERT_EQ(t.IQBins().size(), 2u);
    t.SetIQCalibrationTable(c.image);
    EXPECT_TRUE(t.IQBins().empty()) << c.what;
  }

  clsVNADetectorCalibration t;
  t.SetIQCalibrationTable(good);
  // A 32768-byte image throws error 6 instead, and the table is still cleared.
  EXPECT_EQ(CaughtError([&] { t.SetIQCalibrationTable(std::vector<uint8_t>(32768, 0)); }).Number, 6);
  EXPECT_TRUE(t.IQBins().empty());
}

TEST(DetectorIQTable, AnImageHoldsAtMost1364Bins) {
  clsVNADetectorCalibration d;
  // 8 + 1364·24 = 32744 bytes, the largest image that can be written and read back.
  d.SetIQBins(std::vector<DetectorIQBin>(1364, Bin(1, 2, 0, 0, 0, 0)));
  std::vector<uint8_t> image;
  EXPECT_EQ(d.GetIQCalibrationTable(image), 32744);
  clsVNADetectorCalibration back;
  back.SetIQCalibrationTable(image);
  EXPECT_EQ(back.IQBins().size(), 1364u);

  // 1365 bins would need 8 + 1365·24 = 32768 bytes. Writing them throws error 6 before the output
  // vector is touched.
  d.SetIQBins(std::vector<DetectorIQBin>(1365, Bin(1, 2, 0, 0, 0, 0)));
  std::vector<uint8_t> kept{7};
  EXPECT_EQ(CaughtError([&] { d.GetIQCalibrationTable(kept); }).Number, 6);
  EXPECT_EQ(kept, std::vector<uint8_t>{7});
}

// ---------------------------------------------------------------- copies and resampling

clsVNAData::Ptr Reference(const std::vector<double>& f, cplx value) { return Trace(f, Constant(f.size(), value)); }

TEST(DetectorCalibration, CopyTakesTracesAndKeepsATableTheSourceLacks) {
  const std::vector<double> f = Grid(11);
  clsVNADetectorCalibration d;
  d.SetIQBins({Bin(1, 2, 0.5f, 0, 0, 0)});
  d.CalibrationTemperature = 31;
  d.CalibrationTime = 45000.5;
  d.OffsetData = Reference(f, 0.1);
  // A null source clears the traces but keeps the IQ bins and the calibration temperature.
  d.CopyFrom(nullptr);
  EXPECT_FALSE(d.OffsetData);
  EXPECT_EQ(d.IQBins().size(), 1u);
  EXPECT_EQ(d.CalibrationTemperature, 31);

  clsVNADetectorCalibration src;
  src.AmpRefData = Reference(f, 0.5);
  src.DeepIsolationData = Reference(f, 0.01);
  src.CalibrationTemperature = 25;
  d.OffsetData = Reference(f, 0.1);
  // Copying replaces d's traces with copies of src's, so OffsetData, which src lacks, ends up
  // unset. It also takes src's temperature and time, even when those are defaults, while d's bins
  // stay because src has none.
  d.CopyFrom(&src);
  EXPECT_FALSE(d.OffsetData);
  ASSERT_TRUE(d.AmpRefData);
  EXPECT_NE(d.AmpRefData, src.AmpRefData);
  EXPECT_EQ(FromIQ(*d.AmpRefData->RIQData()), Constant(11, 0.5));
  EXPECT_TRUE(d.DeepIsolationData);
  EXPECT_EQ(d.IQBins().size(), 1u);
  EXPECT_EQ(d.CalibrationTemperature, 25);
  EXPECT_EQ(d.CalibrationTime, 0);

  src.SetIQBins({Bin(5, 6, 0, 0, 0, 0), Bin(7, 8, 0, 0, 0, 0)});
  // Once src has bins, they replace d's.
  d.CopyFrom(&src);
  EXPECT_EQ(d.IQBins().size(), 2u);
  // Copying from itself keeps the traces.
  d.CopyFrom(&d);
  EXPECT_TRUE(d.AmpRefData);
}

TEST(DetectorCalibration, ResamplingCarriesTheAmplitudeCorrection) {
  const std::vector<double> f = Grid(101, 1e6, 101e6);
  clsVNADetectorCalibration d;
  d.AmpRefData = Reference(f, 0.5);
  // The correction is 1 / reference, so a reference of 0.5 gives 2 at every point.
  d.CalculateAmpCal();
  d.OffsetData = Reference(f, cplx(0.01, 0.02));
  d.SetIQBins({Bin(1e6f, 1e8f, 0, 0, 0.1f, 0)});
  d.CalibrationTemperature = 40;

  // 10 steps from 5 to 55 MHz give 11 points. The amplitude correction and the offset are
  // resampled, while the bins and the temperature carry over unchanged.
  const clsVNADetectorCalibration::Ptr r = d.GetInterpolation(5e6, 55e6, 10);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->CalibrationTemperature, 40);
  ASSERT_TRUE(r->AmpCalData);
  EXPECT_EQ(r->AmpCalData->NrSamples(), 11);
  EXPECT_LT(MaxError(FromIQ(*r->AmpCalData->RIQData()), Constant(11, 2)), 1e-12);
  ASSERT_TRUE(r->OffsetData);
  EXPECT_EQ(r->OffsetData->NrSamples(), 11);
  // No IQData in the source, so none in the copy.
  EXPECT_FALSE(r->IQData);
  ASSERT_EQ(r->IQBins().size(), 1u);
  EXPECT_EQ(r->IQBins()[0].GainImbalance, 0.1f);
  // The source keeps its 101 points.
  EXPECT_EQ(d.AmpCalData->NrSamples(), 101);
}

// ---------------------------------------------------------------- the block

TEST(DetectorCalibrationBlock, WritesOffsetAndReferenceAndRebuildsTheCorrection) {
  TaggedText io;
  clsVNADetectorCalibration empty;
  // Lines end in CR LF. An empty calibration writes only its opening line with the name and its
  // closing line.
  EXPECT_EQ(io.Write([&](clsFile& f) { empty.SaveToFile(f, "DetCal", 0); }),
            "<DetectorCalibration DetCal\r\n!DetectorCalibration\r\n");

  const std::vector<double> f = Grid(5);
  clsVNADetectorCalibration d;
  d.OffsetData = Reference(f, cplx(0.01, -0.02));
  d.AmpRefData = Reference(f, cplx(0, 1));
  d.DeepIsolationData = Reference(f, 0.3);
  d.SetIQBins({Bin(1, 2, 0, 0, 0, 0)});
  const std::string text = io.Write([&](clsFile& file) { d.SaveToFile(file, "DetCal", 0); });
  // The offset trace comes first, straight after the opening line.
  EXPECT_EQ(text.rfind("<DetectorCalibration DetCal\r\n<VNAData Offset\r\n", 0), 0u);
  EXPECT_NE(text.find("<VNAData AmpRef\r\n"), std::string::npos);

  clsVNADetectorCalibration back;
  // Set before reading, to show that the read leaves DeepIsolationData as it was.
  back.DeepIsolationData = Reference(f, 0.7);
  io.Read(text, [&](clsFile& file) { back.ReadFromFile(file); });
  ASSERT_TRUE(back.OffsetData);
  EXPECT_EQ(FromIQ(*back.OffsetData->RIQData()), Constant(5, cplx(0.01, -0.02)));
  ASSERT_TRUE(back.AmpCalData);
  // Only the reference is stored. Reading rebuilds the correction from it as 1 / j = -j.
  EXPECT_EQ(FromIQ(*back.AmpCalData->RIQData()), Constant(5, cplx(0, -1)));
  EXPECT_EQ(FromIQ(*back.DeepIsolationData->RIQData()), Constant(5, 0.7));
  // The block brings no IQ bins back.
  EXPECT_TRUE(back.IQBins().empty());

  // A block with only the reference leaves the offset; other traces and lines are read past,
  // and the reader stops at its end line.
  const std::string refOnly = "<VNAData AmpRef\r\nNormState 1\r\nRawIQ 0\r\n0.5 0\r\n!VNAData\r\n"
                              "<VNAData Other\r\nRawIQ 0\r\n1 1\r\n!VNAData\r\nNoise 3\r\n"
                              "!DetectorCalibration\r\nAfter\r\n";
  clsVNADetectorCalibration partial;
  const clsVNAData::Ptr offset = Reference(f, 0.4);
  partial.OffsetData = offset;
  const std::string after = io.Read("<DetectorCalibration X\r\n" + refOnly, [&](clsFile& file) {
    partial.ReadFromFile(file);
    // Returns the line after the block's end line, which shows where the reader stopped.
    return file.ReadLine();
  });
  EXPECT_EQ(after, "After");
  // Same pointer: with no Offset trace in the block, the old one stays.
  EXPECT_EQ(partial.OffsetData, offset);
  ASSERT_TRUE(partial.AmpCalData);
  // One sample of 0.5 in the reference gives a correction of 2.
  EXPECT_EQ(FromIQ(*partial.AmpCalData->RIQData()), Vec{cplx(2, 0)});
}

TEST(DetectorCalibrationBlock, ABlockCutShortChangesNothing) {
  TaggedText io;
  const std::vector<double> f = Grid(5);
  clsVNADetectorCalibration d;
  d.OffsetData = Reference(f, 0.1);
  d.AmpRefData = Reference(f, 0.5);
  std::string text = io.Write([&](clsFile& file) { d.SaveToFile(file, "DetCal", 0); });
  // Finds the reference trace's closing line, so the second cut ends inside that trace.
  const size_t inReference = text.find("!VNAData", text.find("<VNAData AmpRef"));
  for (const std::string& cut : {text.substr(0, text.find("!DetectorCalibration")), text.substr(0, inReference)}) {
    clsVNADetectorCalibration t;
    const clsVNAData::Ptr offset = Reference(f, 0.9);
    t.OffsetData = offset;
    // Both cuts end the file before the closing line, which throws "Unexpected End of File" with
    // ObjectErrorBase.
    const Error e = CaughtError([&] { io.Read(cut, [&](clsFile& file) { t.ReadFromFile(file); }); });
    EXPECT_EQ(e.Number, ObjectErrorBase);
    EXPECT_EQ(e.Description, "Unexpected End of File");
    // The offset trace lies before each cut, yet it is not applied. The calibration keeps its old
    // traces, so the block takes effect only once it is read to its end.
    EXPECT_EQ(t.OffsetData, offset);
    EXPECT_FALSE(t.AmpRefData);
    EXPECT_FALSE(t.AmpCalData);
  }
}

// ---------------------------------------------------------------- offset, isolation, amplitude

TEST(DetectorCorrections, AmplitudeReferences) {
  const std::vector<double> f = Grid(4);
  const Vec data{cplx(1, 0), cplx(0, 2), cplx(-3, 0), cplx(1, -1)};
  const struct {
    const char* what;
    cplx reference;
    cplx correction;
  } cases[] = {{"half", 0.5, 2}, {"quarter turn", cplx(0, 1), cplx(0, -1)}, {"zero", 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    clsVNADetectorCalibration d;
    d.AmpRefData = Reference(f, c.reference);
    d.AmpRefData->TimeStamp = 45123.25;
    d.AmpRefData->Temperature = 33;
    d.CalculateAmpCal();
    ASSERT_TRUE(d.AmpCalData);
    EXPECT_EQ(FromIQ(*d.AmpCalData->RIQData()), Constant(4, c.correction));
    // The correction trace takes the reference's time stamp and temperature.
    EXPECT_EQ(d.AmpCalData->TimeStamp, 45123.25);
    EXPECT_EQ(d.AmpCalData->Temperature, 33);

    auto t = Trace(f, data);
    // CalibrateAmpPhase multiplies each sample by the complex correction.
    d.CalibrateAmpPhase(*t);
    Vec want;
    for (const cplx& v : data) want.push_back(v * c.correction);
    EXPECT_LT(MaxError(FromIQ(*t->RIQData()), want), 1e-15);

    auto m = Trace(f, data);
    // CalibrateAmp scales only by the correction's magnitude, so each sample keeps its phase. With
    // a zero correction every sample becomes 0 and has no phase to check.
    d.CalibrateAmp(*m);
    const Vec got = FromIQ(*m->RIQData());
    for (size_t k = 0; k < data.size(); ++k) {
      EXPECT_NEAR(std::abs(got[k]), std::abs(data[k]) * std::abs(c.correction), 1e-15);
      if (c.correction != 0.0) {
        EXPECT_LT(std::abs(got[k] / std::abs(got[k]) - data[k] / std::abs(data[k])), 1e-14);
      }
    }
  }

  clsVNADetectorCalibration d;
  // AmpCalData is set directly, with no reference behind it.
  d.AmpCalData = Reference(f, 3);
  // Without a reference, the correction is cleared, not kept.
  d.CalculateAmpCal();
  EXPECT_FALSE(d.AmpCalData);
}

TEST(DetectorCorrections, OffsetAndIsolationAreSubtractedAndMissingOnesChangeNothing) {
  const std::vector<double> f = Grid(3);
  clsVNADetectorCalibration d;
  auto t = Trace(f, {cplx(1, 1), cplx(2, 2), cplx(3, 3)});
  const clsIQData::Ptr raw = t->RIQData();
  // With no traces or bins, each correction returns with the trace unchanged, down to the same IQ
  // data object.
  d.CalibrateOffset(*t);
  d.CalibrateDeepIsolation(*t);
  d.CalibrateAmp(*t);
  d.CalibrateAmpPhase(*t);
  d.CalibrateIQ(*t);
  EXPECT_EQ(t->RIQData(), raw);

  d.OffsetData = Reference(f, cplx(0.5, 0));
  d.DeepIsolationData = Reference(f, cplx(0, 0.25));
  d.CalibrateOffset(*t);
  d.CalibrateDeepIsolation(*t);
  // Both are subtracted: (1 + 1j) - 0.5 - 0.25j = 0.5 + 0.75j.
  EXPECT_EQ(FromIQ(*t->RIQData()), (Vec{cplx(0.5, 0.75), cplx(1.5, 1.75), cplx(2.5, 2.75)}));
  // The raw object is untouched, so the corrections give the trace new IQ data rather than writing
  // into the old.
  EXPECT_EQ(FromIQ(*raw), (Vec{cplx(1, 1), cplx(2, 2), cplx(3, 3)}));
}

// ---------------------------------------------------------------- applying the IQ table

// Independent forms of the two correction models.
cplx FullModel(cplx v, double a, double b, double g, double p) {
  const double s = std::sqrt(1 + g), x = v.real() - a, y = v.imag() - b;
  return {x * std::cos(-p) / s + y * std::sin(-p) * s, x * std::sin(-p) / s + y * std::cos(-p) * s};
}
cplx FirstOrder(cplx v, double g, double p) {
  // Drops the offsets and replaces 1/s and s by their first-order forms, 1 - g/2 and 1 + g/2.
  return {(1 - g / 2) * v.real() * std::cos(-p) + (1 + g / 2) * v.imag() * std::sin(-p),
          (1 - g / 2) * v.real() * std::sin(-p) + (1 + g / 2) * v.imag() * std::cos(-p)};
}

TEST(DetectorIQCorrection, BinsByFrequencyAndOffsetsOnlyAtOneFrequency) {
  clsVNADetectorCalibration d;
  d.SetIQBins({Bin(1e6f, 2e6f, 0.1f, 0.2f, 0.2f, 0.1f), Bin(2.5e6f, 4e6f, -0.1f, 0.3f, -0.3f, -0.05f)});
  // 0.5 MHz lies below every bin, 2 MHz is bin 0's FStop, 2.2 MHz falls in the gap between the
  // bins, and 9 MHz is above both. The bin array gives where each point should land.
  const std::vector<double> f{0.5e6, 2e6, 2.2e6, 3e6, 9e6};
  const Vec v{cplx(1, 0.5), cplx(-0.3, 0.8), cplx(0.7, -0.2), cplx(0.1, 0.1), cplx(-1, -1)};
  const size_t bin[] = {0, 0, 1, 1, 1};
  const float g[] = {0.2f, -0.3f}, p[] = {0.1f, -0.05f}, a[] = {0.1f, -0.1f}, b[] = {0.2f, 0.3f};

  auto sweep = Trace(f, v);
  d.CalibrateIQ(*sweep);
  auto first = Trace(f, v);
  d.CalibrateIQNoDC(*first);
  const Vec got = FromIQ(*sweep->RIQData()), gotFirst = FromIQ(*first->RIQData());
  for (size_t k = 0; k < v.size(); ++k) {
    // On a frequency sweep the full model is applied, but without offsets.
    EXPECT_LT(std::abs(got[k] - FullModel(v[k], 0, 0, g[bin[k]], p[bin[k]])), 1e-15) << k;
    EXPECT_LT(std::abs(gotFirst[k] - FirstOrder(v[k], g[bin[k]], p[bin[k]])), 1e-15) << k;
  }

  // At one frequency every point takes the first bin reaching it, offsets included.
  for (const auto& [freq, b0] : {std::pair{1.5e6, size_t{0}}, std::pair{3e6, size_t{1}}, std::pair{7e9, size_t{1}}}) {
    // 1.5 MHz lies in bin 0, 3 MHz in bin 1, and 7 GHz, above both bins, falls to the last one.
    auto fixed = Trace(f, v);
    // One frequency for the whole trace: every point uses the same bin, and here the offsets are
    // subtracted too.
    fixed->SetFrequency(freq);
    d.CalibrateIQ(*fixed);
    const Vec r = FromIQ(*fixed->RIQData());
    for (size_t k = 0; k < v.size(); ++k)
      EXPECT_LT(std::abs(r[k] - FullModel(v[k], a[b0], b[b0], g[b0], p[b0])), 1e-15) << freq;
    auto noDC = Trace(f, v);
    noDC->SetFrequency(freq);
    d.CalibrateIQNoDC(*noDC);
    EXPECT_LT(std::abs(FromIQ(*noDC->RIQData())[0] - FirstOrder(v[0], g[b0], p[b0])), 1e-15);
  }

  // A frequency sweep keeps its offsets: with g = p = 0 nothing changes.
  clsVNADetectorCalibration offsetsOnly;
  // A bin with offsets only.
  offsetsOnly.SetIQBins({Bin(1e6f, 9e6f, 0.5f, 0.5f, 0, 0)});
  auto kept = Trace(f, v);
  offsetsOnly.CalibrateIQ(*kept);
  EXPECT_EQ(FromIQ(*kept->RIQData()), v);

  clsVNADetectorCalibration broken;
  // A gain of -1.5 makes 1 + g negative, and correcting throws error 5.
  broken.SetIQBins({Bin(1e6f, 9e6f, 0, 0, -1.5f, 0)});
  EXPECT_EQ(CaughtError([&] { broken.CalibrateIQ(*Trace(f, v)); }).Number, 5);
}

// ---------------------------------------------------------------- computing the IQ table

// A calibration sweep turning clockwise (as through a delay) through whole revolutions of
// `period` points at a slowly falling magnitude, as a detector with these imperfections reads it.
clsVNAData::Ptr IQSweep(int32_t points, int32_t period, double a, double b, double g, double p) {
  const double s = std::sqrt(1 + g), c = std::cos(-p), sn = std::sin(-p), det = c * c - sn * sn;
  std::vector<double> f, i, q;
  for (int32_t k = 0; k < points; ++k) {
    // The phase starts at 0.3 rad less half a step and falls by 2π / period each point. The
    // magnitude falls linearly from 1 to just over 0.9.
    const double phase = -kTwoPi * (k + 0.5) / period + 0.3, r = 1 - 0.1 * k / points;
    const double x = r * std::cos(phase), y = r * std::sin(phase);
    // The inverse of the correction model.
    i.push_back((c * s * x - sn * s * y) / det + a);
    q.push_back((-sn / s * x + c / s * y) / det + b);
    // Frequencies step 1 MHz from 1 MHz.
    f.push_back(1e6 + 1e6 * k);
  }
  auto t = std::make_shared<clsVNAData>();
  t->SetFData(f);
  t->SetIRData(i);
  t->SetQRData(q);
  return t;
}

// The mean relative distance of the magnitudes from their running mean over one period.
double Ripple(const clsVNAData& t, int32_t period) {
  const Vec v = FromIQ(*t.RIQData());
  double sum = 0;
  size_t n = 0;
  // Only points at least one period from both ends are taken, so each window of period points
  // around k stays inside the sweep.
  for (size_t k = static_cast<size_t>(period); k + static_cast<size_t>(period) < v.size(); ++k) {
    double mean = 0;
    // The window runs from k - period/2 up to, but not including, k + period/2.
    for (size_t j = k - static_cast<size_t>(period) / 2; j < k + static_cast<size_t>(period) / 2; ++j) mean += std::abs(v[j]);
    mean /= period;
    sum += std::abs(std::abs(v[k]) - mean) / mean;
    ++n;
  }
  return sum / static_cast<double>(n);
}

TEST(DetectorIQCalibration, FitsTheImbalanceOfAWholeRevolutionSweep) {
  const double g = 0.1, p = 0.05;
  // 2000 points of period 100, that is 20 revolutions' worth, not lined up with the start.
  const clsVNAData::Ptr sweep = IQSweep(2000, 100, 0, 0, g, p);
  clsVNADetectorCalibration d;
  d.CalculateIQCal(sweep.get());
  const std::vector<DetectorIQBin>& bins = d.IQBins();
  // The part before the first crossing, 19 whole revolutions and the rest.
  ASSERT_EQ(bins.size(), 21u);
  EXPECT_TRUE(bins.front().Partial);
  EXPECT_TRUE(bins.back().Partial);
  // Bins are consecutive point ranges starting at point 0. Each full bin holds one period, and its
  // FStart and FStop are the frequencies of its first and last points, as floats.
  EXPECT_EQ(bins.front().FirstPoint, 0);
  for (size_t k = 1; k + 1 < bins.size(); ++k) {
    EXPECT_FALSE(bins[k].Partial);
    EXPECT_EQ(bins[k].PointCount, 100);
    EXPECT_EQ(bins[k].FirstPoint, bins[k - 1].FirstPoint + bins[k - 1].PointCount);
    EXPECT_EQ(bins[k].FStart, static_cast<float>(1e6 + 1e6 * bins[k].FirstPoint));
    EXPECT_EQ(bins[k].FStop, static_cast<float>(1e6 + 1e6 * (bins[k].FirstPoint + 99)));
    // The fit need only come within 15% of the imperfections put in.
    EXPECT_NEAR(bins[k].GainImbalance, g, 0.15 * g);
    EXPECT_NEAR(bins[k].PhaseSkew, p, 0.15 * p);
    EXPECT_NEAR(bins[k].IOffset, 0, 0.01);
  }
  // The partial ends take their neighbours' fits (as they were before smoothing).
  EXPECT_NEAR(bins.front().GainImbalance, bins[1].GainImbalance, 1e-4);
  EXPECT_NEAR(bins.back().PhaseSkew, bins[bins.size() - 2].PhaseSkew, 1e-4);

  // The table takes most of the ripple out of the sweep.
  const double before = Ripple(*sweep, 100);
  clsVNAData::Ptr corrected = sweep->GetCopy();
  d.CalibrateIQ(*corrected);
  // The uncorrected sweep must show enough ripple to be worth correcting.
  EXPECT_GT(before, 0.02);
  EXPECT_LT(Ripple(*corrected, 100), before / 5);

  ASSERT_TRUE(d.IQBalance);
  // These are the sizes the fit leaves: 2001 for IRData and INData and 2000 for GIData, all on the
  // sweep's frequencies.
  EXPECT_EQ(d.IQBalance->IRData().size(), 2001u);
  EXPECT_EQ(d.IQBalance->INData().size(), 2001u);
  EXPECT_EQ(d.IQBalance->GIData().size(), 2000u);
  EXPECT_EQ(d.IQBalance->FData(), sweep->FData());
  // The display holds one sample per bin, with the bin's gain imbalance in GIData.
  const clsVNAData::Ptr table = d.CreateIQBalanceDisplay();
  ASSERT_TRUE(table);
  EXPECT_EQ(table->NrSamples(), 21);
  EXPECT_EQ(table->GIData()[5], bins[5].GainImbalance);
  // ResetIQ drops the balance data but keeps the table.
  d.ResetIQ();
  EXPECT_FALSE(d.IQBalance);
  EXPECT_EQ(d.IQBins().size(), 21u);

  // The fit finds the DC offsets too (they are applied to data taken at one frequency).
  clsVNADetectorCalibration withOffsets;
  withOffsets.CalculateIQCal(IQSweep(2000, 100, 0.05, -0.03, g, p).get());
  EXPECT_NEAR(withOffsets.IQBins()[10].IOffset, 0.05, 0.01);
  EXPECT_NEAR(withOffsets.IQBins()[10].QOffset, -0.03, 0.01);
}

// A sweep of unit magnitude through the given phases (degrees); 0 and 180 give points exactly
// on the I axis. Frequencies 1, 2, 3 ... MHz.
clsVNAData::Ptr PhaseSweep(const std::vector<double>& degrees) {
  std::vector<double> f, i, q;
  for (size_t k = 0; k < degrees.size(); ++k) {
    const double d = degrees[k];
    const double t = d * clsIQ::Pi / 180;
    // 0 and 180 degrees are set exactly, since the sine of π in double precision is not exactly 0.
    i.push_back(d == 0 ? 1 : d == 180 ? -1 : std::cos(t));
    q.push_back(d == 0 || d == 180 ? 0 : std::sin(t));
    f.push_back(1e6 * static_cast<double>(k + 1));
  }
  auto t = std::make_shared<clsVNAData>();
  t->SetFData(f);
  t->SetIRData(i);
  t->SetQRData(q);
  return t;
}

// A bin's point range, comparable and printable, so a failed comparison lists each range.
struct Range {
  int16_t first, count;
  bool partial;
  bool operator==(const Range&) const = default;
};
// Prints as (first, count), with ", partial" added when the flag is set.
std::ostream& operator<<(std::ostream& o, const Range& r) {
  return o << "(" << r.first << ", " << r.count << (r.partial ? ", partial)" : ")");
}
std::vector<Range> Ranges(const std::vector<DetectorIQBin>& bins) {
  std::vector<Range> out;
  for (const DetectorIQBin& b : bins) out.push_back({b.FirstPoint, b.PointCount, b.Partial});
  return out;
}

// Bins worked out by hand from the crossing rule: the phase must rise above 0 from at or below
// it, and a point with Q = 0 has phase 0 even at -1 + 0j.
TEST(DetectorIQCalibration, ExactAxisPointsCountWithPhaseZero) {
  // Clockwise in steps of 45 degrees from 0: every fourth point is exactly -1 + 0j.
  std::vector<double> phases;
  for (int k = 0; k < 41; ++k) {
    // Phases run 0, -45, -90, -135, then -180 folded to 180, then 135, 90, 45, and so on. fmod of
    // -360 gives -0, which compares equal to 0.
    double d = std::fmod(-45.0 * k, 360.0);
    if (d <= -180) d += 360;
    phases.push_back(d);
  }
  clsVNADetectorCalibration d;
  d.CalculateIQCal(PhaseSweep(phases).get());
  // Were -1 + 0j at phase 180, the first crossing would be at point 4, not 5.
  EXPECT_EQ(Ranges(d.IQBins()),
            (std::vector<Range>{{0, 5, true}, {5, 7, false}, {12, 8, false}, {20, 8, false}, {28, 8, false},
                                {36, 5, true}}));
  // On the unit circle every bin lies on its reference: nothing to correct, in any bin.
  for (const DetectorIQBin& b : d.IQBins()) {
    EXPECT_EQ(b.IOffset, 0);
    EXPECT_EQ(b.QOffset, 0);
    EXPECT_EQ(b.GainImbalance, 0);
    EXPECT_EQ(b.PhaseSkew, 0);
  }
  // Bin 2 runs from point 12 to point 19, that is from 13 to 20 MHz.
  EXPECT_EQ(d.IQBins()[2].FStart, 13e6f);
  EXPECT_EQ(d.IQBins()[2].FStop, 20e6f);
}

TEST(DetectorIQCalibration, AShortPeriodJoinsTheNext) {
  // One revolution in eight steps; the phase crosses 0 upwards between -22.5 and 22.5.
  const std::vector<double> revolution = {22.5, 67.5, 112.5, 157.5, -157.5, -112.5, -67.5, -22.5};
  std::vector<double> phases;
  for (int r = 0; r < 2; ++r) phases.insert(phases.end(), revolution.begin(), revolution.end());
  // The phase wobbles back across 0 once: a period of two points.
  phases.insert(phases.end(), {22.5, -10, 20, 67.5, 112.5, 157.5, -157.5, -112.5, -67.5, -22.5});
  for (int r = 0; r < 2; ++r) phases.insert(phases.end(), revolution.begin(), revolution.end());
  phases.push_back(22.5);  // starts no period of its own
  clsVNADetectorCalibration d;
  d.CalculateIQCal(PhaseSweep(phases).get());
  // Before merging (0,8) (8,8) (16,2) (18,8) (26,8) (34,8): a mean of 7, so under 6.3 is short.
  EXPECT_EQ(Ranges(d.IQBins()),
            (std::vector<Range>{{0, 8, true}, {8, 8, false}, {16, 10, false}, {26, 8, false}, {34, 8, false}}));
  // The merged bin runs from point 16 to point 25, that is from 17 to 26 MHz.
  EXPECT_EQ(d.IQBins()[2].FStart, 17e6f);
  EXPECT_EQ(d.IQBins()[2].FStop, 26e6f);
}

TEST(DetectorIQCalibration, WithoutTwoCrossingsThereIsNoTable) {
  clsVNADetectorCalibration d;
  // Loaded first, so an empty result shows the failed fit cleared the old table.
  d.SetIQBins({Bin(1, 2, 0, 0, 0, 0)});
  // Half a revolution only.
  d.CalculateIQCal(IQSweep(60, 100, 0, 0, 0, 0).get());
  EXPECT_TRUE(d.IQBins().empty());
  EXPECT_FALSE(d.IQBalance);
  EXPECT_FALSE(d.CreateIQBalanceDisplay());

  d.SetIQBins({Bin(1, 2, 0, 0, 0, 0)});
  // A null sweep clears the table as well.
  d.CalculateIQCal(nullptr);
  EXPECT_TRUE(d.IQBins().empty());
}

TEST(DetectorIQCalibration, BalanceOfATableWithoutPointRangesIsReported) {
  // Records message boxes, so the test can see what is reported.
  FakeHooks hooks;
  clsVNADetectorCalibration d;
  d.SetIQBins({Bin(1e6f, 9e6f, 0, 0, 0.1f, 0)});
  const clsVNAData::Ptr balance = d.CreateIQBalanceDisplay();
  ASSERT_TRUE(balance);
  // A bin without point ranges is shown at the middle of its range, (1 + 9) / 2 = 5 MHz, with no
  // message.
  EXPECT_EQ(balance->FData(), std::vector<double>{5e6});
  EXPECT_TRUE(hooks.boxes.empty());
  // Given a sweep, these bins have no point ranges to match against it, so no display is made and
  // one message box naming the class is shown.
  EXPECT_FALSE(d.CreateIQBalanceDisplay(IQSweep(300, 100, 0, 0, 0, 0).get()));
  ASSERT_EQ(hooks.boxes.size(), 1u);
  EXPECT_NE(hooks.boxes[0].prompt.find("clsVNADetectorCalibration"), std::string::npos);
}

// ---------------------------------------------------------------- the fit's steps

TEST(DetectorIQFitSteps, StepFromTheSpansOfIAndQ) {
  // Points on an ellipse: I from -0.8 to 1.2, Q from -0.5 to 0.5.
  std::vector<double> X, Y;
  for (int k = 0; k <= 8; ++k) {
    const double t = -kTwoPi * k / 8 + clsIQ::Pi;
    X.push_back(0.2 + std::cos(t));
    Y.push_back(0.5 * std::sin(t));
  }
  DetectorIQFit::Params step;
  DetectorIQFit::EstimateIQStep(8, X, Y, step);
  EXPECT_NEAR(step.a, 0.02, 1e-15);
  EXPECT_NEAR(step.b, 0, 1e-15);
  EXPECT_NEAR(step.g, 0.1, 1e-15);

  // All Q equal: the gain cannot be estimated; what was found before stays.
  DetectorIQFit::Params flat;
  const Error e = CaughtError([&] { DetectorIQFit::EstimateIQStep(3, {1, 2, 3, 4}, {1, 1, 1, 1}, flat); });
  EXPECT_EQ(e.Number, 11);
  EXPECT_NEAR(flat.a, 0.2, 1e-15);
  EXPECT_NEAR(flat.b, 0.1, 1e-15);
}

TEST(DetectorIQFitSteps, AmplitudeAtPhaseWithinOneClockwiseRevolution) {
  // First and last point at 170°: one clockwise revolution from 170° to -190°.
  const size_t n = 8;
  // Only the end points carry a direction; the rest stay at 0.
  std::vector<double> A, u(n + 1, 0), v(n + 1, 0);
  // A rises by 10 per point, so each result is ten times the position the phase maps to.
  for (size_t k = 0; k <= n; ++k) A.push_back(10.0 * static_cast<double>(k));
  const double t = 170 * clsIQ::Pi / 180;
  u[0] = u[n] = std::cos(t);
  v[0] = v[n] = std::sin(t);
  EXPECT_DOUBLE_EQ(DetectorIQFit::AmplitudeAtPhase(0, n, A, u, v), 40);    // pos n/2
  EXPECT_DOUBLE_EQ(DetectorIQFit::AmplitudeAtPhase(90, n, A, u, v), 20);   // pos n/4
  EXPECT_DOUBLE_EQ(DetectorIQFit::AmplitudeAtPhase(180, n, A, u, v), 0);   // pos 0
  EXPECT_DOUBLE_EQ(DetectorIQFit::AmplitudeAtPhase(-45, n, A, u, v), 50);  // pos 5n/8
  // Position 3.5, halfway between 30 and 40.
  EXPECT_DOUBLE_EQ(DetectorIQFit::AmplitudeAtPhase(22.5, n, A, u, v), 35); // between two points
  // A phase outside the revolution gives 0.
  EXPECT_EQ(DetectorIQFit::AmplitudeAtPhase(-200, n, A, u, v), 0);         // beyond the period
}

}  // namespace
