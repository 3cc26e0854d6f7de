/*
 * Keeps one measured trace and everything done with it: sweep values in m_fData, shared complex
 * arrays, Zo and the NormState bits. The reflection views convert Sxx through an optional matching
 * network, and SubtractData and AverageData combine the arrays of two traces. CopyFrom,
 * GetInterpolation and GetAgregate build new traces from one. SaveToFile writes the "VNAData" text
 * block with nested complex-array blocks, and ReadFromFile reads it into a ReadState, replacing
 * the trace's own state only once the closing "!VNAData" line is reached.
 */
#include "data/clsVNAData.h"

#include <cmath>
#include <string>

#include "data/clsMatchCircuit.h"
#include "foundation/clsFile.h"
#include "foundation/modHelpers.h"
#include "foundation/modVNAFuncs.h"
#include "platform/Error.h"
#include "platform/Numeric.h"
#include "platform/Text.h"

namespace {

// kClassSource tags subscript and object errors and bad pair lines; kBlockSource tags an early end
// of the block or of a number list.
constexpr const char* kClassSource = "clsVNAData";
constexpr const char* kBlockSource = "VNAData";
constexpr const char* kTag = "VNAData";
constexpr uint32_t kBlue = 0xFF0000;  // 0xBBGGRR

clsIQData::Ptr EnsureArray(clsIQData::Ptr& p) {
  if (!p) p = std::make_shared<clsIQData>();
  return p;
}

// A line with too few words raises Subscript out of range instead of reading past the vector, e.g.
// index 2 of "Zo 50".
const std::string& Word(const std::vector<std::string>& w, size_t i) {
  if (i >= w.size()) throw Error::Runtime(RtErr::SubscriptOutOfRange, kClassSource);
  return w[i];
}

// ---- what the block reader builds before it replaces the trace's own state ----

struct ReadState {
  // 15 is Detector|Isolation|Port|TwoPortRaw, so a block without a "NormState" line reads as those
  // four steps; a "NormState" line replaces all bits at once, while "Corrected" and "CorrectedIso"
  // lines only change single bits.
  int32_t normState = VNANorm::OldFileDefault;
  int32_t parameter = 0;
  double frequency = 0;
  std::vector<double> fData;
  clsIQData::Ptr rriq, riq, niq, sxx;
  std::optional<clsIQ> zo;
};

// The next entry line of a list: the end of the file, or an empty line, ends the list too early.
std::string ListLine(clsFile& file, const char* emptySource) {
  // The end of the file and an empty line raise the same error with different sources: the
  // block's, or the caller's.
  if (file.EndOfFile()) throw modVNAFuncs::UnexpectedEndOfFile(kBlockSource);
  std::string line = file.ReadLine();
  if (line.empty()) throw modVNAFuncs::UnexpectedEndOfFile(emptySource);
  return line;
}

// The last index n of a list line; the entries are read one by one as the file holds them, so n
// never sizes anything by itself.
int64_t ListLast(const std::string& line) { return CLng(StrToDbl(Word(Split(line, " "), 1))); }

// Reads n + 1 lines for a last index n, e.g. "Frequencies 2" reads three; n = -1 reads none and
// leaves present false, so the caller keeps its old list.
std::vector<double> NumberList(clsFile& file, const std::string& line, bool& present) {
  const int64_t n = ListLast(line);
  present = n >= 0;
  std::vector<double> v;
  for (int64_t k = 0; k <= n; ++k) v.push_back(StrToDbl(ListLine(file, kBlockSource)));
  return v;
}

// Pairs of two numbers per line (I and Q, dB and degrees, or R and X).
std::vector<clsIQ> PairList(clsFile& file, const std::string& line, bool dbDegrees) {
  const int64_t n = ListLast(line);
  std::vector<clsIQ> v;
  for (int64_t k = 0; k <= n; ++k) {
    const std::vector<std::string> w = Split(ListLine(file, kClassSource), " ");
    const double a = StrToDbl(Word(w, 0)), b = StrToDbl(Word(w, 1));
    clsIQ p(a, b);
    if (dbDegrees) p.AssingPolarDB180(a, b);
    v.push_back(p);
  }
  return v;
}

clsIQData::Ptr FromValues(const std::vector<clsIQ>& v) {
  auto d = std::make_shared<clsIQData>();
  d->SetValues(v);
  return d;
}

}  // namespace

// ---------------------------------------------------------------- state

void clsVNAData::SetDirty(bool flag) {
  // DirtyEvent fires on every store, even when the flag does not change.
  m_dirty = flag;
  DirtyEvent(flag);
}

// Unlike SetFValue, which changes one element in place without touching Dirty.
void clsVNAData::SetFData(DoubleArray v) {
  m_fData = std::move(v);
  SetDirty(true);
}

double clsVNAData::FValue(int32_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= m_fData.size())
    throw Error::Runtime(RtErr::SubscriptOutOfRange, kClassSource);
  return m_fData[static_cast<size_t>(index)];
}

void clsVNAData::SetFValue(int32_t index, double v) {
  if (index < 0 || static_cast<size_t>(index) >= m_fData.size())
    throw Error::Runtime(RtErr::SubscriptOutOfRange, kClassSource);
  m_fData[static_cast<size_t>(index)] = v;
}

// None of these setters sets Dirty; they change the existing array object rather than replacing
// it.
void clsVNAData::SetIRData(DoubleArray v) { EnsureArray(m_riq)->SetIValues(std::move(v)); }
void clsVNAData::SetQRData(DoubleArray v) { EnsureArray(m_riq)->SetQValues(std::move(v)); }
void clsVNAData::SetINData(DoubleArray v) { EnsureArray(m_niq)->SetIValues(std::move(v)); }
void clsVNAData::SetQNData(DoubleArray v) { EnsureArray(m_niq)->SetQValues(std::move(v)); }

// Empties rData when there is no array, whereas the reflection views leave their output as it was.
void clsVNAData::GetRData(std::vector<clsIQ>& rData) const {
  if (m_riq)
    m_riq->GetValues(rData);
  else
    rData.clear();
}

void clsVNAData::SetRData(const std::vector<clsIQ>& val) { EnsureArray(m_riq)->SetValues(val); }

void clsVNAData::GetNData(std::vector<clsIQ>& nData) const {
  if (m_niq)
    m_niq->GetValues(nData);
  else
    nData.clear();
}

void clsVNAData::SetNData(const std::vector<clsIQ>& val) { EnsureArray(m_niq)->SetValues(val); }

void clsVNAData::GetSxy(std::vector<clsIQ>& sxy) const { GetNData(sxy); }

std::vector<clsIQ> clsVNAData::Zu() const {
  std::vector<clsIQ> z;
  if (m_sxx) m_sxx->GetZ(z, m_zo);
  return z;
}

void clsVNAData::GetZu(std::vector<clsIQ>& zu) const {
  if (m_sxx) m_sxx->GetZ(zu, m_zo);
}

// The check comes before any store, so a missing zo changes nothing; an empty zu still stores Zo
// but drops Sxx.
void clsVNAData::SetZu(const std::vector<clsIQ>& zu, std::optional<clsIQ> zo) {
  if (!zo) throw Error::Runtime(RtErr::ObjectNotSet, kClassSource);
  m_zo = zo;
  if (zu.empty()) {
    m_sxx = nullptr;
    return;
  }
  auto s = std::make_shared<clsIQData>();
  s->SetZ(zu, zo);
  m_sxx = s;
}

// ---------------------------------------------------------------- reflection views

clsIQData::Ptr clsVNAData::Reflection(const clsMatchCircuit* match) const {
  // Order of checks: no Sxx gives none; no network gives Sxx itself (no copy); a network without
  // Zo gives none. Otherwise the impedances of Sxx are passed with the sweep values to
  // MatchComplex and turned back into reflections against the same Zo in a new array, so Sxx is
  // never changed.
  if (!m_sxx) return nullptr;
  if (!match) return m_sxx;
  if (!m_zo) return nullptr;
  std::vector<clsIQ> z;
  m_sxx->GetZ(z, m_zo);
  match->MatchComplex(m_fData, z);
  auto t = std::make_shared<clsIQData>();
  t->SetZ(z, m_zo);
  return t;
}

void clsVNAData::GetSxx(std::vector<clsIQ>& sxx, const clsMatchCircuit* match) const {
  if (auto t = Reflection(match)) t->GetValues(sxx);
}

void clsVNAData::GetRL(DoubleArray& rl, const clsMatchCircuit* match) const {
  if (auto t = Reflection(match)) t->GetAmpValuesDb(rl);
}

void clsVNAData::GetPhi(DoubleArray& phi, const clsMatchCircuit* match) const {
  if (auto t = Reflection(match)) t->GetPhaseValuesDegrees(phi);
}

void clsVNAData::GetFL(DoubleArray& fl, const clsMatchCircuit* match) const {
  if (auto t = Reflection(match)) t->GetFL(fl);
}

void clsVNAData::GetSWR(DoubleArray& swr, const clsMatchCircuit* match) const {
  if (auto t = Reflection(match)) t->GetSWR(swr);
}

// ---------------------------------------------------------------- combining traces

void clsVNAData::SubtractData(const clsVNAData* toSubtract) {
  // Replaces m_riq with a new object, so anyone holding the old RIQData keeps the unsubtracted
  // values; unequal sizes or a missing array change nothing.
  if (!m_riq || !toSubtract || !toSubtract->m_riq) return;
  if (m_riq->Size() != toSubtract->m_riq->Size()) return;
  m_riq = m_riq->Subtract(*toSubtract->m_riq);
}

void clsVNAData::AverageData(const clsVNAData* data, double average) {
  if (!data) return;
  // An array this trace lacks becomes a copy of data's, so averaging starts from the first trace's
  // values; an array data lacks leaves ours alone.
  auto fold = [average](clsIQData::Ptr& mine, const clsIQData::Ptr& theirs) {
    if (!theirs) return;
    if (!mine)
      mine = theirs->GetCopy();
    else
      mine->AverageData(theirs.get(), average);
  };
  fold(m_riq, data->m_riq);
  fold(m_niq, data->m_niq);
  fold(m_sxx, data->m_sxx);
}

// ---------------------------------------------------------------- copies

void clsVNAData::CopyFrom(const clsVNAData* v) {
  if (!v) return;
  // GetCopy makes new array objects, so the copy shares no array with v.
  auto copy = [](const clsIQData::Ptr& p) { return p ? p->GetCopy() : nullptr; };
  Name = v->Name;
  TimeStamp = v->TimeStamp;
  Temperature = v->Temperature;
  NormState = v->NormState;
  m_parameter = v->m_parameter;
  m_frequency = v->m_frequency;
  m_fData = v->m_fData;
  AngleZ = v->AngleZ;
  AngleX = v->AngleX;
  OffsetLow = v->OffsetLow;
  OffsetHigh = v->OffsetHigh;
  OffsetType = v->OffsetType;
  AntSwitch = v->AntSwitch;
  // Copies first, so a trace copied onto itself keeps its arrays.
  clsIQData::Ptr rriq = copy(v->m_rriq), riq = copy(v->m_riq), niq = copy(v->m_niq);
  m_rriq = rriq;
  m_riq = riq;
  m_niq = niq;
  // Zo and Sxx are replaced only when v has them, whereas RRIQData, RIQData and NIQData are
  // replaced even by none; the detector balance arrays are not copied.
  if (v->m_zo) m_zo = v->m_zo;
  if (v->m_sxx) m_sxx = copy(v->m_sxx);
  SetDirty(true);
}

clsVNAData::Ptr clsVNAData::GetCopy() const {
  auto r = std::make_shared<clsVNAData>();
  r->CopyFrom(this);
  return r;
}

// ---------------------------------------------------------------- the "VNAData" block

void clsVNAData::SaveToFile(clsFile& file, std::string_view name, int32_t saveOptions) {
  // Frequency and Parameter are written only when nonzero; the reader starts both at 0, so a trace
  // round-trips.
  modVNAFuncs::WriteBlockStart(file, kTag, name);
  modVNAFuncs::WriteInt(file, "NormState", NormState);
  if (m_frequency > 0) modVNAFuncs::WriteReal(file, "Frequency", m_frequency);
  if (m_parameter != 0) modVNAFuncs::WriteInt(file, "Parameter", m_parameter);
  if (!m_fData.empty()) {
    // Writes the last index, not the count: 101 points give "Frequencies 100", which NumberList
    // reads back as 101 lines.
    modVNAFuncs::WriteInt(file, "Frequencies", static_cast<int64_t>(m_fData.size()) - 1);
    std::string chunk;
    for (double f : m_fData) {
      chunk += DblToStr(f);
      chunk += "\r\n";
      // Flushes past 60000 characters so the buffer stays bounded; the final append may be empty.
      if (chunk.size() > 60000) {
        file.AppendChunk(chunk);
        chunk.clear();
      }
    }
    file.AppendChunk(chunk);
  }
  if (m_rriq) m_rriq->SaveToFile(file, "RRIQData", saveOptions);
  if (m_riq) m_riq->SaveToFile(file, "RIQData", saveOptions);
  if (m_niq) m_niq->SaveToFile(file, "NIQData", saveOptions);
  // "Zo I Q", the form the reader takes apart with words 1 and 2.
  if (m_zo) modVNAFuncs::WriteText(file, "Zo", DblToStr(m_zo->IVal) + " " + DblToStr(m_zo->QVal));
  if (m_sxx) m_sxx->SaveToFile(file, "Sxx", saveOptions);
  modVNAFuncs::WriteBlockEnd(file, kTag);
}

void clsVNAData::ReadFromFile(clsFile& file) {
  // Arrays and objects not named by the block stay those of the trace.
  ReadState s;
  // Staging starts from the trace's own arrays and Zo, so anything the block leaves out is kept.
  s.fData = m_fData;
  s.rriq = m_rriq;
  s.riq = m_riq;
  s.niq = m_niq;
  s.sxx = m_sxx;
  s.zo = m_zo;
  for (;;) {
    // Reaching the end of the file before "!VNAData" throws before the commit below, leaving the
    // trace unchanged.
    if (file.EndOfFile()) throw modVNAFuncs::UnexpectedEndOfFile(kBlockSource);
    const std::string line = file.ReadLine();
    // Keys are found anywhere in the line and tested in this order, so the first one present
    // decides; a line holding "VNAData " is passed over as the opening line.
    auto has = [&](const char* key) { return line.find(key) != std::string::npos; };
    if (has("VNAData ")) {
      continue;
    } else if (has("Corrected ")) {
      // Any "Corrected" line sets Detector whatever value it carries.
      s.normState |= VNANorm::Detector;
    } else if (has("CorrectedIso ")) {
      if (CBool(Word(Split(line, " "), 1)))
        s.normState |= VNANorm::Isolation;
      else
        s.normState &= ~VNANorm::Isolation;
    } else if (has("NormState ")) {
      s.normState = CLng(StrToDbl(Word(Split(line, " "), 1)));
    } else if (has("Frequency ")) {
      s.frequency = StrToDbl(Word(Split(line, " "), 1));
    } else if (has("Parameter ")) {
      s.parameter = CLng(StrToDbl(Word(Split(line, " "), 1)));
    } else if (has("Frequencies ")) {
      bool present = false;
      std::vector<double> f = NumberList(file, line, present);
      if (present) s.fData = std::move(f);
    } else if (has("RawData ")) {
      // A list whose last index is -1 reads no lines and keeps the array already staged.
      if (ListLast(line) >= 0) s.riq = FromValues(PairList(file, line, true));
    } else if (has("CalibratedData ")) {
      if (ListLast(line) >= 0) s.niq = FromValues(PairList(file, line, true));
    } else if (has("RawIQ ")) {
      if (ListLast(line) >= 0) s.riq = FromValues(PairList(file, line, false));
    } else if (has("CalibratedIQ ")) {
      if (ListLast(line) >= 0) s.niq = FromValues(PairList(file, line, false));
    } else if (has("Zo ")) {
      const std::vector<std::string> w = Split(line, " ");
      s.zo = clsIQ(StrToDbl(Word(w, 1)), StrToDbl(Word(w, 2)));
    } else if (has("__IQData_ ")) {
      const std::vector<std::string> w = Split(line, " ");
      const std::string name = w.size() > 1 ? w[1] : std::string();
      auto d = std::make_shared<clsIQData>();
      // The nested block is read whole by clsIQData; a name not listed below is read and dropped,
      // and "SReturn" is taken as Sxx.
      d->ReadFromFile(file, name);
      if (name == "RRIQData")
        s.rriq = d;
      else if (name == "RIQData")
        s.riq = d;
      else if (name == "NIQData")
        s.niq = d;
      else if (name == "SReturn" || name == "Sxx")
        s.sxx = d;
    } else if (has("Zu ")) {
      if (ListLast(line) >= 0) {
        const std::vector<clsIQ> z = PairList(file, line, false);
        // s.zo already holds the trace's own Zo or a "Zo" line read earlier; only when neither
        // exists do the impedances get 50 + j0 ohm.
        if (!s.zo) s.zo = clsIQ(50, 0);
        auto d = std::make_shared<clsIQData>();
        d->SetZ(z, s.zo);
        s.sxx = d;
      }
    } else if (has("!VNAData")) {
      break;
    } else {
      // Any other line is passed to SkipFileBlock together with the file.
      modVNAFuncs::SkipFileBlock(file, line);
    }
  }
  // All staged values are stored at once, only after the closing line.
  NormState = s.normState;
  m_parameter = s.parameter;
  m_frequency = s.frequency;
  m_fData = std::move(s.fData);
  m_rriq = s.rriq;
  m_riq = s.riq;
  m_niq = s.niq;
  m_sxx = s.sxx;
  m_zo = s.zo;
}

// ---------------------------------------------------------------- resampling and aggregate

clsVNAData::Ptr clsVNAData::GetInterpolation(double fStart, double fStop, double fSteps,
                                             const std::optional<DoubleArray>& valueList) const {
  auto r = std::make_shared<clsVNAData>();
  r->Name = Name;
  r->TimeStamp = TimeStamp;
  r->Temperature = Temperature;
  r->NormState = NormState;
  r->m_parameter = m_parameter;
  // A trace taken at one frequency gives none, as does one with fewer than two sweep values.
  if (m_frequency != 0) return nullptr;
  r->m_zo = m_zo;
  r->AngleZ = AngleZ;
  r->AngleX = AngleX;
  r->OffsetLow = OffsetLow;
  r->OffsetHigh = OffsetHigh;
  r->OffsetType = OffsetType;
  r->AntSwitch = AntSwitch;
  if (m_fData.size() < 2) return nullptr;
  // Gives n + 1 values: fStart 1e6, fStop 2e6, fSteps 4 give a step of 250000 and 1e6, 1.25e6,
  // 1.5e6, 1.75e6, 2e6; fSteps <= 0 gives a step of 0, so every value is fStart.
  const int32_t n = CLng(fSteps);
  if (valueList) {
    // Later steps (corrections, views, the aggregate) read the frequencies of the result.
    r->SetFData(*valueList);
  } else {
    const double step = fSteps > 0 ? (fStop - fStart) / fSteps : 0.0;
    DoubleArray f;
    double x = fStart;
    for (int64_t k = 0; k <= n; ++k) {
      f.push_back(x);
      x += step;
    }
    r->SetFData(std::move(f));
  }
  // A sweep over a value list need not be evenly spaced: then positions are searched.
  clsIQData indexer;
  indexer.NonEvenSpacing = !clsIQData::EvenlySpaced(m_fData);
  double startIndex = 0, stopIndex = 0;
  int32_t indexSteps = 0;
  std::optional<DoubleArray> indexList;
  // Finds the start and stop positions, and when needed a list of positions, within m_fData; when
  // it fails there is no result.
  if (!indexer.BuildInterpolationIndex(startIndex, stopIndex, indexSteps, indexList, fStart, fStop, fSteps, m_fData,
                                       valueList))
    return nullptr;
  auto resample = [&](const clsIQData::Ptr& p) -> clsIQData::Ptr {
    if (!p) return nullptr;
    // Each array gets its own copy of n, so all of them are resampled with the same count.
    int32_t steps = n;
    return p->GetInterpolationByIndex(startIndex, stopIndex, steps, indexList);
  };
  r->m_rriq = resample(m_rriq);
  r->m_riq = resample(m_riq);
  r->m_niq = resample(m_niq);
  r->m_sxx = resample(m_sxx);
  return r;
}

clsVNAData::Ptr clsVNAData::GetAgregate() const {
  if (m_fData.empty()) return nullptr;
  auto r = std::make_shared<clsVNAData>();
  r->Name = Name;
  r->TimeStamp = TimeStamp;
  r->Temperature = Temperature;
  r->NormState = NormState;
  r->m_parameter = m_parameter;
  r->m_frequency = m_frequency;
  r->m_zo = m_zo;
  r->AngleZ = AngleZ;
  r->AngleX = AngleX;
  r->OffsetLow = OffsetLow;
  r->OffsetHigh = OffsetHigh;
  r->OffsetType = OffsetType;
  r->AntSwitch = AntSwitch;
  // The midpoint of the first and last values, e.g. 1e6 and 3e6 give 2e6.
  r->SetFData({(m_fData.front() + m_fData.back()) / 2});
  auto sum = [this](const clsIQData::Ptr& p) -> clsIQData::Ptr {
    if (!p) return nullptr;
    double s = 0;
    // Sums the squared amplitudes over the FData count and takes the root: amplitudes 3 and 4 give
    // 5.
    for (int32_t i = 0; i < NrSamples(); ++i) {
      const double a = p->AmpValue(i);
      s += a * a;
    }
    auto d = std::make_shared<clsIQData>();
    d->SetSize(1);
    d->SetAmpValue(0, std::sqrt(s));
    return d;
  };
  r->m_rriq = sum(m_rriq);
  r->m_riq = sum(m_riq);
  r->m_niq = sum(m_niq);
  r->m_sxx = sum(m_sxx);
  return r;
}

// ---------------------------------------------------------------- tree

std::string clsVNAData::NormStateText(int32_t normState) {
  // label joins with "."; suffix appends "F" to the text so far, or stands alone. 15 gives
  // "DN.IN.PNF", TwoPortRaw alone "PNF", ErrorTerms|TwoPortResult "NF".
  std::string t;
  auto label = [&t](const char* l) { t = t.empty() ? std::string(l) : t + "." + l; };
  auto suffix = [&t](const char* alone) { t = t.empty() ? std::string(alone) : t + "F"; };
  if (normState & VNANorm::Detector) label("DN");
  if (normState & VNANorm::Isolation) label("IN");
  if (normState & VNANorm::Port) label("PN");
  if (normState & VNANorm::TwoPortRaw) suffix("PNF");
  if (normState & VNANorm::ErrorTerms) label("N");
  if (normState & VNANorm::TwoPortResult) suffix("NF");
  if (normState & VNANorm::Deembedded) label("DB");
  if (normState & VNANorm::KitCorrected) label("CK");
  return t;
}

ITreeSink::Node clsVNAData::AddToTree(ITreeSink& nodes, ITreeSink::Node parent) const {
  // Children appear only for values present; NIQData is listed under its other name, "Sxy".
  const ITreeSink::Node n = nodes.AddChild(parent, "VNAData " + Name);
  nodes.SetForeColor(n, kBlue);
  nodes.AddChild(n, "NormState = " + NormStateText(NormState));
  if (m_frequency != 0) {
    // Shown in the user's number format.
    nodes.AddChild(n, "Frequency = " + ReplaceText(DblToStr(m_frequency), ".", DecimalSeparator));
  }
  auto points = [](const char* what, int64_t count) { return std::string(what) + std::to_string(count) + " Points"; };
  if (!m_fData.empty()) nodes.AddChild(n, points("FData ", static_cast<int64_t>(m_fData.size())));
  if (m_rriq) nodes.AddChild(n, points("RRIQData ", m_rriq->Size()));
  if (m_riq) nodes.AddChild(n, points("RIQData ", m_riq->Size()));
  if (m_sxx) nodes.AddChild(n, points("Sxx ", m_sxx->Size()));
  if (m_niq) nodes.AddChild(n, points("Sxy ", m_niq->Size()));
  return n;
}
