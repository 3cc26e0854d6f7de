#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calibration/MeasurementType.h"
#include "calibration/clsVNACalKit.h"
#include "calibration/clsVNACalibration.h"
#include "calibration/clsVNADetectorCalibration.h"
#include "data/clsIQ.h"
#include "data/clsIQData.h"
#include "data/clsVNAData.h"
#include "foundation/TreeSink.h"
#include "platform/Event.h"

class clsFile;

// The calibration set of one S-parameter path (a receiving port, a driving port, a measurement
// type): its raw standards and detector references, the measured data of the path, the
// de-embedding settings and the error terms solved from the standards. Every item is a trace
// addressed by one measurement-type bit, its data kind (VNAMeasType).
//
// A trace that enters the set has the detector corrections of DetCal applied once (NormState
// 0x01); the set then raises DataChange with its kind, and the owner re-solves the terms or
// re-corrects its data there (ignoring the event while Updating). Items are shared: setters
// keep the trace they are given (only the amplitude references are copied), getters hand out
// the stored trace itself.
class clsVNACalSet {
 public:
  using Ptr = std::shared_ptr<clsVNACalSet>;
  using DoubleArray = std::vector<double>;

  clsVNACalSet();

  // Raised with Action 1 by ResetCalibrationAndData (and so by CopyFrom), 4 by
  // CloseCalibration; Param is the 16-bit integer 0.
  Event<int32_t, const std::any&> DataChannelAction;
  // The kind bit, or mask of kinds, of the items that changed.
  Event<int32_t> DataChange;

  // De-embedded copies of CalSinkImpedance, CalThrough and CalIsolation, the owner's port
  // calibration's own; the set only copies and resamples them.
  clsVNAData::Ptr CalSinkImpedanceDeemb, CalThroughDeemb, CalIsolationDeemb;

  // ---- persistence, copies, resampling, tree ----
  // A new set on FSteps + 1 frequencies from FStart to FStop (Hz), or on ValueList: every item,
  // the detector calibration, the error terms and the de-embedding references resampled. None
  // when the error terms cannot be resampled. This set is left unchanged.
  Ptr GetInterpolation(double FStart, double FStop, double FSteps,
                       const std::optional<DoubleArray>& ValueList = std::nullopt) const;
  // The "VNACalSet" block under Name. SaveOptions bit 2 adds the standards (and, in debug mode,
  // the detector calibration), bit 4 the measured data; it is handed on to the nested blocks.
  void SaveToFile(clsFile& File, std::string_view Name, int32_t SaveOptions) const;
  // Reads the block after its opening line (also with it) up to "!VNACalSet", solves the error
  // terms again from open, short, load and through without a kit, and raises DataChange for the
  // measured data read. Returns the opening line's name, or "". A block cut short fails with
  // "Unexpected End of File" and, like every failed read, leaves the set as it was.
  std::string ReadFromFile(clsFile& File);
  // Makes this set a deep copy of Val (not UseCalibration); raises DataChannelAction(1, 0).
  void CopyFrom(const clsVNACalSet* Val);
  // The node "CalSet <Key>" with the set's settings and its items, under P.
  ITreeSink::Node AddToTree(ITreeSink& Nodes, ITreeSink::Node P) const;

  // ---- restoring and resetting ----
  // Brings the standards back to their raw readings (a trace that keeps an untouched raw copy
  // is restored from it and passes the detector corrections again; any other loses its kit
  // correction and later results) and starts the error terms over with the same kit. No event.
  void RestoreRawCalibration(bool NoRawRaw = false);
  // The same for ReturnData, ThroughData and SignalData.
  void RestoreRawMeasurement(bool NoRawRaw = false);
  // No de-embedding: type 0, no references, time 0, factor 1.
  void ResetDeembedding();
  // Drops the measured data; DataChange with the kinds that were present.
  void ResetData();
  // Drops the standards and the offset and amplitude references and starts the error terms
  // over with the same kit; DataChange with the kinds that were present.
  void ResetCalibration();
  // ResetCalibration and ResetData without DataChange; DataChannelAction(1, 0) instead.
  void ResetCalibrationAndData();
  // DataChannelAction(4, 0); nothing changes.
  void CloseCalibration();
  // Drops the deep-isolation, offset and amplitude references of DetCal. No event.
  void ResetDetectorCalibration();

  // ---- state ----
  // Whether the standards that MeasureType asks for are there; 0: those of MeasurementType.
  bool CalibrationState(int32_t MeasureType = 0) const;
  // False while a measured item that MeasurementType asks for is missing.
  bool MeasurementState() const;
  // True only while ReadFromFile runs.
  bool Updating() const { return m_updating; }
  // Held for the owner only.
  bool UseCalibration = false;
  // The letter code of MeasurementType ("RG", "Si").
  std::string aTypeString() const;
  std::string SParamString() const { return SName(); }
  // "S22" for a reflection driven from port 2, "S21" for port 2 measured while port 1 drives.
  std::string SName() const;

  std::string Key;
  // Reference impedance in ohm.
  clsIQ Zo{50, 0};
  // The kit of the error terms (Calibration.CalKit).
  clsVNACalKit::Ptr CalKit() const;
  void SetCalKit(clsVNACalKit::Ptr kit);
  // 1 reflection, 2 transmission, 0x1000000 signal level.
  int32_t MeasurementType = 0;
  // Receiving port (1 detector A, 2 detector B) and driving port (0 none).
  int16_t MeasurePort = 0;
  int16_t GeneratorPort = 0;

  // ---- de-embedding ----
  // 0 none, 1 delay and attenuation, 2 open reference, 3 short reference, 4 through reference.
  int32_t DeembedType = 0;
  double DeembedTime = 0;  // seconds
  double DeembedAmp = 1;   // linear
  // Reference factors per point of the reflection (types 2, 3) or transmission (type 4) result.
  clsIQData::Ptr DeembedReturn, DeembedThrough;
  // De-embeds Sxx (Sxy) of Data once (NormState 0x40).
  void DoDeembedReturn(clsVNAData* Data) const;
  void DoDeembedThrough(clsVNAData* Data) const;

  clsVNADetectorCalibration::Ptr DetCal;
  clsVNACalibration::Ptr Calibration;
  // Copies the IQ table of the port's program-wide detector calibration (DetCalA for port 1,
  // DetCalB for port 2; an empty table when it is none) into DetCal; other ports: nothing.
  void SetupIQCalibrations();

  // ---- items by kind ----
  // The item of a stored kind, DetCal's reference for 256, 512 and 0x10000, the sink view for
  // 8, or a new trace of an error-term view; none for any other kind and for a view whose terms
  // are not there.
  clsVNAData::Ptr Data(int32_t MeasureType) const;
  // Hands Data to the setter of its kind; kinds without a setter are ignored.
  void SetData(int32_t MeasureType, clsVNAData::Ptr Data);

  clsVNAData::Ptr ReturnData() const { return m_returnData; }
  void SetReturnData(clsVNAData::Ptr v);
  clsVNAData::Ptr ThroughData() const { return m_throughData; }
  void SetThroughData(clsVNAData::Ptr v);
  clsVNAData::Ptr SignalData() const { return m_signalData; }
  void SetSignalData(clsVNAData::Ptr v);
  clsVNAData::Ptr CalOpen() const { return m_calOpen; }
  void SetCalOpen(clsVNAData::Ptr v);
  clsVNAData::Ptr CalShort() const { return m_calShort; }
  void SetCalShort(clsVNAData::Ptr v);
  clsVNAData::Ptr CalLoad() const { return m_calLoad; }
  void SetCalLoad(clsVNAData::Ptr v);
  clsVNAData::Ptr CalIsolation() const { return m_calIsolation; }
  void SetCalIsolation(clsVNAData::Ptr v);
  clsVNAData::Ptr CalThrough() const { return m_calThrough; }
  void SetCalThrough(clsVNAData::Ptr v);
  clsVNAData::Ptr CalSinkImpedance() const { return m_calSinkImpedance; }
  void SetCalSinkImpedance(clsVNAData::Ptr v);
  clsVNAData::Ptr CalThroughPath() const { return m_calThroughPath; }
  void SetCalThroughPath(clsVNAData::Ptr v);
  clsVNAData::Ptr CalSignal() const { return m_calSignal; }
  void SetCalSignal(clsVNAData::Ptr v);
  clsVNAData::Ptr CalIQIsolation() const { return m_calIQIsolation; }
  // Deep isolation, offset and amplitude corrections, then DataChange(0x20000).
  void SetCalIQIsolation(clsVNAData::Ptr v);
  clsVNAData::Ptr CalIQ() const { return m_calIQ; }
  // As CalIQIsolation, then the IQ isolation subtracted; DataChange(1024).
  void SetCalIQ(clsVNAData::Ptr v);

  // DetCal's deep-isolation reference; it is given to DetCal directly, never through the set.
  clsVNAData::Ptr CalDeepIsolation() const;
  void SetCalDeepIsolation(clsVNAData::Ptr) {}
  // DetCal's offset reference; setting one corrects it for deep isolation, completes an
  // amplitude reference that waited for it, and raises DataChange(256).
  clsVNAData::Ptr CalOffset() const;
  void SetCalOffset(clsVNAData::Ptr v);
  // DetCal's amplitude reference: a copy of v, corrected (once an offset reference is there)
  // and turned into the amplitude correction; DataChange(512). None clears it silently.
  clsVNAData::Ptr CalAmpRef() const;
  void SetCalAmpRef(const clsVNAData::Ptr& v);
  // The same for a reference taken in IQ mode: no IQ correction.
  void SetCalAmpRefIQ(const clsVNAData::Ptr& v);

 private:
  // Copies share every item; they serve the reader, which reads aside and takes over at the end.
  clsVNACalSet(const clsVNACalSet&) = default;
  clsVNACalSet& operator=(const clsVNACalSet&) = default;

  // The corrections a trace of that kind receives on entry, once (NormState 0x01); whether
  // they ran.
  bool ApplyEntrySteps(int32_t kind, clsVNAData& trace);
  void StoreStandard(clsVNAData::Ptr& member, clsVNAData::Ptr v, int32_t kind);
  void ApplyDetectorCalReturn(clsVNAData& trace);
  void ApplyDetectorCalThrough(clsVNAData& trace);
  void SetAmpRef(const clsVNAData::Ptr& v, bool withIQ);
  void RestoreRaw(const clsVNAData::Ptr& item, int32_t kind, bool NoRawRaw);
  void ClearCalibration();
  // The error-term views.
  clsVNAData::Ptr TermView(int32_t kind) const;
  void ReadBlock(clsFile& File, std::string& name);

  bool m_updating = false;
  clsVNAData::Ptr m_calIQIsolation, m_calIQ, m_calOpen, m_calShort, m_calLoad, m_calThrough, m_calSinkImpedance,
      m_calIsolation, m_calSignal, m_calThroughPath;
  clsVNAData::Ptr m_returnData, m_throughData, m_signalData;
};
