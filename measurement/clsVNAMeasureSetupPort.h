#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/TreeSink.h"

class clsFile;

// The per-port part of a measure setup: what the port's receiver path measures for each
// generator position (P0 none, P1-P3 the port driven), and its connector type and gender for
// choosing the calibration standards. Setters store values unchanged.
class clsVNAMeasureSetupPort {
 public:
  // 0 "Female", 1 "Male", 2 "Neutral", else "".
  static std::string PortGenderString(int32_t Val);
  // The "VNAMeasureSetupPort" block; SaveOptions is not used.
  void SaveToFile(clsFile& File, std::string_view Name, int32_t SaveOptions) const;
  // Resets the port, then reads up to "!VNAMeasureSetupPort" (or the end of the file); returns
  // the name of an opening line it meets. A bad value raises naming the line, the port as it was.
  std::string ReadFromFile(clsFile& File);
  // Gender, connector and the four masks.
  void CopyFrom(const clsVNAMeasureSetupPort& Val);
  ITreeSink::Node AddToTree(ITreeSink& Nodes, ITreeSink::Node P) const;

  int32_t PortGender() const { return m_portGender; }
  void SetPortGender(int32_t v) { m_portGender = v; }
  std::string PortConnector() const { return m_portConnector; }
  void SetPortConnector(std::string v) { m_portConnector = std::move(v); }
  int32_t MeasureFromP0() const { return m_from[0]; }
  void SetMeasureFromP0(int32_t v) { m_from[0] = v; }
  int32_t MeasureFromP1() const { return m_from[1]; }
  void SetMeasureFromP1(int32_t v) { m_from[1] = v; }
  int32_t MeasureFromP2() const { return m_from[2]; }
  void SetMeasureFromP2(int32_t v) { m_from[2] = v; }
  int32_t MeasureFromP3() const { return m_from[3]; }
  void SetMeasureFromP3(int32_t v) { m_from[3] = v; }
  // The mask for generator position g (0-3).
  int32_t MeasureFrom(int g) const { return m_from[static_cast<size_t>(g)]; }
  void SetMeasureFrom(int g, int32_t v) { m_from[static_cast<size_t>(g)] = v; }

 private:
  int32_t m_from[4] = {0, 0, 0, 0};
  int32_t m_portGender = 0;
  std::string m_portConnector = "Generic";
};
