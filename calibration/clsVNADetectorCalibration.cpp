/*
 * Holds one detector's correction traces and its IQ bin table, and applies the offset,
 * deep-isolation and amplitude corrections point by point to a trace's raw IQ data. The table
 * travels between objects as a little-endian image: GetIQCalibrationTable writes it and
 * SetIQCalibrationTable parses it back through clsVNACalData, so CopyFrom and GetInterpolation
 * carry the bins by a write-then-read round trip. AmpCalData is always derived from AmpRefData, by
 * CalculateAmpCal or, when a file supplies a new reference, by ReadFromFile, so the amplitude
 * correction follows whichever reference is current.
 */
#include "calibration/clsVNADetectorCalibration.h"

#include <cmath>

#include "calibration/LittleEndian.h"
#include "calibration/clsVNACalData.h"
#include "foundation/clsFile.h"
#include "foundation/modVNAFuncs.h"
#include "platform/Error.h"
#include "platform/Numeric.h"

// The two program-wide instances the header declares; they hold none until something assigns them.
clsVNADetectorCalibration::Ptr DetCalA;
clsVNADetectorCalibration::Ptr DetCalB;

namespace {

constexpr const char* kSource = "clsVNADetectorCalibration";
constexpr const char* kTag = "DetectorCalibration";
constexpr int32_t kImageVersion = 1;
// The header is two 32-bit values (version, bin count) and each bin six 32-bit floats, so 3 bins
// make an image of 8 + 3·24 = 80 bytes.
constexpr size_t kImageHeader = 8;
constexpr size_t kImageBin = 24;

clsVNAData::Ptr CopyOf(const clsVNAData::Ptr& p) { return p ? p->GetCopy() : nullptr; }

clsVNAData::Ptr Resampled(const clsVNAData::Ptr& p, double FStart, double FStop, double FSteps,
                          const std::optional<std::vector<double>>& ValueList) {
  // A missing trace stays missing in the resampled calibration instead of raising.
  return p ? p->GetInterpolation(FStart, FStop, FSteps, ValueList) : nullptr;
}

// 1 / the reference at each point (0 where it is 0), with its time stamp, temperature and
// frequencies; the frequencies let a resampled calibration keep its correction.
clsVNAData::Ptr AmpCalOf(const clsVNAData::Ptr& ref) {
  if (!ref) return nullptr;
  const clsIQData::Ptr r = ref->RIQData();
  // A reference object without IQ data is an error, unlike a missing reference, which gives none.
  if (!r) throw Error::Runtime(RtErr::ObjectNotSet, kSource);
  auto c = std::make_shared<clsVNAData>();
  c->TimeStamp = ref->TimeStamp;
  c->Temperature = ref->Temperature;
  c->SetFData(ref->FData());
  // One() divided by the reference gives 1/r point by point; the array division yields 0 where r
  // is 0.
  c->SetRIQData(r->One()->Divide(*r));
  return c;
}

}  // namespace

// ---------------------------------------------------------------- the table and its image

void clsVNADetectorCalibration::SetIQBins(std::vector<DetectorIQBin> bins) {
  // The table's count is a 16-bit number.
  NarrowI16(static_cast<int64_t>(bins.size()));
  // The NarrowI16 result is discarded; the call only checks the range, and because it comes first
  // a count that fails it leaves m_bins unchanged.
  m_bins = std::move(bins);
}

int16_t clsVNADetectorCalibration::GetIQCalibrationTable(std::vector<uint8_t>& Table) const {
  if (m_bins.empty()) return 0;
  // Length is 8 + 24·count: 1364 bins give 32,744 bytes, the largest that fits; 1365 give 32,768
  // and the check fails before Table is touched.
  const int16_t length = NarrowI16(static_cast<int64_t>(kImageHeader) +
                                   static_cast<int64_t>(kImageBin) * static_cast<int64_t>(m_bins.size()));
  std::vector<uint8_t> image;
  image.reserve(static_cast<size_t>(length));
  LittleEndian::PutI32(image, kImageVersion);
  LittleEndian::PutI32(image, static_cast<int32_t>(m_bins.size()));
  for (const DetectorIQBin& b : m_bins) {
    for (float v : {b.FStart, b.FStop, b.IOffset, b.QOffset, b.GainImbalance, b.PhaseSkew})
      LittleEndian::PutF32(image, v);
  }
  // Built aside and moved in at the end, so Table changes only once the whole image exists.
  Table = std::move(image);
  return length;
}

void clsVNADetectorCalibration::SetIQCalibrationTable(const std::vector<uint8_t>& Table) {
  // Cleared first, so every early return below leaves an empty table rather than the old one.
  m_bins.clear();
  const size_t n = Table.size();
  NarrowI16(static_cast<int64_t>(n));
  if (n < kImageHeader) return;
  if (LittleEndian::GetI32(Table, 0) != kImageVersion) return;
  const int64_t count = LittleEndian::GetI32(Table, 4);
  // The length must match the count exactly: a count of 2 needs exactly 56 bytes, and a negative
  // count is rejected.
  if (count < 0 || static_cast<int64_t>(kImageHeader) + static_cast<int64_t>(kImageBin) * count !=
                       static_cast<int64_t>(n))
    return;
  // The instrument's file reader knows this layout: its bins are format-5 records of the
  // start and stop frequencies and the four correction values.
  clsVNACalData image;
  image.PutData(Table);
  std::vector<DetectorIQBin> bins;
  bins.reserve(static_cast<size_t>(count));
  // CalBins is indexed from 1 to Count().
  for (int32_t k = 1; k <= image.CalBins->Count(); ++k) {
    const clsVNACalBin& r = *image.CalBins->Item(k);
    DetectorIQBin b;
    b.FStart = static_cast<float>(r.BinStart);
    b.FStop = static_cast<float>(r.BinEnd);
    // SValue 0 to 3 come in image order; Partial, FirstPoint and PointCount keep their defaults
    // because the image does not carry them.
    b.IOffset = r.SValue(0);
    b.QOffset = r.SValue(1);
    b.GainImbalance = r.SValue(2);
    b.PhaseSkew = r.SValue(3);
    bins.push_back(b);
  }
  m_bins = std::move(bins);
}

void clsVNADetectorCalibration::ResetIQ() { IQBalance = nullptr; }

// ---------------------------------------------------------------- copies and resampling

void clsVNADetectorCalibration::CopyFrom(const clsVNADetectorCalibration* src) {
  if (!src) {
    // Only the six traces are cleared; the table, temperature and time stay.
    DeepIsolationData = OffsetData = AmpRefData = AmpCalData = IQData = IQBalance = nullptr;
    return;
  }
  // Copies first: a calibration copied onto itself keeps its traces.
  clsVNAData::Ptr deep = CopyOf(src->DeepIsolationData), offset = CopyOf(src->OffsetData),
                  ampRef = CopyOf(src->AmpRefData), ampCal = CopyOf(src->AmpCalData), iq = CopyOf(src->IQData),
                  balance = CopyOf(src->IQBalance);
  DeepIsolationData = std::move(deep);
  OffsetData = std::move(offset);
  AmpRefData = std::move(ampRef);
  AmpCalData = std::move(ampCal);
  IQData = std::move(iq);
  IQBalance = std::move(balance);
  std::vector<uint8_t> image;
  // An empty source table writes nothing, so this object's own table is kept.
  if (src->GetIQCalibrationTable(image) > 0) SetIQCalibrationTable(image);
  CalibrationTemperature = src->CalibrationTemperature;
  CalibrationTime = src->CalibrationTime;
}

clsVNADetectorCalibration::Ptr clsVNADetectorCalibration::GetInterpolation(
    double FStart, double FStop, double FSteps, const std::optional<DoubleArray>& ValueList) const {
  auto r = std::make_shared<clsVNADetectorCalibration>();
  r->CalibrationTemperature = CalibrationTemperature;
  r->CalibrationTime = CalibrationTime;
  r->AmpRefData = Resampled(AmpRefData, FStart, FStop, FSteps, ValueList);
  r->IQData = Resampled(IQData, FStart, FStop, FSteps, ValueList);
  r->IQBalance = Resampled(IQBalance, FStart, FStop, FSteps, ValueList);
  r->DeepIsolationData = Resampled(DeepIsolationData, FStart, FStop, FSteps, ValueList);
  r->OffsetData = Resampled(OffsetData, FStart, FStop, FSteps, ValueList);
  r->AmpCalData = Resampled(AmpCalData, FStart, FStop, FSteps, ValueList);
  // The bins are looked up by frequency: they serve any grid as they are.
  std::vector<uint8_t> image;
  if (GetIQCalibrationTable(image) > 0) r->SetIQCalibrationTable(image);
  return r;
}

// ---------------------------------------------------------------- the "DetectorCalibration" block

void clsVNADetectorCalibration::SaveToFile(clsFile& File, std::string_view Name, int32_t SaveOptions) const {
  // Only the offset and amplitude reference are written; AmpCalData is rebuilt from the reference
  // on reading and the other traces are not stored.
  modVNAFuncs::WriteBlockStart(File, kTag, Name);
  if (OffsetData) OffsetData->SaveToFile(File, "Offset", SaveOptions);
  if (AmpRefData) AmpRefData->SaveToFile(File, "AmpRef", SaveOptions);
  modVNAFuncs::WriteBlockEnd(File, kTag);
}

void clsVNADetectorCalibration::ReadFromFile(clsFile& File) {
  // Read aside and taken over at the end line, so a block cut short changes nothing.
  clsVNAData::Ptr offset = OffsetData, ampRef = AmpRefData;
  bool ampRefRead = false;
  for (;;) {
    if (File.EndOfFile()) throw modVNAFuncs::UnexpectedEndOfFile(kTag);
    const std::string line = File.ReadLine();
    const std::vector<std::string> w = modVNAFuncs::Words(line);
    const std::string first = w.empty() ? std::string() : w[0];
    // Passes over the block's opening line when the caller has not already consumed it.
    if (line.find("DetectorCalibration ") != std::string::npos) continue;
    if (first.find("VNAData") != std::string::npos) {
      const std::string name = w.size() > 1 ? w[1] : std::string();
      // Only the two known trace names are read; any other nested trace block is skipped whole.
      if (name == "Offset" || name == "AmpRef") {
        auto d = std::make_shared<clsVNAData>();
        d->ReadFromFile(File);
        if (name == "Offset") {
          offset = d;
        } else {
          ampRef = d;
          ampRefRead = true;
        }
      } else {
        modVNAFuncs::SkipFileBlock(File, line);
      }
    } else if (first == "!DetectorCalibration") {
      break;
    } else {
      modVNAFuncs::SkipFileBlock(File, line);
    }
  }
  // AmpCalOf may raise here, before any member is assigned, so a bad reference changes nothing.
  clsVNAData::Ptr ampCal = ampRefRead ? AmpCalOf(ampRef) : AmpCalData;
  OffsetData = offset;
  AmpRefData = ampRef;
  AmpCalData = ampCal;
}

// ---------------------------------------------------------------- offset, isolation, amplitude

void clsVNADetectorCalibration::CalibrateOffset(clsVNAData& Data) const {
  if (!OffsetData) return;
  const clsIQData::Ptr m = Data.RIQData(), r = OffsetData->RIQData();
  // A present calibration trace without IQ data, or a measured trace without it, is an error, not
  // a skipped step.
  if (!m || !r) throw Error::Runtime(RtErr::ObjectNotSet, kSource);
  Data.SetRIQData(m->Subtract(*r));
}

void clsVNADetectorCalibration::CalibrateDeepIsolation(clsVNAData& Data) const {
  if (!DeepIsolationData) return;
  const clsIQData::Ptr m = Data.RIQData(), r = DeepIsolationData->RIQData();
  if (!m || !r) throw Error::Runtime(RtErr::ObjectNotSet, kSource);
  Data.SetRIQData(m->Subtract(*r));
}

// With no AmpRefData this sets AmpCalData to none, which turns both amplitude corrections off.
void clsVNADetectorCalibration::CalculateAmpCal() { AmpCalData = AmpCalOf(AmpRefData); }

void clsVNADetectorCalibration::CalibrateAmpPhase(clsVNAData& Data) const {
  if (!AmpCalData) return;
  const clsIQData::Ptr m = Data.RIQData(), c = AmpCalData->RIQData();
  if (!m || !c) throw Error::Runtime(RtErr::ObjectNotSet, kSource);
  Data.SetRIQData(m->Multiply(*c));
}

void clsVNADetectorCalibration::CalibrateAmp(clsVNAData& Data) const {
  if (!AmpCalData) return;
  const DoubleArray ci = AmpCalData->IRData(), cq = AmpCalData->QRData();
  const size_t n = ci.size();
  if (n == 0) return;
  DoubleArray di = Data.IRData(), dq = Data.QRData();
  if (cq.size() < n || di.size() < n || dq.size() < n) throw Error::Runtime(RtErr::SubscriptOutOfRange, kSource);
  // Only the magnitude changes: the point (3, 4) with a calibration value of magnitude 0.5 becomes
  // (1.5, 2). Points of Data beyond AmpCalData's count are left as they were.
  for (size_t k = 0; k < n; ++k) {
    const clsIQ d(di[k], dq[k]);
    clsIQ v;
    v.AssignPolar(d.Amp() * clsIQ(ci[k], cq[k]).Amp(), d.Phi());
    di[k] = v.IVal;
    dq[k] = v.QVal;
  }
  Data.SetIRData(std::move(di));
  Data.SetQRData(std::move(dq));
}
