#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "measurement/clsVNAMeasureCycle.h"

// How the traces of one sweep are taken and where their data go: up to three cycles, and the
// zero-based generator port of each cycle in use for the generator-port sweep.
class clsVNAMeasureSet {
 public:
  using Ptr = std::shared_ptr<clsVNAMeasureSet>;
  static constexpr int kMaxCycles = 3;

  // The "VNAMeasureSet" block with the cycles in use as "C0" .. "C2".
  void SaveToFile(clsFile& File, std::string_view Name, int32_t SaveOptions) const;
  // Resets the cycles, then reads; cycle blocks at or above Cycles are skipped. A bad value or a
  // cycle name with a non-numeric tail raises naming the line, the set as it was.
  std::string ReadFromFile(clsFile& File);
  // Cycles in use copied deep, the others reset; the generator-port list stays.
  void CopyFrom(const clsVNAMeasureSet& Val);
  Ptr GetCopy() const;
  ITreeSink::Node AddToTree(ITreeSink& Nodes, ITreeSink::Node P) const;
  // Cycle 0-2; another index raises Subscript out of range.
  clsVNAMeasureCycle& MeasureCycle(int16_t Cycle);
  const clsVNAMeasureCycle& MeasureCycle(int16_t Cycle) const;
  std::vector<int32_t> GenCycleList() const { return m_genCycleList; }
  void HandleData(int16_t Cycle, const clsVNAData::Ptr& Data1, const clsVNAData::Ptr& Data2) const;
  void HandleIQData(int16_t Cycle, const clsVNAData::Ptr& Data1, const clsVNAData::Ptr& Data2) const;
  void HandleIQIsolationData(int16_t Cycle, const clsVNAData::Ptr& Data1, const clsVNAData::Ptr& Data2) const;
  // One entry per cycle in use: generator port - 1 (-1 for none); empty when Cycles is 0.
  void SetupPortCycles();

  int16_t Cycles = 0;  // cycles in use, 0-3

 private:
  std::array<clsVNAMeasureCycle, kMaxCycles> m_cycles;
  std::vector<int32_t> m_genCycleList;
};
