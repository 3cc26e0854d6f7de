/*
 * Holds up to kMaxCycles (3) measure cycles, of which the first Cycles are in use. The file saves,
 * reads, copies and displays the cycles, and routes data to a cycle by index through MeasureCycle,
 * which checks the bounds. ReadFromFile reads into fresh cycles and a local count and commits both
 * together. m_genCycleList is rebuilt only by SetupPortCycles, from the GeneratorPort of each
 * cycle in use; CopyFrom and ReadFromFile leave it untouched.
 */
#include "measurement/clsVNAMeasureSet.h"

#include "calibration/BlockKeys.h"
#include "foundation/clsFile.h"
#include "foundation/modVNAFuncs.h"
#include "measurement/BlockRead.h"

namespace {
constexpr const char* kTag = "VNAMeasureSet";
constexpr const char* kSource = "clsVNAMeasureSet.ReadFromFile";
}  // namespace

void clsVNAMeasureSet::SaveToFile(clsFile& File, std::string_view Name, int32_t SaveOptions) const {
  modVNAFuncs::WriteBlockStart(File, kTag, Name);
  modVNAFuncs::WriteReal(File, "Cycles", Cycles);
  // Bounded by both Cycles and kMaxCycles: the count is written as stored, but at most three cycle
  // blocks, named "C0" to "C2".
  for (int16_t i = 0; i < Cycles && i < kMaxCycles; ++i)
    m_cycles[static_cast<size_t>(i)].SaveToFile(File, "C" + std::to_string(i), SaveOptions);
  modVNAFuncs::WriteBlockEnd(File, kTag);
}

std::string clsVNAMeasureSet::ReadFromFile(clsFile& File) {
  // Read into fresh cycles; taken over only when the block reads without error.
  std::array<clsVNAMeasureCycle, kMaxCycles> cycles;
  // Starts from the current count, so a block without a "Cycles" line keeps the old value.
  int16_t count = Cycles;
  // Kept across lines and starting at 0: a cycle line without a name reuses the previous index.
  int32_t index = 0;
  std::string name;
  // The cycles and the count are replaced together, so they never disagree after a read.
  auto takeOver = [&] {
    m_cycles = cycles;
    Cycles = count;
  };
  while (!File.EndOfFile()) {
    const std::string line = File.ReadLine();
    const std::vector<std::string> w = modVNAFuncs::Words(line);
    const std::string word = BlockRead::WordAt(w, 1);
    switch (BlockKeys::Match(line, {"VNAMeasureSet ", "Cycles ", "MeasureCycle ", "!VNAMeasureSet"})) {
      case 0: name = BlockRead::After(line, " "); break;
      case 1:
        try {
          count = BlockRead::Int(word);
        } catch (const Error& e) {
          throw BlockRead::OnLine(e, kSource, line);
        }
        break;
      case 2:
        if (w.size() > 1) {
          try {
            // The first character is dropped and the rest parsed, so "C2" gives 2 and "Cx" raises.
            index = word.empty() ? 0 : BlockRead::Long(std::string_view(word).substr(1));
          } catch (const Error& e) {
            throw BlockRead::OnLine(e, kSource, line);
          }
        }
        // The check uses the count read so far. With "Cycles 2", a block named "C2" is skipped. A
        // "Cycles" line that comes after the cycle blocks does not bring back blocks already
        // skipped.
        if (index >= 0 && index < count && index < kMaxCycles)
          cycles[static_cast<size_t>(index)].ReadFromFile(File);
        else
          modVNAFuncs::SkipFileBlock(File, line);
        break;
      case 3:
        takeOver();
        return name;
      default: modVNAFuncs::SkipFileBlock(File, line); break;
    }
  }
  takeOver();
  return name;
}

void clsVNAMeasureSet::CopyFrom(const clsVNAMeasureSet& Val) {
  Cycles = Val.Cycles;
  // All three slots are visited so that cycles beyond Val's count are reset rather than left
  // stale.
  for (int i = 0; i < kMaxCycles; ++i) {
    if (i < Cycles)
      m_cycles[static_cast<size_t>(i)].CopyFrom(Val.m_cycles[static_cast<size_t>(i)]);
    else
      m_cycles[static_cast<size_t>(i)].Reset();
  }
}

clsVNAMeasureSet::Ptr clsVNAMeasureSet::GetCopy() const {
  auto r = std::make_shared<clsVNAMeasureSet>();
  r->CopyFrom(*this);
  return r;
}

ITreeSink::Node clsVNAMeasureSet::AddToTree(ITreeSink& Nodes, ITreeSink::Node P) const {
  const ITreeSink::Node n = Nodes.AddChild(P, "MeasureSet");
  Nodes.SetForeColor(n, BlockRead::kBlue);
  Nodes.AddChild(n, "Cycles = " + std::to_string(Cycles));
  for (int16_t i = 0; i < Cycles && i < kMaxCycles; ++i)
    Nodes.AppendText(m_cycles[static_cast<size_t>(i)].AddToTree(Nodes, n), " #" + std::to_string(i));
  Nodes.SetExpanded(n, true);
  return n;
}

clsVNAMeasureCycle& clsVNAMeasureSet::MeasureCycle(int16_t Cycle) {
  // The check is against kMaxCycles, not Cycles: cycle 2 can be reached even when Cycles is 1.
  if (Cycle < 0 || Cycle >= kMaxCycles) throw Error::Runtime(RtErr::SubscriptOutOfRange, "clsVNAMeasureSet.MeasureCycle");
  return m_cycles[static_cast<size_t>(Cycle)];
}

const clsVNAMeasureCycle& clsVNAMeasureSet::MeasureCycle(int16_t Cycle) const {
  // Reuses the checked non-const overload; nothing is modified through the cast.
  return const_cast<clsVNAMeasureSet*>(this)->MeasureCycle(Cycle);
}

void clsVNAMeasureSet::HandleData(int16_t Cycle, const clsVNAData::Ptr& Data1, const clsVNAData::Ptr& Data2) const {
  MeasureCycle(Cycle).HandleData(Data1, Data2);
}

void clsVNAMeasureSet::HandleIQData(int16_t Cycle, const clsVNAData::Ptr& Data1, const clsVNAData::Ptr& Data2) const {
  MeasureCycle(Cycle).HandleIQData(Data1, Data2);
}

void clsVNAMeasureSet::HandleIQIsolationData(int16_t Cycle, const clsVNAData::Ptr& Data1,
                                             const clsVNAData::Ptr& Data2) const {
  MeasureCycle(Cycle).HandleIQIsolationData(Data1, Data2);
}

void clsVNAMeasureSet::SetupPortCycles() {
  m_genCycleList.clear();
  // When Cycles is 0 or negative, the list stays empty.
  if (Cycles <= 0) return;
  m_genCycleList.assign(static_cast<size_t>(Cycles), 0);
  for (int16_t i = 0; i < Cycles && i < kMaxCycles; ++i) {
    const int32_t g = m_cycles[static_cast<size_t>(i)].GeneratorPort;
    // A stored port of 0 to 3 becomes -1 to 2, e.g. 1 becomes 0 and 0 (no generator) becomes -1.
    // Any other value leaves the entry at 0.
    if (g >= 0 && g <= 3) m_genCycleList[static_cast<size_t>(i)] = g - 1;
  }
}
