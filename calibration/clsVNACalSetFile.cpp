// The calibration set's "VNACalSet" block, its copies, its resampling and its diagnostic tree.
#include <cmath>

#include "calibration/BlockKeys.h"
#include "calibration/clsVNACalSet.h"
#include "foundation/clsFile.h"
#include "foundation/modHelpers.h"
#include "foundation/modMain.h"
#include "foundation/modVNAFuncs.h"
#include "platform/Numeric.h"

namespace M = VNAMeasType;

namespace {

// The tag opens the block in SaveToFile, and its "!" form both closes it and ends ReadBlock.
constexpr const char* kTag = "VNACalSet";
constexpr uint32_t kBlue = 0xFF0000;  // 0xBBGGRR

// A word past the end reads as "", so a key line without a value still goes through its case
// rather than failing.
std::string WordAt(const std::vector<std::string>& w, size_t i) { return i < w.size() ? w[i] : std::string(); }

// A missing item stays missing rather than becoming an empty trace.
clsVNAData::Ptr Resampled(const clsVNAData::Ptr& p, double FStart, double FStop, double FSteps,
                          const std::optional<std::vector<double>>& ValueList) {
  return p ? p->GetInterpolation(FStart, FStop, FSteps, ValueList) : nullptr;
}

// A display number in the user's format.
std::string Shown(double v) { return ReplaceText(DblToStr(v), ".", DecimalSeparator); }

}  // namespace

// ---------------------------------------------------------------- the "VNACalSet" block

void clsVNACalSet::SaveToFile(clsFile& File, std::string_view Name, int32_t SaveOptions) const {
  // The settings come first, then the de-embedding references, then the standards under bit 2 and
  // the measured data under bit 4.
  modVNAFuncs::WriteBlockStart(File, kTag, Name);
  modVNAFuncs::WriteText(File, "Key", Key);
  modVNAFuncs::WriteInt(File, "MeasurePort", MeasurePort);
  modVNAFuncs::WriteInt(File, "GeneratorPort", GeneratorPort);
  modVNAFuncs::WriteInt(File, "DeembedType", DeembedType);
  modVNAFuncs::WriteReal(File, "DeembedTime", DeembedTime);
  modVNAFuncs::WriteReal(File, "DeembedAmp", DeembedAmp);
  modVNAFuncs::WriteInt(File, "MeasurementType", MeasurementType);
  // Zo is one line with two words, real then imaginary, which ReadBlock reads back as words 1 and
  // 2.
  modVNAFuncs::WriteText(File, "Zo", DblToStr(Zo.IVal) + " " + DblToStr(Zo.QVal));
  if (DeembedReturn) DeembedReturn->SaveToFile(File, "DeembedReturn", SaveOptions);
  if (DeembedThrough) DeembedThrough->SaveToFile(File, "DeembedThrough", SaveOptions);
  // The detector calibration is written before the standards, so a reader that installs it as it
  // goes has it in place when the standards' setters run.
  if (SaveOptions & 2) {
    // The detector references belong to the instrument; only a debugging session keeps them.
    if (DebugModeOn() && DetCal) DetCal->SaveToFile(File, "DetCal", SaveOptions);
    // The names pair with the members and are the same names ReadBlock dispatches on.
    // CalIQIsolation precedes CalIQ so that on reading, SetCalIQ finds the isolation sweep to
    // subtract.
    const std::pair<const char*, const clsVNAData::Ptr*> standards[] = {
        {"CalIQIsolation", &m_calIQIsolation}, {"CalIQ", &m_calIQ},
        {"CalOpen", &m_calOpen},               {"CalShort", &m_calShort},
        {"CalLoad", &m_calLoad},               {"CalThrough", &m_calThrough},
        {"CalIsolation", &m_calIsolation},     {"CalThroughPath", &m_calThroughPath},
        {"CalSignal", &m_calSignal},           {"CalSinkImpedance", &m_calSinkImpedance}};
    for (const auto& s : standards)
      if (*s.second) (*s.second)->SaveToFile(File, s.first, SaveOptions);
  }
  // Measured data (ReturnData, ThroughData, SignalData) only under bit 4.
  if (SaveOptions & 4) {
    if (m_returnData) m_returnData->SaveToFile(File, "ReturnData", SaveOptions);
    if (m_throughData) m_throughData->SaveToFile(File, "ThroughData", SaveOptions);
    if (m_signalData) m_signalData->SaveToFile(File, "SignalData", SaveOptions);
  }
  modVNAFuncs::WriteBlockEnd(File, kTag);
}

// Reads line by line and dispatches on the key each line starts with. This runs on the working
// copy in ReadFromFile, so every setter acts on that copy.
void clsVNACalSet::ReadBlock(clsFile& File, std::string& name) {
  for (;;) {
    // A block cut short is a broken file, never a complete set.
    if (File.EndOfFile()) throw modVNAFuncs::UnexpectedEndOfFile(kTag);
    const std::string line = File.ReadLine();
    const std::vector<std::string> w = modVNAFuncs::Words(line);
    // Word 1 is the value after the key, or the block's name for nested blocks.
    const std::string word = WordAt(w, 1);
    // The case numbers are positions in this list, so inserting a key shifts every case after it.
    switch (BlockKeys::Match(line, {"VNACalSet ", "Key ", "MeasurePort", "GeneratorThrough ", "GeneratorPort",
                                    "ConnectPort", "DeembedType", "DeembedTime", "DeembedAmp", "MeasurementType ",
                                    "Zo ", "__IQData_ ", "VNAData ", "DetectorCalibration ", "!VNACalSet"})) {
      case 0:
        // The opening line may be read here when the caller has not consumed it; a bare
        // "VNACalSet" line leaves the name "".
        if (w.size() > 1) name = word;
        break;
      case 1: Key = word; break;
      case 2:
        // Zero or negative port numbers are ignored, leaving the 0 that ReadFromFile set.
        if (const int16_t p = CInt(std::string_view(word)); p > 0) MeasurePort = p;
        break;
      // Both the "GeneratorThrough" and "GeneratorPort" keys set GeneratorPort.
      case 3:
      case 4:
        if (const int16_t p = CInt(std::string_view(word)); p > 0) GeneratorPort = p;
        break;
      // ConnectPort is accepted and ignored.
      case 5: break;
      case 6: DeembedType = CLng(std::string_view(word)); break;
      case 7: DeembedTime = StrToDbl(word); break;
      case 8: DeembedAmp = StrToDbl(word); break;
      case 9: MeasurementType = CLng(std::string_view(word)); break;
      case 10: Zo = clsIQ(StrToDbl(word), StrToDbl(WordAt(w, 2))); break;
      // The block's name picks which reference it becomes; a block with any other name is read, to
      // move past it, and dropped.
      case 11: {
        auto d = std::make_shared<clsIQData>();
        d->ReadFromFile(File, word);
        if (word == "DeembedReturn")
          DeembedReturn = d;
        else if (word == "DeembedThrough")
          DeembedThrough = d;
        break;
      }
      case 12: {
        auto d = std::make_shared<clsVNAData>();
        d->ReadFromFile(File);
        // Older files kept the reading as the result only.
        if (d->Sxx() && !d->RIQData()) {
          // The reading becomes the raw RIQ data and the result a separate copy, so corrections
          // applied to Sxx do not alter the raw reading.
          d->SetRIQData(d->Sxx());
          d->SetSxx(d->RIQData()->GetCopy());
        }
        // The same for a transmission trace, whose result lives in NIQ data.
        if (d->Sxy() && !d->RIQData()) {
          d->SetRIQData(d->Sxy());
          d->SetNIQData(d->RIQData()->GetCopy());
        }
        d->Name = word;
        d->SetRRIQData(nullptr);
        // Items go through their setters, so each passes the entry corrections once;
        // "CalImpedance" is also accepted for the sink impedance, and a VNAData block with any
        // other name is dropped.
        if (word == "CalIQIsolation") SetCalIQIsolation(d);
        else if (word == "CalIQ") SetCalIQ(d);
        else if (word == "CalOpen") SetCalOpen(d);
        else if (word == "CalShort") SetCalShort(d);
        else if (word == "CalLoad") SetCalLoad(d);
        else if (word == "CalThrough") SetCalThrough(d);
        else if (word == "CalSinkImpedance" || word == "CalImpedance") SetCalSinkImpedance(d);
        else if (word == "CalIsolation") SetCalIsolation(d);
        else if (word == "ReturnData") SetReturnData(d);
        else if (word == "ThroughData") SetThroughData(d);
        else if (word == "SignalData") SetSignalData(d);
        else if (word == "CalThroughPath") SetCalThroughPath(d);
        else if (word == "CalSignal") SetCalSignal(d);
        break;
      }
      // The whole detector calibration is replaced, and standards read before this line were
      // corrected with the one it replaces.
      case 13: {
        auto d = std::make_shared<clsVNADetectorCalibration>();
        d->ReadFromFile(File);
        DetCal = d;
        break;
      }
      // The closing line ends the block.
      case 14: return;
      // Any unrecognised line is passed with itself to SkipFileBlock.
      default: modVNAFuncs::SkipFileBlock(File, line); break;
    }
  }
}

std::string clsVNACalSet::ReadFromFile(clsFile& File) {
  // Resets the flag on every exit, including when ReadBlock throws.
  struct UpdatingScope {
    bool& flag;
    explicit UpdatingScope(bool& f) : flag(f) { flag = true; }
    ~UpdatingScope() { flag = false; }
  } updating(m_updating);

  // Read into a copy that shares this set's items and is taken over only when the whole block
  // has been read and solved: a failed read leaves this set as it was, and the copy's events
  // have no listeners while the owner would ignore them anyway.
  clsVNACalSet r(*this);
  // The de-embedding settings and ports start from their defaults, so values absent from the block
  // do not carry over; Key, Zo and MeasurementType keep their current values unless the block sets
  // them.
  r.DeembedTime = 0;
  r.DeembedAmp = 1;
  r.DeembedType = 0;
  r.MeasurePort = 0;
  r.GeneratorPort = 0;
  // A fresh Calibration without a kit, so this set's own error terms are untouched until the
  // takeover.
  r.Calibration = std::make_shared<clsVNACalibration>();
  r.m_updating = true;
  std::string name;
  // A throw here leaves r to be discarded before the assignment below.
  r.ReadBlock(File, name);
  // Without a kit the solution leaves the standards as they are.
  r.Calibration->CalibrateSxx(r.Zo, r.m_calOpen.get(), r.m_calShort.get(), r.m_calLoad.get());
  r.Calibration->CalibrateSxy(r.m_calThrough.get(), nullptr);

  *this = r;
  // Cleared before DataChange so the owner does not ignore the event.
  m_updating = false;
  int32_t mask = 0;
  if (m_returnData) mask |= M::Reflection;
  if (m_throughData) mask |= M::Transmission;
  if (m_signalData) mask |= M::Signal;
  // The event is raised only when ReturnData is present, and its mask then carries every measured
  // kind read; for example, return and signal data give 1 | 0x1000000.
  if (mask != 0 && m_returnData) DataChange(mask);
  return name;
}

// ---------------------------------------------------------------- copies and resampling

void clsVNACalSet::CopyFrom(const clsVNACalSet* Val) {
  // A null or self source changes nothing and raises no event.
  if (!Val || Val == this) return;
  Key = Val->Key;
  MeasurementType = Val->MeasurementType;
  MeasurePort = Val->MeasurePort;
  GeneratorPort = Val->GeneratorPort;
  DeembedType = Val->DeembedType;
  DeembedTime = Val->DeembedTime;
  DeembedAmp = Val->DeembedAmp;
  Zo = Val->Zo;
  // Listeners receive DataChannelAction(1, 0) here, before the items below are copied in.
  ResetCalibrationAndData();
  // When Val has no detector calibration, DetCal stays as ResetCalibrationAndData left it.
  if (Val->DetCal) {
    auto d = std::make_shared<clsVNADetectorCalibration>();
    d->CopyFrom(Val->DetCal.get());
    DetCal = d;
  }
  // Stored as copies without the setters: they arrive corrected, and nothing is announced.
  auto take = [](clsVNAData::Ptr& mine, const clsVNAData::Ptr& theirs) {
    // An item missing in Val leaves this set's member as the reset left it.
    if (theirs) mine = theirs->GetCopy();
  };
  take(m_calIQIsolation, Val->m_calIQIsolation);
  take(m_calIQ, Val->m_calIQ);
  take(m_calOpen, Val->m_calOpen);
  take(m_calShort, Val->m_calShort);
  take(m_calLoad, Val->m_calLoad);
  take(m_calThrough, Val->m_calThrough);
  take(m_calSinkImpedance, Val->m_calSinkImpedance);
  take(m_calIsolation, Val->m_calIsolation);
  take(m_returnData, Val->m_returnData);
  take(m_throughData, Val->m_throughData);
  take(m_signalData, Val->m_signalData);
  take(m_calThroughPath, Val->m_calThroughPath);
  take(m_calSignal, Val->m_calSignal);
  // Always a new Calibration, which stays empty when Val has none.
  auto c = std::make_shared<clsVNACalibration>();
  if (Val->Calibration) c->CopyFrom(Val->Calibration.get());
  Calibration = c;
  if (Val->DeembedReturn) DeembedReturn = Val->DeembedReturn->GetCopy();
  if (Val->DeembedThrough) DeembedThrough = Val->DeembedThrough->GetCopy();
  take(CalSinkImpedanceDeemb, Val->CalSinkImpedanceDeemb);
  take(CalThroughDeemb, Val->CalThroughDeemb);
  take(CalIsolationDeemb, Val->CalIsolationDeemb);
}

clsVNACalSet::Ptr clsVNACalSet::GetInterpolation(double FStart, double FStop, double FSteps,
                                                 const std::optional<DoubleArray>& ValueList) const {
  // The result is new, so the DataChange events its setters raise reach no listener.
  auto r = std::make_shared<clsVNACalSet>();
  r->Key = Key;
  r->MeasurementType = MeasurementType;
  r->MeasurePort = MeasurePort;
  r->GeneratorPort = GeneratorPort;
  r->DeembedType = DeembedType;
  r->DeembedTime = DeembedTime;
  r->DeembedAmp = DeembedAmp;
  r->Zo = Zo;
  auto rs = [&](const clsVNAData::Ptr& p) { return Resampled(p, FStart, FStop, FSteps, ValueList); };
  // The IQ isolation sweep is set before the IQ sweep, so SetCalIQ subtracts the resampled
  // isolation.
  if (m_calIQIsolation) r->SetCalIQIsolation(rs(m_calIQIsolation));
  if (m_calIQ) r->SetCalIQ(rs(m_calIQ));
  if (m_calOpen) r->SetCalOpen(rs(m_calOpen));
  if (m_calShort) r->SetCalShort(rs(m_calShort));
  if (m_calLoad) r->SetCalLoad(rs(m_calLoad));
  if (m_calThrough) r->SetCalThrough(rs(m_calThrough));
  if (m_calSinkImpedance) r->SetCalSinkImpedance(rs(m_calSinkImpedance));
  if (m_calIsolation) r->SetCalIsolation(rs(m_calIsolation));
  if (m_calSignal) r->SetCalSignal(rs(m_calSignal));
  if (m_returnData) r->SetReturnData(rs(m_returnData));
  if (m_throughData) r->SetThroughData(rs(m_throughData));
  if (m_signalData) r->SetSignalData(rs(m_signalData));
  if (m_calThroughPath) r->SetCalThroughPath(rs(m_calThroughPath));
  r->DetCal = DetCal ? DetCal->GetInterpolation(FStart, FStop, FSteps, ValueList) : nullptr;
  r->Calibration = Calibration ? Calibration->GetInterpolation(FStart, FStop, FSteps, ValueList) : nullptr;
  r->CalSinkImpedanceDeemb = rs(CalSinkImpedanceDeemb);
  r->CalThroughDeemb = rs(CalThroughDeemb);
  r->CalIsolationDeemb = rs(CalIsolationDeemb);
  // The references are resampled only when there are error terms to take their frequencies from.
  if (Calibration) {
    // The references have one value per point of the error terms: resampled as lying on their
    // frequencies, from a copy, so this set's own references stay as they are.
    auto reference = [&](const clsIQData::Ptr& p) -> clsIQData::Ptr {
      if (!p) return nullptr;
      clsIQData::Ptr onTerms = p->GetCopy();
      // A reference of N factors is placed on the N frequencies of the error terms before being
      // resampled onto the new grid.
      onTerms->SetFValues(Calibration->FData);
      // Uneven spacing is flagged so the interpolation uses the actual frequencies rather than
      // assuming even steps.
      onTerms->NonEvenSpacing = !clsIQData::EvenlySpaced(Calibration->FData);
      return onTerms->GetInterpolation(FStart, FStop, FSteps, ValueList);
    };
    r->DeembedReturn = reference(DeembedReturn);
    r->DeembedThrough = reference(DeembedThrough);
  }
  // All the resampling above is discarded when the error terms could not be resampled.
  if (!r->Calibration) return nullptr;
  return r;
}

// ---------------------------------------------------------------- tree

ITreeSink::Node clsVNACalSet::AddToTree(ITreeSink& Nodes, ITreeSink::Node P) const {
  const ITreeSink::Node n = Nodes.AddChild(P, "CalSet " + Key);
  Nodes.SetForeColor(n, kBlue);
  Nodes.AddChild(n, "SName = " + SName());
  Nodes.AddChild(n, "MeasurementType = " + aTypeString());
  // Zo 50 and -3 shows as "50 - j3"; the imaginary part is printed unsigned after the sign.
  const std::string imag = Zo.QVal >= 0 ? " + j" + Shown(Zo.QVal) : " - j" + Shown(std::fabs(Zo.QVal));
  Nodes.AddChild(n, "Zo = " + Shown(Zo.IVal) + imag);
  std::string t;
  // Both bits give "(TR) ", so the line reads "MeasurePort(TR) = 1".
  if (MeasurementType & M::Transmission) t = "T";
  if (MeasurementType & M::Reflection) t += "R";
  if (!t.empty()) t = "(" + t + ") ";
  Nodes.AddChild(n, "MeasurePort" + t + " = " + std::to_string(MeasurePort));
  Nodes.AddChild(n, "GeneratorPort" + t + " = " + std::to_string(GeneratorPort));
  Nodes.AddChild(n, "DeembedTime" + t + " = " + Shown(DeembedTime));
  Nodes.AddChild(n, "DeembedAmp" + t + " = " + Shown(DeembedAmp));
  // An empty type when there is no Calibration.
  Nodes.AddChild(n, "CalibrationType = " + (Calibration ? Calibration->CalibrationTypeString() : std::string()));
  // Each present item adds its own subtree under the set's node, in this order.
  for (const clsVNAData::Ptr* item :
       {&m_calIQIsolation, &m_calIQ, &m_calOpen, &m_calShort, &m_calLoad, &m_calThrough, &m_calSinkImpedance,
        &m_calIsolation, &m_calSignal, &m_returnData, &m_throughData, &m_signalData})
    if (*item) (*item)->AddToTree(Nodes, n);
  // The node is returned so the caller can hang more under it.
  return n;
}
