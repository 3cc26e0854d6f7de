#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "measurement/clsVNAMeasurePort.h"

// One generator position of a sweep: the generator port driven (1-3, 0 none) and the two
// receiver paths P1 and P2.
class clsVNAMeasureCycle {
 public:
  // The "VNAMeasureCycle" block with the ports as "P1" and "P2".
  void SaveToFile(clsFile& File, std::string_view Name, int32_t SaveOptions) const;
  // As the port's reader; port blocks of other names are skipped.
  std::string ReadFromFile(clsFile& File);
  void CopyFrom(const clsVNAMeasureCycle& Val);
  ITreeSink::Node AddToTree(ITreeSink& Nodes, ITreeSink::Node P) const;
  void Reset();
  // Only transmission paths (type exactly 2) take IQ data; one without a calibration set raises
  // Object not set.
  void HandleIQIsolationData(const clsVNAData::Ptr& Data1, const clsVNAData::Ptr& Data2) const;
  void HandleIQData(const clsVNAData::Ptr& Data1, const clsVNAData::Ptr& Data2) const;
  // Data1 to path 1, Data2 to path 2.
  void HandleData(const clsVNAData::Ptr& Data1, const clsVNAData::Ptr& Data2) const;

  clsVNAMeasurePort MeasureP1;
  clsVNAMeasurePort MeasureP2;
  int32_t GeneratorPort = 0;  // 1, 2, 3; 0 no generator
};
