#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calibration/clsVNACalSet.h"
#include "data/clsIQData.h"
#include "data/clsVNAData.h"
#include "foundation/TreeSink.h"
#include "platform/Collection.h"
#include "platform/Event.h"

class clsFile;

// The data of one measure setup: its calibration sets keyed by signal path ("P" + measure port +
// "-P" + generator port, "P2-P1" is received at port 2 while port 1 drives), nine shortcuts to
// them by S-parameter name, the switches of the error correction, and the instrument's port
// calibration that applies to the setup. One more data set, held by the instrument control, is
// the instrument's own port calibration (IsPortCal, prepared by InitPortCal).
//
// Owners feed it through the calibration sets: every standard or measured trace stored into one
// of the nine shortcut sets arrives here (the set's DataChange), is referred to the instrument's
// port planes when a port calibration is attached, and re-solves that set's error terms. Once a
// sweep is complete the owner calls NormalizeCalibration (calibration sweep) or
// NormalizeMeasurement (measurement sweep); the results land in the traces (reflection in Sxx
// of ReturnData, transmission and level in Sxy of ThroughData and SignalData) and are announced
// through DataChannelAction (Action 6, Param the data-kind bit or a mask of kinds).
//
// The data set owns its sets: CalSets, CalSet and the shortcuts hand out the sets themselves.
// It is neither copied nor moved (its sets' notifications are bound to it); CopyFrom and
// GetCopy give deep copies. Single thread; notifications are delivered synchronously.
class clsVNADataSet {
 public:
  using Ptr = std::shared_ptr<clsVNADataSet>;
  using DoubleArray = std::vector<double>;
  using CalSetCollection = Collection<clsVNACalSet::Ptr>;

  clsVNADataSet() = default;
  clsVNADataSet(const clsVNADataSet&) = delete;
  clsVNADataSet& operator=(const clsVNADataSet&) = delete;

  // The one notification: a request to the display channels for the set named SName. Action 6:
  // data of that set changed, Param (int32_t) the kind bit or mask; Actions 1 (reset) and 4
  // (calibration closed) are relayed from the sets with their Param unchanged. Never raised for
  // this data set's own work while a read, copy, interpolation or renormalisation runs.
  Event<const std::string&, int32_t, const std::any&> DataChannelAction;

  // ---- port calibration ----
  // This data set is the instrument's port calibration; reading a block clears it.
  bool IsPortCal = false;
  // Generator power of the port calibration (0: not given, InitPortCal makes it -10000).
  double PortCalibrationPower = 0;
  // Delay removed from the port calibration's standards, in picoseconds (InitPortCal: 0 -> 420).
  int32_t PortDelayTimeps = 0;
  // The port calibration interpolated onto this setup's sweep, attached by the measurement; none
  // when no port calibration applies. Not saved, not copied.
  Ptr PortCalibrationData;

  // ---- persistence, copies, resampling, tree ----
  // A new data set with every set resampled onto FSteps + 1 frequencies from FStart to FStop
  // (Hz), or onto ValueList; none when not even the first set could be resampled.
  Ptr GetInterpolation(double FStart, double FStop, double FSteps,
                       const std::optional<DoubleArray>& ValueList = std::nullopt) const;
  // The "VNADataSet" block under Name: "DataSetVersion 1" and each set's "VNACalSet" block under
  // its Key, in collection order. SaveOptions goes to the sets (2 standards, 4 measured data).
  // Flags and port-calibration values are not saved.
  void SaveToFile(clsFile& File, std::string_view Name, int32_t SaveOptions) const;
  // Reads a "VNADataSet" block (its opening line read by the caller or here) up to
  // "!VNADataSet": the sets replace this data set's sets, IsPortCal becomes False, the flags and
  // port-calibration values stay. A block without "DataSetVersion" is renormalised completely,
  // a version 1 block gets its sink terms back. Returns the opening line's name, or "" when the
  // caller read that line. A block cut short, a set that fails to read or a version that is not
  // a number raise an error naming the line, and leave this data set as it was.
  std::string ReadFromFile(clsFile& File);
  // Deep copies of Val's sets (in order, with their keys), its switches, IsPortCal and port
  // values; PortCalibrationData stays this object's own. Nothing for none or for itself.
  void CopyFrom(const clsVNADataSet* Val);
  // As CopyFrom with each set resampled (clsVNACalSet::GetInterpolation); stops at the first set
  // that cannot be resampled (no error terms), keeping the sets done so far and nothing else.
  void InterpolateFrom(const clsVNADataSet* Val, double FStart, double FStop, double FSteps,
                       const std::optional<DoubleArray>& ValueList = std::nullopt);
  Ptr GetCopy() const;
  // A blue "DataSet" node under P with "TwoPort = True|False" and each set's own subtree, all
  // expanded; returns the "DataSet" node.
  ITreeSink::Node AddToTree(ITreeSink& Nodes, ITreeSink::Node P) const;

  // ---- switches ----
  // Turns the full two-port correction off (the one-port and one-path results stay).
  bool DisableTwoPort() const { return m_disableTwoPort; }
  void SetDisableTwoPort(bool v) { m_disableTwoPort = v; }
  // S11, S22, S21 and S12 all present (set by the shortcut assignment).
  bool TwoPortMeasurement() const { return m_twoPortMeasurement; }
  // Apply the sets' error terms; off, results are the raw values.
  bool UseCalibration() const { return m_useCalibration; }
  void SetUseCalibration(bool v) { m_useCalibration = v; }
  // Refer arriving data to the instrument's port planes through PortCalibrationData.
  bool UsePortCalibration() const { return m_usePortCalibration; }
  void SetUsePortCalibration(bool v) { m_usePortCalibration = v; }

  // ---- sets ----
  // The sets in insertion order, keyed by Key (letter case ignored), 1-based positions.
  CalSetCollection& CalSets() { return m_calSets; }
  const CalSetCollection& CalSets() const { return m_calSets; }
  // The set at a 1-based position or under a key; none when there is none.
  clsVNACalSet::Ptr CalSet(int32_t Index) const;
  clsVNACalSet::Ptr CalSet(std::string_view Key) const;
  // The sets named "S10" ... "S33" (reflection "Sgg", transmission and level "Smg"); none when
  // absent. Only these nine are followed by the error correction.
  clsVNACalSet::Ptr CalS10() const { return m_s10; }
  clsVNACalSet::Ptr CalS20() const { return m_s20; }
  clsVNACalSet::Ptr CalS11() const { return m_s11; }
  clsVNACalSet::Ptr CalS22() const { return m_s22; }
  clsVNACalSet::Ptr CalS21() const { return m_s21; }
  clsVNACalSet::Ptr CalS12() const { return m_s12; }
  clsVNACalSet::Ptr CalS13() const { return m_s13; }
  clsVNACalSet::Ptr CalS23() const { return m_s23; }
  clsVNACalSet::Ptr CalS33() const { return m_s33; }
  // The set under Key, added at the end (with that Key) when absent.
  clsVNACalSet::Ptr AddCalSet(std::string_view Key);
  // The set under Key, or none.
  clsVNACalSet::Ptr GetCalSet(std::string_view Key) const;

  // ---- queries ----
  // Every set's CalibrationState(MeasureType) is True (0: what each set's MeasurementType needs).
  bool CalibrationState(int32_t MeasureType = 0) const;
  // The sets' SName joined by blanks ("S11 S21 S12 S22").
  std::string MeasurementString() const;
  // True when a set other than a level set lacks its detector offset or amplitude reference, or
  // one of them was taken more than MaxTempDiff degrees from the port's temperature now (ports 1
  // and 2; other ports are tested for presence only).
  bool IsCalibrationStale(double TempP1, double TempP2, double MaxTempDiff) const;

  // ---- bulk operations: the set operation of that name on every set, in order ----
  void ResetCalibration();
  void ResetCalibrationAndData();
  void ResetData();
  void CloseCalibration();
  void ResetDetectorCalibration();
  void SetupIQCalibrations();
  // Hand Data (the one object) to every set received at Port (1, 2, 3).
  void SetDeepIsolationCalibration(int32_t Port, const clsVNAData::Ptr& Data);
  void SetOffsetCalibration(int32_t Port, const clsVNAData::Ptr& Data);
  void SetAmplitudeCalibration(int32_t Port, const clsVNAData::Ptr& Data);
  void SetAmplitudeIQCalibration(int32_t Port, const clsVNAData::Ptr& Data);

  // ---- error correction ----
  // On the port calibration data set, after its standards were loaded: default delay (420 ps)
  // and power (-10000, the isolation then added back into the throughs), the de-embedded
  // copies of through, isolation and sink term, and the reflection terms. Stops quietly at a
  // failure. Nothing unless IsPortCal.
  void InitPortCal();
  // Assigns the shortcuts, solves every set's terms again from its standards and, for a full
  // two-port set, corrects the data present.
  void SetupCalSets();
  // RenormalizeCalibration, then RenormalizeMeasurement.
  void RenormalizeAll();
  // Standards back to their raw readings (their port-corrected readings while a port
  // calibration is wanted but not attached), every arrival replayed, NormalizeCalibration; one
  // DataChannelAction(6, 0x28000FC) per set at the end. Nothing on a port calibration.
  void RenormalizeCalibration();
  // The same for the measured data, ending with NormalizeMeasurement and one
  // DataChannelAction(6, 0x1000003) per set.
  void RenormalizeMeasurement();
  // Completes the error terms once every set holds the standards its MeasurementType asks for:
  // the port two-port pass on the standards, the transmission tracking and the sink terms.
  void NormalizeCalibration();
  // Corrects the measured data of every set (one-port, one-path, full two-port, de-embedding)
  // and announces them. With UseCalibration, nothing while a set lacks a standard. A set whose
  // data and standards differ in length is left uncorrected and unannounced (debug log).
  void NormalizeMeasurement();
  // The full two-port correction. On a measurement data set: over the given reflections
  // (SfData port 1, SbData port 2) and transmissions (TfData into port 2, TbData into port 1),
  // each defaulting to the data of S11, S22, S21, S12 (written back into the arguments), the
  // results replace Sxx and Sxy once (NormState 0x20). On a port calibration (IsPortCal) over
  // another data set's traces, the port-plane values replace RIQData once (0x08); Deembed then
  // takes the sink terms with the port delay removed. False, with nothing written, when a
  // term, a trace or a switch is missing or the lengths differ.
  bool Normalize2Port(clsVNAData::Ptr& SfData, clsVNAData::Ptr& SbData, clsVNAData::Ptr& TfData,
                      clsVNAData::Ptr& TbData, bool Deembed);
  bool Normalize2Port(bool Deembed);

  // ---- Touchstone export ----
  // Writes the corrected data as Touchstone text through File.AppendChunk (File open for
  // writing; nothing is closed). TouchStoneType 0: the two-port form S11, S21, S12, S22 (all
  // four of CalS11, CalS21, CalS12, CalS22 needed); 1, 2, 3: the one-port form of S11, S22, S33.
  // The values are resampled onto NrPoints evenly spaced frequencies from FromFrequency to
  // ToFrequency (Hz, ends included). Another type writes nothing. Every value is gathered
  // before the first line: a missing set or data kind, data that cannot be resampled or
  // NrPoints below 1 raise with nothing written; the file's errors reach the caller.
  void SaveToTouchstone(clsFile& File, int32_t TouchStoneType, double FromFrequency, double ToFrequency,
                        double NrPoints) const;

 private:
  void ClearShortcuts();
  void UpdateCalSetShortcuts();
  struct Subscriptions {
    Event<int32_t>::Subscription change;
    Event<int32_t, const std::any&>::Subscription action;
  };
  using Handler = void (clsVNADataSet::*)(const clsVNACalSet::Ptr&, int32_t);
  // Makes set the shortcut and routes its DataChange to handler, its DataChannelAction to the relay.
  void Subscribe(clsVNACalSet::Ptr& shortcut, Subscriptions& subs, const clsVNACalSet::Ptr& set, Handler handler);
  void RelayAction(const clsVNACalSet::Ptr& set, int32_t Action, const std::any& Param);

  // Arrival of a trace of DataType in a set of each role.
  void HandleReflectionChange(const clsVNACalSet::Ptr& CalSet, int32_t DataType);
  void HandleTransmissionChange(const clsVNACalSet::Ptr& CalSet, int32_t DataType);
  void HandleSignalChange(const clsVNACalSet::Ptr& CalSet, int32_t DataType);
  // DataChannelAction(SName, 6, kind) unless Updating.
  void Announce(const clsVNACalSet& CalSet, int32_t kind);
  void RaiseCalibrationChanged();
  void RaiseMeasurementChanged();
  bool NormalizeSetMeasurement(clsVNACalSet& set);

  // Sink terms of a transmission set from its sink-impedance standard.
  void CalibrateSinkImpedance(clsVNACalSet& CalSet);
  void CorrectSinkImpedance(clsVNACalSet& CalSet);
  void RestoreSinkImpedance(clsVNACalSet& CalSet);
  // The reflection set of the set's measure port ("P1-P1", "P2-P2"), or none.
  clsVNACalSet::Ptr ReflectionSetOf(const clsVNACalSet& CalSet) const;
  // The kit through's response once per through path the sink term crossed; none without.
  clsIQData::Ptr SinkThroughFactor(const clsVNACalSet& CalSet) const;

  // Referring a trace to the instrument's port planes (no-ops without an attached port
  // calibration); they raise when the port calibration lacks the set or its standard.
  bool PortCalibrationApplies(const clsVNAData& Data) const;
  const clsVNACalSet& PortCalSet(std::string_view Key) const;
  void PortNormalizeReflection(std::string_view Key, clsVNAData& Data);
  void PortNormalizeTransmission(std::string_view Key, clsVNAData& Data, bool UseDeembedded);
  void PortNormalizeSignal(std::string_view Key, clsVNAData& Data);

  // Smooth with a factor that grows towards 1 with the number of points.
  static clsIQData::Ptr SmoothData(const clsIQData& Data);

  CalSetCollection m_calSets;
  bool m_updating = false;
  bool m_twoPortMeasurement = false;
  bool m_disableTwoPort = false;
  bool m_useCalibration = true;
  bool m_usePortCalibration = true;

  clsVNACalSet::Ptr m_s10, m_s20, m_s11, m_s22, m_s21, m_s12, m_s13, m_s23, m_s33;
  Subscriptions m_sub10, m_sub20, m_sub11, m_sub22, m_sub21, m_sub12, m_sub13, m_sub23, m_sub33;
};
