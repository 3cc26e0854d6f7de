/*
 * Converts the instrument's binary calibration files between byte images and clsVNACalData
 * objects, and dumps them as readable text. PutVNAData and PutVNAData2 fill swept content from a
 * trace. PutData parses an image, and GetData builds one. Both image paths pick swept or bin
 * content by the header's format byte, with RecordLength deciding which formats carry bins.
 * PutData and the two Put methods finish every conversion that can fail before changing a member,
 * so a raised error leaves the object as it was. Size is updated only by GetData and PutData.
 */
#include "calibration/clsVNACalData.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "calibration/LittleEndian.h"
#include "foundation/modHelpers.h"
#include "foundation/modMain.h"
#include "platform/Error.h"
#include "platform/Numeric.h"

namespace {

// Source names given with the errors. PutData's refusals carry kPutSource.
constexpr const char* kSource = "clsVNACalData";
constexpr const char* kPutSource = "clsVNACalData.PutData";
// Signed images have a 12-byte header. The older tables have an 8-byte header and 24-byte records:
// two floats for the bin edges and four values.
constexpr size_t kHeaderSize = 12;
constexpr size_t kLegacyHeaderSize = 8;
constexpr size_t kLegacyRecordSize = 24;
// Sizes are signed 16-bit fields.
constexpr size_t kMaxImage = 32767;

using LittleEndian::GetF32;
using LittleEndian::GetI16;
using LittleEndian::GetI32;
using LittleEndian::PutF32;
using LittleEndian::PutI16;
using LittleEndian::PutI32;

// A real as a single-precision field; a finite value beyond its range raises Overflow.
float ToSingle(double v) {
  // Infinities and NaN pass through in their single-precision forms. Only a finite double above
  // about 3.4e38 in magnitude cannot be stored.
  if (std::isfinite(v) && std::fabs(v) > static_cast<double>(std::numeric_limits<float>::max()))
    throw Error::Runtime(RtErr::Overflow, kSource);
  return static_cast<float>(v);
}

uint8_t ToByte(int32_t v) {
  // The calibration type and the format are one header byte each, so 256 raises Overflow rather
  // than wrapping to 0.
  if (v < 0 || v > 255) throw Error::Runtime(RtErr::Overflow, kSource);
  return static_cast<uint8_t>(v);
}

// Record length of a bin format; 0 for any other format.
size_t RecordLength(int32_t format) {
  // A record is BinStart and BinEnd (4 bytes each) followed by 4-byte values. Format 1 holds one
  // value (8 + 4 = 12), format 2 holds two (16), and formats 4 and 5 hold four (24). A result of 0
  // sends GetData, PutData and GetText past the bin handling.
  switch (format) {
    case 1: return 12;
    case 2: return 16;
    case 4:
    case 5: return 24;
    default: return 0;
  }
}
// Integer values per record of the formats 1, 2 and 4 (format 5 holds four floats).
int16_t ValueCount(int32_t format) { return format == 1 ? 1 : format == 2 ? 2 : 4; }

// Refusals are object errors that report the whole image length, e.g. "Invalid calibration file of
// 30 bytes: shorter than its sweep header."
Error Refused(const std::string& what, size_t length) {
  return Error::Object(0, kPutSource,
                       "Invalid calibration file of " + std::to_string(length) + " bytes: " + what + ".");
}

// A single-precision value in its shortest form, as general number text.
std::string FloatText(float v) {
  // to_chars without a precision writes the shortest digits that read back as the same float, so
  // 0.1f gives "0.1". Parsing those digits as a double yields 0.1 rather than 0.100000001490116.
  // DblToStr therefore shows the value as it was written. Infinities and NaN skip this round trip.
  if (!std::isfinite(v)) return DblToStr(v);
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  double d = 0;
  std::from_chars(buf, r.ptr, d);
  return DblToStr(d);
}
// A value that came from a single-precision field reads in its shortest form; others in full.
std::string NumberText(double v) {
  // BinStart, BinEnd and the trace's IQ values are doubles that may have come from 4-byte fields.
  // A value that survives the round trip to float unchanged shows in float's shortest form: a
  // double read from 0.1f prints as 0.1. A double of 0.1, which no float holds exactly, keeps all
  // its digits.
  const auto f = static_cast<float>(v);
  if (std::isfinite(v) && static_cast<double>(f) == v) return FloatText(f);
  return DblToStr(v);
}

}  // namespace

// ---------------------------------------------------------------- bins

int32_t clsVNACalBin::Value(int16_t Index) const {
  // Only indexes already set exist. Reading the fourth format-4 value from a bin given only two
  // raises Subscript out of range, which GetData and GetText pass on.
  if (Index < 0 || static_cast<size_t>(Index) >= m_value.size())
    throw Error::Runtime(RtErr::SubscriptOutOfRange, "clsVNACalBin.Value");
  return m_value[static_cast<size_t>(Index)];
}

void clsVNACalBin::SetValue(int32_t v, int16_t Index) {
  if (Index < 0) throw Error::Runtime(RtErr::SubscriptOutOfRange, "clsVNACalBin.Value");
  // Growing fills the new slots below Index with 0, so SetValue(7, 3) on an empty bin gives the
  // values 0, 0, 0, 7.
  if (static_cast<size_t>(Index) >= m_value.size()) m_value.resize(static_cast<size_t>(Index) + 1);
  m_value[static_cast<size_t>(Index)] = v;
}

// The same rules as Value and SetValue, over the separate single-precision list used by format 5.
float clsVNACalBin::SValue(int16_t Index) const {
  if (Index < 0 || static_cast<size_t>(Index) >= m_svalue.size())
    throw Error::Runtime(RtErr::SubscriptOutOfRange, "clsVNACalBin.SValue");
  return m_svalue[static_cast<size_t>(Index)];
}

void clsVNACalBin::SetSValue(float v, int16_t Index) {
  if (Index < 0) throw Error::Runtime(RtErr::SubscriptOutOfRange, "clsVNACalBin.SValue");
  if (static_cast<size_t>(Index) >= m_svalue.size()) m_svalue.resize(static_cast<size_t>(Index) + 1);
  m_svalue[static_cast<size_t>(Index)] = v;
}

// ---------------------------------------------------------------- header fields and lookup

void clsVNACalData::SetCalibrationType(int32_t v) { m_calType = ToByte(v); }
void clsVNACalData::SetFormat(int32_t v) { m_format = ToByte(v); }

// Scans CalBins from its first item, since the collection counts from 1, and skips empty slots.
clsVNACalBin::Ptr clsVNACalData::Bin(int32_t Param) const {
  if (!CalBins) return nullptr;
  const auto p = static_cast<double>(Param);
  const int32_t count = CalBins->Count();
  for (int32_t k = 1; k <= count; ++k) {
    const clsVNACalBin::Ptr& b = CalBins->Item(k);
    if (!b) continue;
    // A bin whose BinEnd is 0 ends the table, and bins after it are never matched.
    if (b->BinEnd == 0) break;
    // Edges are half-open. With bins [100, 200) and [200, 300), a Param of 200 returns the second
    // bin.
    if (b->BinStart <= p && p < b->BinEnd) return b;
  }
  // Below the table the lowest band is the nearest one, not the top band.
  if (count >= 1) {
    const clsVNACalBin::Ptr& first = CalBins->Item(1);
    if (first && first->BinEnd != 0 && p < first->BinStart) return first;
  }
  // Item(count - 1) is the item before the last, which is the last real bin when the table ends in
  // a zero terminator. With [100, 200), [200, 300) and a terminator, Param 300 misses the loop but
  // returns [200, 300), while 301 returns none. This fallback needs at least two items.
  if (count > 1) {
    const clsVNACalBin::Ptr& last = CalBins->Item(count - 1);
    if (last && p <= last->BinEnd) return last;
  }
  return nullptr;
}

// ---------------------------------------------------------------- swept content

void clsVNACalData::PutVNAData(const clsVNAData& Data, int32_t Channel, int32_t CalType, int32_t Parameter) {
  // Every conversion that can overflow, and the copy of the trace, runs before any member changes.
  const int16_t channels = NarrowI16(Channel);
  const uint8_t type = ToByte(CalType);
  SweptBlock b;
  b.ParamStart = ToSingle(Data.FLower());
  b.ParamEnd = ToSingle(Data.FUpper());
  // The header stores the step count, one less than the samples. 101 samples give ParamSteps 100,
  // and an empty trace gives -1.
  b.ParamSteps = Data.NrSamples() - 1;
  auto trace = std::make_shared<clsVNAData>();
  trace->CopyFrom(&Data);

  // Swept content drops the bins. For formats 8 and 16, GetData and GetText look only at VNAData.
  CalBins = nullptr;
  m_signature = kSignature;
  m_channels = channels;
  m_calType = type;
  m_format = 8;
  m_parameter = Parameter;
  m_block8 = b;
  VNAData = trace;
}

void clsVNACalData::PutVNAData2(const clsVNAData& Data, int32_t Channel, int32_t CalType,
                                std::optional<int32_t> Parameter) {
  const int16_t channels = NarrowI16(Channel);
  const uint8_t type = ToByte(CalType);
  SweptBlock b;
  b.ParamStart = ToSingle(Data.FLower());
  b.ParamEnd = ToSingle(Data.FUpper());
  b.ParamSteps = Data.NrSamples() - 1;
  b.Value1 = ToSingle(Data.OffsetLow);
  b.Value2 = ToSingle(Data.OffsetHigh);
  // Value3 and Value4 carry integer settings of the trace as floats. PutData turns them back with
  // CLng.
  b.Value3 = static_cast<float>(Data.OffsetType);
  b.Value4 = static_cast<float>(Data.AntSwitch);
  auto trace = std::make_shared<clsVNAData>();
  trace->CopyFrom(&Data);

  CalBins = nullptr;
  m_signature = kSignature;
  m_channels = channels;
  m_calType = type;
  m_format = 16;
  // A Parameter of 0 is treated like none, and the trace's own Parameter is used.
  m_parameter = Parameter && *Parameter != 0 ? *Parameter : Data.Parameter();
  m_block16 = b;
  VNAData = trace;
}

// ---------------------------------------------------------------- images

std::vector<uint8_t> clsVNACalData::GetData() {
  std::vector<uint8_t> body;
  // Formats without content keep the bare 12-byte header as their size.
  int16_t size = static_cast<int16_t>(kHeaderSize);
  if (m_format == 8 || m_format == 16) {
    const SweptBlock& b = m_format == 8 ? m_block8 : m_block16;
    const int64_t head = m_format == 8 ? 24 : 40;
    const int64_t points = static_cast<int64_t>(b.ParamSteps) + 1;
    size = NarrowI16(head + 8 * points);
    if (!VNAData) throw Error::Runtime(RtErr::ObjectNotSet, "clsVNACalData.GetData");
    const std::vector<double> i = VNAData->IRData(), q = VNAData->QRData();
    // The samples written follow ParamSteps, not the trace's current length. A trace with fewer
    // points is refused, and extra points are left out.
    if (points > 0 && (static_cast<int64_t>(i.size()) < points || static_cast<int64_t>(q.size()) < points))
      throw Error::Runtime(RtErr::SubscriptOutOfRange, "clsVNACalData.GetData");
    body.reserve(static_cast<size_t>(size));
    PutF32(body, b.ParamStart);
    PutF32(body, b.ParamEnd);
    PutI32(body, b.ParamSteps);
    if (m_format == 16) {
      PutF32(body, b.Value1);
      PutF32(body, b.Value2);
      PutF32(body, b.Value3);
      PutF32(body, b.Value4);
    }
    for (int64_t k = 0; k < points; ++k) {
      PutF32(body, ToSingle(i[static_cast<size_t>(k)]));
      PutF32(body, ToSingle(q[static_cast<size_t>(k)]));
    }
  } else if (const size_t rec = RecordLength(m_format); rec > 0) {
    const int32_t count = CalBins ? CalBins->Count() : 0;
    // The size is 12 plus record length times bins, so 10 format-2 bins take 12 + 16 × 10 = 172
    // bytes.
    size = NarrowI16(static_cast<int64_t>(kHeaderSize) + static_cast<int64_t>(rec) * count);
    body.reserve(static_cast<size_t>(size));
    for (int32_t k = 1; k <= count; ++k) {
      const clsVNACalBin::Ptr& bin = CalBins->Item(k);
      if (!bin) throw Error::Runtime(RtErr::ObjectNotSet, "clsVNACalData.GetData");
      // Format 5 writes its edges and values as floats. The integer formats pass the edges through
      // CLng into 32-bit fields.
      if (m_format == 5) {
        PutF32(body, ToSingle(bin->BinStart));
        PutF32(body, ToSingle(bin->BinEnd));
        for (int16_t v = 0; v < 4; ++v) PutF32(body, bin->SValue(v));
      } else {
        PutI32(body, CLng(bin->BinStart));
        PutI32(body, CLng(bin->BinEnd));
        for (int16_t v = 0; v < ValueCount(m_format); ++v) PutI32(body, bin->Value(v));
      }
    }
  }
  std::vector<uint8_t> image;
  image.reserve(kHeaderSize + body.size());
  // The size field counts the whole image, header included, which is what PutData checks against
  // the bytes it receives.
  PutI16(image, size);
  PutI16(image, kSignature);
  PutI16(image, m_channels);
  image.push_back(m_calType);
  image.push_back(m_format);
  PutI32(image, m_parameter);
  image.insert(image.end(), body.begin(), body.end());
  // Size and Signature now describe the image just built.
  m_signature = kSignature;
  m_size = size;
  return image;
}

void clsVNACalData::PutData(const std::vector<uint8_t>& Val) {
  const size_t length = Val.size();
  // A length past 32,767 raises Overflow rather than a refusal, since the size field cannot
  // describe it.
  if (length > kMaxImage) throw Error::Runtime(RtErr::Overflow, kPutSource);
  if (length < 4) throw Refused("shorter than its header", length);

  // Everything is read into a copy; the object changes only when the whole image is good.
  clsVNACalData r = *this;
  // Only the signature at offset 2 decides the layout. In an older table these first bytes belong
  // to its version field, and Size keeps what they read.
  r.m_size = GetI16(Val, 0);
  r.m_signature = GetI16(Val, 2);
  // The offset where the bins start: 12 after a signed header, or 8 in an older table.
  size_t body = kHeaderSize;
  // The bytes that make up the image; transfers may pad it, and what lies beyond is ignored.
  size_t n = length;
  // What was ignored, logged once the image has been taken.
  std::vector<std::string> notes;
  if (r.m_signature == kSignature) {
    if (length < kHeaderSize) throw Refused("shorter than its header", length);
    r.m_channels = GetI16(Val, 4);
    r.m_calType = Val[6];
    r.m_format = Val[7];
    r.m_parameter = GetI32(Val, 8);
    // The size field is 16 bits wide: above 32,767 it can only be longer than any image.
    const size_t size = static_cast<uint16_t>(r.m_size);
    if (size > length || size < kHeaderSize)
      throw Refused("its size field says " + std::to_string(size) + " bytes", length);
    // A 300-byte image whose size field says 280 is read as 280 bytes and logs 20 bytes ignored.
    if (size < length)
      notes.push_back(">>> Calibration file: " + std::to_string(length - size) + " bytes past its size of " +
                 std::to_string(size) + " ignored");
    n = size;
  } else {
    // The older layout of the detector IQ tables: version 1, record count, format-5 records.
    // Without the signature only that version tells an older table from a damaged image.
    if (length < kLegacyHeaderSize) throw Refused("shorter than its header", length);
    // The version is the first 32-bit word, so a valid old table starts 01 00 00 00. Its 16-bit
    // field at offset 2 is then 0, which cannot equal the signature.
    if (GetI32(Val, 0) != 1) throw Refused("its signature is damaged", length);
    const int32_t count = GetI32(Val, 4);
    // Only whole 24-byte records count. An image of 8 + 3 × 24 + 5 = 85 bytes gives 3 bins and 5
    // spare bytes, and those 3 bins are read whatever the stored count says, with a note.
    const size_t records = (length - kLegacyHeaderSize) / kLegacyRecordSize;
    const size_t tail = (length - kLegacyHeaderSize) % kLegacyRecordSize;
    if (count < 0 || static_cast<size_t>(count) != records || tail != 0)
      notes.push_back(">>> Calibration file: an older table counting " + std::to_string(count) + " bins holds " +
                 std::to_string(records) + (tail ? " and " + std::to_string(tail) + " bytes more" : std::string()) +
                 "; the whole bins present are read");
    n = kLegacyHeaderSize + records * kLegacyRecordSize;
    r.m_channels = 1;
    // The header fields an older table lacks are supplied, so GetData writes it back in the signed
    // layout as format 5.
    r.m_calType = TypeDetectorIQ;
    r.m_format = 5;
    r.m_parameter = 0;
    body = kLegacyHeaderSize;
  }

  if (r.m_format == 8 || r.m_format == 16) {
    const size_t head = r.m_format == 8 ? 24 : 40;
    // The sweep fields sit at fixed offsets after the 12-byte header. Both checks are against n,
    // the size the image claims.
    if (n < head) throw Refused("shorter than its sweep header", length);
    SweptBlock b;
    b.ParamStart = GetF32(Val, 12);
    b.ParamEnd = GetF32(Val, 16);
    b.ParamSteps = GetI32(Val, 20);
    const int64_t points = static_cast<int64_t>(b.ParamSteps) + 1;
    const int64_t needed = static_cast<int64_t>(head) + 8 * points;
    // points is 64-bit, so a step count near 2^31 cannot overflow the needed length. A step count
    // of -1 gives an empty trace, and anything lower is refused.
    if (points < 0 || needed > static_cast<int64_t>(n))
      throw Refused("it says " + std::to_string(points) + " samples", length);
    if (needed < static_cast<int64_t>(n))
      notes.push_back(">>> Calibration file: " + std::to_string(static_cast<int64_t>(n) - needed) +
                 " bytes past its " + std::to_string(points) + " samples ignored");
    auto trace = std::make_shared<clsVNAData>();
    // The length was checked against the count: these allocations hold data that are there.
    std::vector<double> f(static_cast<size_t>(points)), i(f.size()), q(f.size());
    if (points > 0) {
      f[0] = b.ParamStart;
      // Frequencies are not stored but rebuilt evenly by repeated addition. For example, 1 MHz to
      // 2 MHz in 4 steps gives 1, 1.25, 1.5, 1.75 and 2 MHz. A single point uses step 0 instead of
      // dividing by a ParamSteps of 0.
      const double step = points > 1 ? (static_cast<double>(b.ParamEnd) - b.ParamStart) / b.ParamSteps : 0.0;
      for (size_t k = 1; k < f.size(); ++k) f[k] = f[k - 1] + step;
    }
    for (size_t k = 0; k < f.size(); ++k) {
      i[k] = GetF32(Val, head + 8 * k);
      q[k] = GetF32(Val, head + 8 * k + 4);
    }
    // Only the block of the format read is replaced. The other format's block keeps its old
    // values.
    if (r.m_format == 16) {
      b.Value1 = GetF32(Val, 24);
      b.Value2 = GetF32(Val, 28);
      b.Value3 = GetF32(Val, 32);
      b.Value4 = GetF32(Val, 36);
      trace->OffsetLow = b.Value1;
      trace->OffsetHigh = b.Value2;
      trace->OffsetType = CLng(b.Value3);
      trace->AntSwitch = CLng(b.Value4);
      r.m_block16 = b;
    } else {
      r.m_block8 = b;
    }
    trace->SetFData(std::move(f));
    trace->SetIRData(std::move(i));
    trace->SetQRData(std::move(q));
    trace->SetParameter(r.m_parameter);
    // Reading swept content drops any bins, as PutVNAData does.
    r.CalBins = nullptr;
    r.VNAData = trace;
  } else if (const size_t rec = RecordLength(r.m_format); rec > 0) {
    // n - body is the record byte count. In an older table it always divides, because n was cut to
    // whole records. A signed format-1 image of 12 + 30 bytes is refused.
    if ((n - body) % rec != 0)
      throw Refused("its bins do not fill whole records of " + std::to_string(rec) + " bytes", length);
    auto bins = std::make_shared<BinList>();
    for (size_t p = body; p < n; p += rec) {
      auto bin = std::make_shared<clsVNACalBin>();
      if (r.m_format == 5) {
        bin->BinStart = GetF32(Val, p);
        bin->BinEnd = GetF32(Val, p + 4);
        for (int16_t v = 0; v < 4; ++v) bin->SetSValue(GetF32(Val, p + 8 + 4 * static_cast<size_t>(v)), v);
      } else {
        bin->BinStart = GetI32(Val, p);
        bin->BinEnd = GetI32(Val, p + 4);
        for (int16_t v = 0; v < ValueCount(r.m_format); ++v)
          bin->SetValue(GetI32(Val, p + 8 + 4 * static_cast<size_t>(v)), v);
      }
      // Bins are kept in file order, including a zero terminator if the file holds one; Bin stops
      // its scan there.
      bins->Add(bin);
    }
    r.CalBins = bins;
  } else if (n != kHeaderSize) {
    throw Refused("format " + std::to_string(r.m_format) + " has no content beyond the header", length);
  }
  *this = std::move(r);
  for (const std::string& note : notes) DebugPrint(note);
}

// ---------------------------------------------------------------- dump

std::string clsVNACalData::GetText() const {
  std::string s;
  auto line = [&s](std::string_view a, std::string_view b = {}) {
    s.append(a).append(b).append("\r\n");
  };
  // m_size is set only by GetData and PutData. After PutVNAData on a new object, the header
  // therefore prints as Empty while its samples below are still listed.
  if (m_format == 0 || m_size == 0) {
    line("Empty");
  } else {
    line("Header: ");
    line("  Size:       ", std::to_string(m_size));
    line("  Signature:  ", HexStr(static_cast<uint16_t>(m_signature)));
    line("  Channels:   ", std::to_string(m_channels));
    line("  CalType:    ", std::to_string(m_calType));
    line("  Format:     ", std::to_string(m_format));
    line("  Parameter:  ", std::to_string(m_parameter));
    if (m_format == 8 || m_format == 16) {
      const SweptBlock& b = m_format == 8 ? m_block8 : m_block16;
      line("  ParamStart: ", FloatText(b.ParamStart));
      line("  ParamEnd:   ", FloatText(b.ParamEnd));
      line("  ParamSteps: ", std::to_string(b.ParamSteps));
      if (m_format == 16) {
        line("  Value1:     ", FloatText(b.Value1));
        line("  Value2:     ", FloatText(b.Value2));
        line("  Value3:     ", FloatText(b.Value3));
        line("  Value4:     ", FloatText(b.Value4));
      }
    }
  }
  if (m_format == 8 || m_format == 16) {
    const int32_t n = VNAData ? VNAData->NrSamples() : 0;
    line("  Samples:    ", std::to_string(n));
    line("");
    if (VNAData) {
      const std::vector<double> i = VNAData->IRData(), q = VNAData->QRData();
      for (size_t k = 0; k < static_cast<size_t>(n) && k < i.size() && k < q.size(); ++k)
        line(std::to_string(k + 1) + ". " + NumberText(i[k]) + " - " + NumberText(q[k]));
    }
    line("");
  } else if (RecordLength(m_format) > 0) {
    const int32_t count = CalBins ? CalBins->Count() : 0;
    line("  Samples:    ", std::to_string(count));
    line("");
    for (int32_t k = 1; k <= count; ++k) {
      const clsVNACalBin::Ptr& bin = CalBins->Item(k);
      if (!bin) continue;
      // A format-2 bin reads e.g. "1. 100 - 200: 5, 7". Empty slots are skipped but keep their
      // number.
      std::string t = std::to_string(k) + ". " + NumberText(bin->BinStart) + " - " + NumberText(bin->BinEnd) + ": ";
      if (m_format == 5) {
        for (int16_t v = 0; v < 4; ++v) t += (v ? ", " : "") + FloatText(bin->SValue(v));
      } else {
        for (int16_t v = 0; v < ValueCount(m_format); ++v) t += (v ? ", " : "") + std::to_string(bin->Value(v));
      }
      line(t);
    }
    line("");
  }
  return s;
}
