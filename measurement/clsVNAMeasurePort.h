#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "calibration/clsVNACalSet.h"
#include "data/clsVNAData.h"
#include "foundation/TreeSink.h"

class clsFile;

// One receiver path of a measure cycle: the measurement-type bit of its data and the
// calibration set (of the owning setup's data set) that receives them.
class clsVNAMeasurePort {
 public:
  // The "VNAMeasurePort" block; SaveOptions bit 2 adds the calibration set's block.
  void SaveToFile(clsFile& File, std::string_view Name, int32_t SaveOptions) const;
  // Reads up to "!VNAMeasurePort" (or the end of the file) after the opening line; returns the
  // name of an opening line it meets (empty as usual). A bad value raises naming the line and
  // leaves the port as it was.
  std::string ReadFromFile(clsFile& File);
  // Deep: a calibration set of Val's becomes a new copy of it.
  void CopyFrom(const clsVNAMeasurePort& Val);
  ITreeSink::Node AddToTree(ITreeSink& Nodes, ITreeSink::Node P) const;
  void Reset();
  // Stores Data into CalSet under MeasurementType; nothing without a calibration set.
  void HandleData(const clsVNAData::Ptr& Data) const;

  int32_t MeasurementType = 0;  // 0: no data on this path
  int32_t ConnectPort = 0;
  clsVNACalSet::Ptr CalSet;
};
