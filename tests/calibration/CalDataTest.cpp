// The instrument's binary calibration files: images encoded and decoded against byte images
// written out by hand, bin lookup, the text dump, and the refusal of images that are cut short,
// carry no signature or disagree with their own length.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "calibration/clsVNACalData.h"
#include "tests/calibration/TaggedText.h"
#include "tests/support/FakeHooks.h"
#include "tests/support/ScopedOptions.h"

namespace {

using Bytes = std::vector<uint8_t>;
using V = std::vector<double>;

// "30 00 78 56 ..." to bytes.
Bytes Hex(const std::string& text) {
  Bytes b;
  std::istringstream in(text);
  std::string byte;
  while (in >> byte) b.push_back(static_cast<uint8_t>(std::stoul(byte, nullptr, 16)));
  return b;
}

// A 3-point trace from 1 MHz to 3 MHz with raw samples 0.5 - j0.25, 1, -1 + j2.
clsVNAData ThreePoints() {
  clsVNAData t;
  t.SetFData({1e6, 2e6, 3e6});
  t.SetIRData({0.5, 1, -1});
  t.SetQRData({-0.25, 0, 2});
  return t;
}

// Its format-8 image with channel 1, type 3 (open) and parameter -7.
const char* const kOpenImage =
    "30 00 78 56 01 00 03 08 F9 FF FF FF  00 24 74 49  00 1B 37 4A  02 00 00 00"
    "  00 00 00 3F 00 00 80 BE  00 00 80 3F 00 00 00 00  00 00 80 BF 00 00 00 40";

// A generator power table: [100, 200) -0.5 dB, [200, 300) +0.25 dB, then the terminator.
const char* const kPowerImage =
    "30 00 78 56 04 00 01 01 00 00 00 00"
    "  64 00 00 00 C8 00 00 00 0C FE FF FF"
    "  C8 00 00 00 2C 01 00 00 FA 00 00 00"
    "  00 00 00 00 00 00 00 00 00 00 00 00";

// A detector IQ table of two bins: version 1, count 2, six floats a bin.
const char* const kDetectorImage =
    "01 00 00 00 02 00 00 00"
    "  00 24 74 49 00 24 F4 49 00 00 00 3F 00 00 80 BE 00 00 00 3E 00 00 80 40"
    "  00 24 F4 49 00 1B 37 4A 00 00 00 00 00 00 80 3F 00 00 80 BF 00 00 00 40";

TEST(CalData, ANewObjectIsEmpty) {
  clsVNACalData d;
  // An empty object dumps as Empty and writes a 12-byte header alone, whose first two bytes 0C 00
  // are that size, little-endian, and whose 78 56 read back as the signature 0x5678.
  EXPECT_EQ(d.GetText(), "Empty\r\n");
  ASSERT_TRUE(d.CalBins);
  EXPECT_EQ(d.CalBins->Count(), 0);
  EXPECT_FALSE(d.VNAData);
  EXPECT_EQ(d.GetData(), Hex("0C 00 78 56 00 00 00 00 00 00 00 00"));
  EXPECT_EQ(d.Size(), 12);
}

TEST(CalData, APortCalibrationTraceMakesItsImage) {
  clsVNACalData d;
  d.PutVNAData(ThreePoints(), 1, 3, -7);
  // Storing a trace replaces the bin table, which goes null.
  EXPECT_FALSE(d.CalBins);
  // Before any image is built the dump still says Empty; the header fields appear once GetData has
  // filled them, as the next dump shows.
  EXPECT_EQ(d.GetText(), "Empty\r\n  Samples:    3\r\n\r\n1. 0.5 - -0.25\r\n2. 1 - 0\r\n3. -1 - 2\r\n\r\n");
  // 48 bytes: the 12-byte header, a 12-byte sweep header, then 8 bytes per sample for three
  // samples; the dump counts two steps for three samples.
  EXPECT_EQ(d.GetData(), Hex(kOpenImage));
  EXPECT_EQ(d.GetText(),
            "Header: \r\n  Size:       48\r\n  Signature:  5678\r\n  Channels:   1\r\n  CalType:    3\r\n"
            "  Format:     8\r\n  Parameter:  -7\r\n  ParamStart: 1000000\r\n  ParamEnd:   3000000\r\n"
            "  ParamSteps: 2\r\n  Samples:    3\r\n\r\n1. 0.5 - -0.25\r\n2. 1 - 0\r\n3. -1 - 2\r\n\r\n");
}

TEST(CalData, APortCalibrationImageGivesItsTrace) {
  clsVNACalData d;
  d.PutData(Hex(kOpenImage));
  EXPECT_EQ(d.Size(), 48);
  EXPECT_EQ(d.Signature(), 0x5678);
  EXPECT_EQ(d.Channels(), 1);
  EXPECT_EQ(d.CalibrationType(), 3);
  EXPECT_EQ(d.Format(), 8);
  EXPECT_EQ(d.Parameter(), -7);
  EXPECT_FALSE(d.CalBins);
  ASSERT_TRUE(d.VNAData);
  EXPECT_EQ(d.VNAData->FData(), (V{1e6, 2e6, 3e6}));
  EXPECT_EQ(d.VNAData->IRData(), (V{0.5, 1, -1}));
  EXPECT_EQ(d.VNAData->QRData(), (V{-0.25, 0, 2}));
  EXPECT_EQ(d.VNAData->Parameter(), -7);
  EXPECT_EQ(d.GetData(), Hex(kOpenImage));
}

TEST(CalData, SweptImagesOfOneAndNoPoints) {
  clsVNAData one;
  one.SetFData({2e6});
  one.SetIRData({1});
  one.SetQRData({-1});
  clsVNACalData d;
  d.PutVNAData(one, 1, 5, 0);
  const Bytes image = d.GetData();
  // 32 bytes for one sample and 24 for none: 12 of header and 12 of sweep header before 8 bytes
  // per sample.
  EXPECT_EQ(image, Hex("20 00 78 56 01 00 05 08 00 00 00 00  00 24 F4 49 00 24 F4 49 00 00 00 00"
                       "  00 00 80 3F 00 00 80 BF"));
  clsVNACalData back;
  back.PutData(image);
  EXPECT_EQ(back.VNAData->FData(), (V{2e6}));
  EXPECT_EQ(back.VNAData->QRData(), (V{-1}));

  d.PutVNAData(clsVNAData(), 1, 5, 0);
  EXPECT_EQ(d.GetData(), Hex("18 00 78 56 01 00 05 08 00 00 00 00  00 00 00 00 00 00 00 00 FF FF FF FF"));
  back.PutData(d.GetData());
  EXPECT_EQ(back.VNAData->NrSamples(), 0);
}

TEST(CalData, FormatSixteenCarriesTheTraceOffsetsAndSwitch) {
  clsVNAData t;
  t.SetFData({1e6, 2e6});
  t.SetIRData({1, 0});
  t.SetQRData({0, 1});
  t.OffsetLow = 1.5;
  t.OffsetHigh = -2.25;
  t.OffsetType = 3;
  t.AntSwitch = 1;
  t.SetParameter(5);
  clsVNACalData d;
  // Format 16 adds four 4-byte values after the sweep header, carrying the offsets, type and
  // switch, so two samples make 12 + 12 + 16 + 16 = 56 bytes.
  d.PutVNAData2(t, 1, 6);
  const Bytes image =
      Hex("38 00 78 56 01 00 06 10 05 00 00 00  00 24 74 49 00 24 F4 49 01 00 00 00"
          "  00 00 C0 3F 00 00 10 C0 00 00 40 40 00 00 80 3F"
          "  00 00 80 3F 00 00 00 00 00 00 00 00 00 00 80 3F");
  EXPECT_EQ(d.GetData(), image);
  // An omitted or zero parameter keeps the trace's own, 5; any other value replaces it in the
  // header.
  d.PutVNAData2(t, 1, 6, 0);
  EXPECT_EQ(d.Parameter(), 5);
  d.PutVNAData2(t, 1, 6, -9);
  EXPECT_EQ(d.Parameter(), -9);

  clsVNACalData back;
  back.PutData(image);
  EXPECT_EQ(back.VNAData->OffsetLow, 1.5);
  EXPECT_EQ(back.VNAData->OffsetHigh, -2.25);
  EXPECT_EQ(back.VNAData->OffsetType, 3);
  EXPECT_EQ(back.VNAData->AntSwitch, 1);
  EXPECT_EQ(back.VNAData->Parameter(), 5);
  EXPECT_EQ(back.VNAData->FData(), (V{1e6, 2e6}));
  EXPECT_EQ(back.GetData(), image);
  // Type and switch come back as whole numbers, halves to even.
  Bytes halves = image;
  const Bytes v3 = Hex("00 00 20 40 00 00 60 40");  // 2.5, 3.5
  // Byte 32 is 12 + 12 + 8, the third and fourth of those values: 2.5 reads back as type 2 and 3.5
  // as switch 4, while the dump still shows the stored floats.
  std::copy(v3.begin(), v3.end(), halves.begin() + 32);
  back.PutData(halves);
  EXPECT_EQ(back.VNAData->OffsetType, 2);
  EXPECT_EQ(back.VNAData->AntSwitch, 4);
  EXPECT_NE(back.GetText().find("  Value3:     2.5\r\n  Value4:     3.5\r\n"), std::string::npos);
}

// The power table as the detector calibration tool builds it.
clsVNACalData PowerTable() {
  clsVNACalData d;
  d.SetCalibrationType(1);
  d.SetFormat(1);
  d.SetChannels(4);
  const struct {
    double start, end;
    int32_t value;
  } bins[] = {{100, 200, -500}, {200, 300, 250}, {0, 0, 0}};
  for (const auto& b : bins) {
    auto bin = std::make_shared<clsVNACalBin>();
    bin->BinStart = b.start;
    bin->BinEnd = b.end;
    bin->SetValue(b.value);
    d.CalBins->Add(bin);
  }
  return d;
}

TEST(CalData, GeneratorPowerTableImageAndLookup) {
  clsVNACalData d = PowerTable();
  // 48 bytes: the 12-byte header and three 12-byte records.
  EXPECT_EQ(d.GetData(), Hex(kPowerImage));
  clsVNACalData back;
  back.PutData(Hex(kPowerImage));
  ASSERT_EQ(back.CalBins->Count(), 3);
  EXPECT_EQ(back.CalBins->Item(2)->BinStart, 200);
  EXPECT_EQ(back.CalBins->Item(2)->BinEnd, 300);
  EXPECT_EQ(back.CalBins->Item(1)->Value(), -500);
  EXPECT_EQ(back.Channels(), 4);
  const struct {
    int32_t param;
    int32_t bin;  // position, 0 for none
  } cases[] = {{150, 1}, {100, 1}, {199, 1}, {200, 2}, {299, 2}, {300, 2}, {301, 0}, {50, 1}, {-5, 1}};
  for (const auto& c : cases) {
    const clsVNACalBin::Ptr b = back.Bin(c.param);
    EXPECT_EQ(b, c.bin ? back.CalBins->Item(c.bin) : nullptr) << c.param;
  }
  EXPECT_EQ(back.GetText(),
            "Header: \r\n  Size:       48\r\n  Signature:  5678\r\n  Channels:   4\r\n  CalType:    1\r\n"
            "  Format:     1\r\n  Parameter:  0\r\n  Samples:    3\r\n\r\n1. 100 - 200: -500\r\n"
            "2. 200 - 300: 250\r\n3. 0 - 0: 0\r\n\r\n");
  // An empty or a null table yields no bin rather than an error.
  back.CalBins->Clear();
  EXPECT_FALSE(back.Bin(150));
  back.CalBins = nullptr;
  EXPECT_FALSE(back.Bin(150));
}

TEST(CalData, IntegerBinBoundsRoundHalfToEven) {
  clsVNACalData d;
  d.SetFormat(1);
  auto bin = std::make_shared<clsVNACalBin>();
  bin->BinStart = 2.5;
  bin->BinEnd = 3.5;
  bin->SetValue(1);
  d.CalBins->Add(bin);
  // Bounds are written as whole numbers, halves to even: 2.5 becomes 2 and 3.5 becomes 4, and 1.5
  // likewise becomes 2 at byte 12.
  EXPECT_EQ(d.GetData(), Hex("18 00 78 56 00 00 00 01 00 00 00 00  02 00 00 00 04 00 00 00 01 00 00 00"));
  bin->BinStart = 1.5;
  EXPECT_EQ(d.GetData()[12], 2);
}

TEST(CalData, BinFormatsTwoFourAndFive) {
  const struct {
    int32_t format;
    size_t record;
    const char* line;  // one line of the dump
  } cases[] = {{2, 16, "\r\n2. 100 - 200: 1, 2\r\n"},
               {4, 24, "\r\n1. 0 - 100: 1, 2, 3, 4\r\n"},
               {5, 24, "\r\n3. 200 - 300: 0.5, 1, 1.5, 2\r\n"}};
  // After 8 bytes of bounds, format 2 keeps two 4-byte values and formats 4 and 5 four each;
  // format 5 keeps floats and the others integers, and reading the other kind throws 9.
  for (const auto& c : cases) {
    clsVNACalData d;
    d.SetFormat(c.format);
    for (int k = 0; k < 3; ++k) {
      auto bin = std::make_shared<clsVNACalBin>();
      bin->BinStart = 100 * k;
      bin->BinEnd = 100 * k + 100;
      for (int16_t v = 0; v < 4; ++v) {
        bin->SetValue(v + 1, v);
        bin->SetSValue(0.5f * static_cast<float>(v + 1), v);
      }
      d.CalBins->Add(bin);
    }
    const Bytes image = d.GetData();
    // Twelve header bytes plus three records, 84 for format 4.
    EXPECT_EQ(image.size(), 12 + 3 * c.record) << c.format;
    clsVNACalData back;
    back.PutData(image);
    ASSERT_EQ(back.CalBins->Count(), 3) << c.format;
    const clsVNACalBin::Ptr b = back.CalBins->Item(2);
    EXPECT_EQ(b->BinStart, 100);
    EXPECT_EQ(b->BinEnd, 200);
    EXPECT_NE(back.GetText().find(c.line), std::string::npos) << c.format << "\n" << back.GetText();
    if (c.format == 5) {
      EXPECT_EQ(b->SValue(3), 2.0f);
      EXPECT_EQ(CaughtError([&] { b->Value(0); }).Number, 9);
    } else {
      EXPECT_EQ(b->Value(1), 2);
      EXPECT_EQ(CaughtError([&] { b->SValue(0); }).Number, 9);
    }
  }
}

TEST(CalData, DetectorTablesReadInTheOlderLayout) {
  clsVNACalData d;
  // The older layout has no 12-byte header: a version word of 1 and a bin count of 2 come first,
  // then two 24-byte bins of six floats, bounds followed by four values.
  d.PutData(Hex(kDetectorImage));
  EXPECT_EQ(d.CalibrationType(), 2);
  EXPECT_EQ(d.Format(), 5);
  EXPECT_EQ(d.Channels(), 1);
  EXPECT_EQ(d.Parameter(), 0);
  ASSERT_EQ(d.CalBins->Count(), 2);
  const clsVNACalBin::Ptr b = d.CalBins->Item(1);
  EXPECT_EQ(b->BinStart, 1e6);
  EXPECT_EQ(b->BinEnd, 2e6);
  EXPECT_EQ(b->SValue(0), 0.5f);
  EXPECT_EQ(b->SValue(1), -0.25f);
  EXPECT_EQ(b->SValue(2), 0.125f);
  EXPECT_EQ(b->SValue(3), 4.0f);
  EXPECT_EQ(d.GetText(),
            "Header: \r\n  Size:       1\r\n  Signature:  0\r\n  Channels:   1\r\n  CalType:    2\r\n"
            "  Format:     5\r\n  Parameter:  0\r\n  Samples:    2\r\n\r\n"
            "1. 1000000 - 2000000: 0.5, -0.25, 0.125, 4\r\n2. 2000000 - 3000000: 0, 1, -1, 2\r\n\r\n");
  // An empty table.
  d.PutData(Hex("01 00 00 00 00 00 00 00"));
  EXPECT_EQ(d.CalBins->Count(), 0);
}

// Overwrites bytes at offset at with the hex given, growing the image with zero bytes when the
// patch runs past its end.
Bytes With(Bytes b, size_t at, const std::string& bytes) {
  const Bytes p = Hex(bytes);
  if (b.size() < at + p.size()) b.resize(at + p.size());
  std::copy(p.begin(), p.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
  return b;
}

// Truncates to n bytes, or pads with zeros when n is larger.
Bytes Cut(Bytes b, size_t n) {
  b.resize(n);
  return b;
}

TEST(CalData, ImagesThatDisagreeWithTheirLengthAreRefused) {
  const Bytes open = Hex(kOpenImage);
  const Bytes detector = Hex(kDetectorImage);
  // Offset 0 is the size field, 2 the signature and 20 what the cases call the sample count; "bins
  // not filling whole records" leaves 30 bytes past the header, not a multiple of 12.
  const struct {
    const char* name;
    Bytes image;
  } cases[] = {
      {"no bytes", {}},
      {"three bytes", Hex("0C 00 78")},
      {"header cut short", Hex("0C 00 78 56 00 00 00 00 00 00")},
      {"last sample cut short", Cut(open, 47)},
      {"a size field beyond the image", With(open, 0, "34 00")},
      {"a size field below its header", With(open, 0, "0B 00")},
      {"fewer samples than said", With(open, 20, "05 00 00 00")},
      {"a huge sample count", With(open, 20, "FF FF FF 7F")},
      {"a negative sample count", With(open, 20, "F9 FF FF FF")},
      {"a size field above 32,767", With(open, 0, "00 80")},
      {"a swept image shorter than its sweep header", With(Hex("14 00 78 56 01 00 03 08 00 00 00 00"), 12, "00 00 00 00 00 00 00 00")},
      {"bins not filling whole records", With(Cut(Hex(kPowerImage), 42), 0, "2A 00")},
      {"a damaged signature", With(open, 2, "34 12")},
      {"a damaged older table", With(detector, 0, "02 00")},
      {"an unknown format with a body", Hex("10 00 78 56 01 00 03 09 00 00 00 00 01 02 03 04")},
  };
  // Each bad image is tried over a loaded power table; the unchanged text, table pointer and image
  // after the throw show that PutData checks an image before replacing anything.
  for (const auto& c : cases) {
    clsVNACalData d;
    d.PutData(Hex(kPowerImage));
    const auto bins = d.CalBins;
    const std::string before = d.GetText();
    const Error err = CaughtError([&] { d.PutData(c.image); });
    EXPECT_EQ(err.Number, ObjectErrorBase) << c.name;
    EXPECT_EQ(err.Source, "clsVNACalData.PutData") << c.name;
    EXPECT_NE(err.Description.find("Invalid calibration file of " + std::to_string(c.image.size()) + " bytes"),
              std::string::npos)
        << c.name << ": " << err.Description;
    EXPECT_EQ(d.GetText(), before) << c.name;
    EXPECT_EQ(d.CalBins, bins) << c.name;
    EXPECT_EQ(d.GetData(), Hex(kPowerImage)) << c.name;
  }
  clsVNACalData d;
  // A 32,768-byte image fails with 6 instead of the invalid-file error.
  EXPECT_EQ(CaughtError([&] { d.PutData(Bytes(32768)); }).Number, 6);
  // The header of an unknown format alone is what GetData writes for it.
  d.PutData(Hex("0C 00 78 56 01 00 03 09 00 00 00 00"));
  EXPECT_EQ(d.Format(), 9);
  EXPECT_EQ(d.GetData().size(), 12u);
}

// Transfers may pad an image, and older tables may count their bins wrongly: what the image
// holds is read, and what was left out is logged.
TEST(CalData, PaddedImagesAndMiscountedTablesReadWhatTheyHold) {
  FakeHooks hooks;
  ScopedOptions debug(true);
  const Bytes open = Hex(kOpenImage);
  clsVNACalData d;
  d.PutData(With(open, 48, "00 00 00 00"));
  ASSERT_TRUE(d.VNAData);
  EXPECT_EQ(d.VNAData->IRData(), (V{0.5, 1, -1}));
  EXPECT_EQ(d.VNAData->FData(), (V{1e6, 2e6, 3e6}));
  EXPECT_EQ(d.GetData(), open);
  // Exactly one line is logged for the four trailing bytes.
  ASSERT_EQ(hooks.debugLines.size(), 1u);
  EXPECT_EQ(hooks.debugLines[0], ">>> Calibration file: 4 bytes past its size of 48 ignored");

  // A size field that takes in bytes the sample count does not: the samples are read.
  d.PutData(With(With(open, 48, "00 00 00 00 00 00 00 00"), 0, "38 00"));
  EXPECT_EQ(d.VNAData->QRData(), (V{-0.25, 0, 2}));
  EXPECT_EQ(hooks.debugLines.back(), ">>> Calibration file: 8 bytes past its 3 samples ignored");

  const Bytes power = Hex(kPowerImage);
  // Two stray bytes after a power table are dropped the same way, and the rewritten image leaves
  // them out.
  d.PutData(With(power, 48, "FF FF"));
  EXPECT_EQ(d.CalBins->Count(), 3);
  EXPECT_EQ(d.GetData(), power);

  const Bytes detector = Hex(kDetectorImage);
  const struct {
    const char* name;
    Bytes image;
    int32_t bins;
    std::string line;
  } older[] = {
      {"counting three bins", With(detector, 4, "03 00 00 00"), 2,
       ">>> Calibration file: an older table counting 3 bins holds 2; the whole bins present are read"},
      {"counting -1 bins", With(detector, 4, "FF FF FF FF"), 2,
       ">>> Calibration file: an older table counting -1 bins holds 2; the whole bins present are read"},
      {"with a partial bin", With(Hex("01 00 00 00 01 00 00 00"), 8, "00 00 00 00 00 00 00 00"), 0,
       ">>> Calibration file: an older table counting 1 bins holds 0 and 8 bytes more; the whole bins present are "
       "read"},
  };
  // A miscounted older table keeps the whole bins present: counts of 3 and -1 both give the two
  // real bins, and a count of 1 over only 8 bytes gives none.
  for (const auto& c : older) {
    clsVNACalData t;
    t.PutData(c.image);
    ASSERT_TRUE(t.CalBins) << c.name;
    EXPECT_EQ(t.CalBins->Count(), c.bins) << c.name;
    EXPECT_EQ(hooks.debugLines.back(), c.line) << c.name;
    if (c.bins == 2) {
      EXPECT_EQ(t.CalBins->Item(2)->BinEnd, 3e6) << c.name;
      EXPECT_EQ(t.CalBins->Item(2)->SValue(3), 2.0f) << c.name;
    }
  }
  const size_t lines = hooks.debugLines.size();
  d.PutData(detector);
  EXPECT_EQ(hooks.debugLines.size(), lines);  // a table that agrees with itself says nothing
}

TEST(CalData, ImagesStayWithinSixteenBitSizes) {
  auto trace = [](int32_t points) {
    clsVNAData t;
    t.SetFData(V(static_cast<size_t>(points), 1e6));
    t.SetIRData(V(static_cast<size_t>(points), 0.5));
    t.SetQRData(V(static_cast<size_t>(points), 0.5));
    return t;
  };
  clsVNACalData d;
  // 4092 samples make 12 + 12 + 4092 × 8 = 32,760 bytes; one more sample would need 32,768, and
  // GetData throws 6.
  d.PutVNAData(trace(4092), 1, 3, 0);
  const Bytes image = d.GetData();
  EXPECT_EQ(image.size(), 32760u);
  clsVNACalData back;
  back.PutData(image);
  EXPECT_EQ(back.VNAData->NrSamples(), 4092);
  d.PutVNAData(trace(4093), 1, 3, 0);
  EXPECT_EQ(CaughtError([&] { d.GetData(); }).Number, 6);
  // A failed GetData leaves Size at the last image built.
  EXPECT_EQ(d.Size(), 32760);

  clsVNACalData table;
  table.SetFormat(1);
  for (int k = 0; k < 2729; ++k) {
    auto bin = std::make_shared<clsVNACalBin>();
    bin->SetValue(k);
    table.CalBins->Add(bin);
  }
  // 2729 format-1 records of 12 bytes plus the header make 32,760; a 2730th record, here the first
  // bin added again, would make 32,772.
  EXPECT_EQ(table.GetData().size(), 32760u);
  table.CalBins->Add(table.CalBins->Item(1));
  EXPECT_EQ(CaughtError([&] { table.GetData(); }).Number, 6);
}

TEST(CalData, HeaderFieldsAndBinValuesCheckTheirRanges) {
  clsVNACalData d;
  // The calibration type must lie in 0 to 255; the failing PutVNAData calls below, with 40000
  // channels or type 300, leave Format at 0, so nothing was stored.
  EXPECT_EQ(CaughtError([&] { d.SetCalibrationType(256); }).Number, 6);
  EXPECT_EQ(CaughtError([&] { d.SetFormat(-1); }).Number, 6);
  d.SetCalibrationType(255);
  EXPECT_EQ(d.CalibrationType(), 255);
  EXPECT_EQ(CaughtError([&] { d.PutVNAData(ThreePoints(), 40000, 3, 0); }).Number, 6);
  EXPECT_EQ(CaughtError([&] { d.PutVNAData(ThreePoints(), 1, 300, 0); }).Number, 6);
  EXPECT_EQ(d.Format(), 0);
  // A trace with fewer samples than its header counts cannot be written.
  d.PutVNAData(ThreePoints(), 1, 3, 0);
  d.VNAData->SetIRData({1, 2});
  EXPECT_EQ(CaughtError([&] { d.GetData(); }).Number, 9);

  clsVNACalBin b;
  EXPECT_EQ(CaughtError([&] { b.Value(); }).Number, 9);
  EXPECT_EQ(CaughtError([&] { b.SValue(); }).Number, 9);
  // SetValue(value, index) grows the bin to hold index 3, lower slots reading 0; index 4 and
  // negative indexes throw 9, as does any read from a bin with no values.
  b.SetValue(7, 3);
  EXPECT_EQ(b.Value(3), 7);
  EXPECT_EQ(b.Value(0), 0);
  EXPECT_EQ(CaughtError([&] { b.Value(4); }).Number, 9);
  EXPECT_EQ(CaughtError([&] { b.SetValue(1, -1); }).Number, 9);
}

}  // namespace
