#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/clsIQ.h"
#include "data/clsIQData.h"
#include "foundation/TreeSink.h"
#include "platform/DateTime.h"
#include "platform/Event.h"

class clsFile;
class clsMatchCircuit;

// NormState bits: which processing steps a trace has been through.
namespace VNANorm {
constexpr int32_t Detector = 0x01;        // detector calibration applied
constexpr int32_t Isolation = 0x02;       // isolation correction (older files only)
constexpr int32_t Port = 0x04;            // the instrument's port calibration applied
constexpr int32_t TwoPortRaw = 0x08;      // two-port correction replaced RIQData
constexpr int32_t ErrorTerms = 0x10;      // error-term correction applied
constexpr int32_t TwoPortResult = 0x20;   // two-port correction replaced Sxx
constexpr int32_t Deembedded = 0x40;      // de-embedding applied
constexpr int32_t KitCorrected = 0x80;    // standard rewritten by its kit, raw reading in Sxx
// What a block without a "NormState" line stands for.
constexpr int32_t OldFileDefault = 15;
}  // namespace VNANorm

// One measured trace of one calibration path: the sweep axis, the raw complex data (and an
// untouched copy of it), the corrected reflection Sxx against Zo, the normalised or transmission
// data NIQData (also Sxy), detector balance figures and the NormState bits.
//
// The four complex arrays are shared by reference: their getters and setters hand out and take
// the object itself. Zo and the Sxy setter copy; plain arrays are copied in and out.
class clsVNAData {
 public:
  using Ptr = std::shared_ptr<clsVNAData>;
  using DoubleArray = std::vector<double>;

  std::string Name;
  DateValue TimeStamp = 0;
  // Instrument temperature at the time of measurement.
  double Temperature = 0;
  int32_t NormState = 0;
  double AngleZ = 0;
  double AngleX = 0;
  // Header values of the instrument's calibration file.
  double OffsetLow = 0;
  double OffsetHigh = 0;
  int32_t OffsetType = 0;
  int32_t AntSwitch = 0;

  // Raised by every store into Dirty, with the value stored.
  Event<bool> DirtyEvent;

  // ---- sizes ----
  int32_t NrSamples() const { return static_cast<int32_t>(m_fData.size()); }
  int32_t NrSamplesR() const { return m_riq ? m_riq->Size() : 0; }
  int32_t NrSamplesN() const { return m_niq ? m_niq->Size() : 0; }

  // ---- copies, the "VNAData" block, resampling, aggregate, tree ----
  // Copies v into this trace (not the detector arrays; Zo and Sxx only when v has them) and sets
  // Dirty. Nothing for none.
  void CopyFrom(const clsVNAData* v);
  Ptr GetCopy() const;
  // saveOptions is handed to the nested complex-array writers.
  void SaveToFile(clsFile& file, std::string_view name, int32_t saveOptions = 0);
  // Reads the rest of a block whose opening line the caller has read. A failed read leaves the
  // trace as it was.
  void ReadFromFile(clsFile& file);
  // A copy resampled onto fSteps + 1 frequencies from fStart to fStop in Hz (or onto valueList,
  // which then becomes its FData); none for a trace taken at one frequency or without two
  // frequencies to interpolate between.
  Ptr GetInterpolation(double fStart, double fStop, double fSteps,
                       const std::optional<DoubleArray>& valueList = std::nullopt) const;
  // One point at the mid frequency whose magnitude is the root of the summed powers; none
  // without FData.
  Ptr GetAgregate() const;
  // The diagnostic entry "VNAData <Name>" with its children, under parent.
  ITreeSink::Node AddToTree(ITreeSink& nodes, ITreeSink::Node parent) const;
  // "DN.IN.PNF" and so on: the labels of the set bits.
  static std::string NormStateText(int32_t normState);

  // ---- state ----
  bool Dirty() const { return m_dirty; }
  void SetDirty(bool flag);
  double FLower() const { return m_fData.empty() ? 0.0 : m_fData.front(); }
  double FUpper() const { return m_fData.empty() ? 0.0 : m_fData.back(); }
  int32_t Parameter() const { return m_parameter; }
  void SetParameter(int32_t v) { m_parameter = v; }
  // 0 for a frequency sweep; else the one frequency in Hz of a trace swept in another parameter.
  double Frequency() const { return m_frequency; }
  void SetFrequency(double v) { m_frequency = v; }
  // Sweep-axis values (Hz for a frequency sweep). Setting them sets Dirty.
  DoubleArray FData() const { return m_fData; }
  void SetFData(DoubleArray v);
  // Element index of FData; Subscript out of range outside it. The setter leaves Dirty alone.
  double FValue(int32_t index) const;
  void SetFValue(int32_t index, double v);

  // I and Q parts of RIQData and NIQData; setters create the array when there is none.
  DoubleArray IRData() const { return m_riq ? m_riq->IValues() : DoubleArray(); }
  void SetIRData(DoubleArray v);
  DoubleArray QRData() const { return m_riq ? m_riq->QValues() : DoubleArray(); }
  void SetQRData(DoubleArray v);
  DoubleArray INData() const { return m_niq ? m_niq->IValues() : DoubleArray(); }
  void SetINData(DoubleArray v);
  DoubleArray QNData() const { return m_niq ? m_niq->QValues() : DoubleArray(); }
  void SetQNData(DoubleArray v);

  // Detector balance per point: I offset ("IDC"), Q offset ("QDC"), gain imbalance ("GIB"),
  // phase skew ("PSK") and the reference amplitude.
  DoubleArray IDCData() const { return m_idc; }
  void SetIDCData(DoubleArray v) { m_idc = std::move(v); }
  DoubleArray QDCData() const { return m_qdc; }
  void SetQDCData(DoubleArray v) { m_qdc = std::move(v); }
  DoubleArray GIData() const { return m_gi; }
  void SetGIData(DoubleArray v) { m_gi = std::move(v); }
  DoubleArray PSData() const { return m_ps; }
  void SetPSData(DoubleArray v) { m_ps = std::move(v); }
  DoubleArray DCData() const { return m_dc; }
  void SetDCData(DoubleArray v) { m_dc = std::move(v); }

  // ---- complex arrays (the objects themselves) ----
  clsIQData::Ptr RRIQData() const { return m_rriq; }
  void SetRRIQData(clsIQData::Ptr v) { m_rriq = std::move(v); }
  clsIQData::Ptr RIQData() const { return m_riq; }
  void SetRIQData(clsIQData::Ptr v) { m_riq = std::move(v); }
  // RIQData's points; rData is emptied when there is none.
  void GetRData(std::vector<clsIQ>& rData) const;
  void SetRData(const std::vector<clsIQ>& val);
  clsIQData::Ptr NIQData() const { return m_niq; }
  void SetNIQData(clsIQData::Ptr v) { m_niq = std::move(v); }
  void GetNData(std::vector<clsIQ>& nData) const;
  void SetNData(const std::vector<clsIQ>& val);
  clsIQData::Ptr Sxx() const { return m_sxx; }
  void SetSxx(clsIQData::Ptr v) { m_sxx = std::move(v); }
  // NIQData itself.
  clsIQData::Ptr Sxy() const { return m_niq; }
  // Stores a copy into NIQData; none stores none.
  void SetSxy(const clsIQData::Ptr& v) { m_niq = v ? v->GetCopy() : nullptr; }
  void GetSxy(std::vector<clsIQ>& sxy) const;

  // ---- reference impedance (ohm) and impedances ----
  std::optional<clsIQ> Zo() const { return m_zo; }
  void SetZo(std::optional<clsIQ> v) { m_zo = v; }
  // Impedances of Sxx against Zo; empty without Sxx.
  std::vector<clsIQ> Zu() const;
  // The same into zu; zu keeps its content without Sxx.
  void GetZu(std::vector<clsIQ>& zu) const;
  // Zo := zo and Sxx := the reflections of zu against it (none for an empty zu). zo is required:
  // without it Object not set, and nothing changes.
  void SetZu(const std::vector<clsIQ>& zu, std::optional<clsIQ> zo);

  // ---- reflection views, optionally through a matching network ----
  // Without Sxx, or with a network but no Zo, the output keeps what it held.
  void GetSxx(std::vector<clsIQ>& sxx, const clsMatchCircuit* match = nullptr) const;
  // |Γ| in dB.
  void GetRL(DoubleArray& rl, const clsMatchCircuit* match = nullptr) const;
  // Phase of Γ in degrees.
  void GetPhi(DoubleArray& phi, const clsMatchCircuit* match = nullptr) const;
  // Forward loss in dB.
  void GetFL(DoubleArray& fl, const clsMatchCircuit* match = nullptr) const;
  void GetSWR(DoubleArray& swr, const clsMatchCircuit* match = nullptr) const;

  // ---- combining traces ----
  // RIQData := a new array RIQData - toSubtract's, when both exist with the same size.
  void SubtractData(const clsVNAData* toSubtract);
  // Running average of RIQData, NIQData and Sxx with data's (a missing one becomes a copy).
  void AverageData(const clsVNAData* data, double average);

 private:
  // The reflection view: Sxx itself, or Sxx seen through the network; nullptr when there is none.
  clsIQData::Ptr Reflection(const clsMatchCircuit* match) const;

  bool m_dirty = false;
  int32_t m_parameter = 0;
  double m_frequency = 0;
  DoubleArray m_fData;
  DoubleArray m_idc, m_qdc, m_gi, m_ps, m_dc;
  clsIQData::Ptr m_rriq, m_riq, m_niq, m_sxx;
  std::optional<clsIQ> m_zo;
};
