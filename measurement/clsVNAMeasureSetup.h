#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "automation/axroCalibrations.h"
#include "calibration/clsVNACalKit.h"
#include "calibration/clsVNACalKitManager.h"
#include "measurement/clsVNADataSet.h"
#include "measurement/clsVNAMeasureSet.h"
#include "measurement/clsVNAMeasureSetupPort.h"
#include "foundation/modListView.h"
#include "platform/Collection.h"
#include "platform/Event.h"

// What one trace measures and how it is calibrated: the port configuration (TestCase), the
// three setup ports with their measure-from masks and connectors, the measure set that the
// measurement sweeps, one measure set per calibration step and the data set of calibration
// sets. Held by the measurement (its master setup and one per trace) and the setup dialog.
class clsVNAMeasureSetup {
 public:
  using Ptr = std::shared_ptr<clsVNAMeasureSetup>;
  using MeasureSetCollection = Collection<clsVNAMeasureSet::Ptr>;
  // Object error raised when the measure-from bits need a fourth cycle in one measure set.
  static constexpr int32_t kTooManyCycles = 1;

  clsVNAMeasureSetup();

  // Raised by CopyFrom and by the TestCase let.
  Event<> Update;

  // The trace's frequency grid (Hz), written by the measurement; not saved.
  double FStart = 0;
  double FStop = 0;
  int32_t FSteps = 0;
  std::any FList;

  // The "VNAMeasureSetup" block. SaveOptions goes to the ports and the data set; the measure
  // sets get it without the calibration-data bit 2.
  void SaveToFile(clsFile& File, std::string_view Name, int32_t SaveOptions) const;
  // Reads the body of a block whose opening line the caller read: masks from the port blocks,
  // cycles and steps from the measure-set blocks as saved (nothing rebuilt), then the paths
  // linked. A bad value, or the end of the file before "!VNAMeasureSetup", raises naming the
  // line and leaves the setup as it was. Returns the name of an opening line met (usually "").
  std::string ReadFromFile(clsFile& File);
  // An independent copy of Val (the stored TestCase and DualCalkit, nothing rebuilt), linked;
  // raises Update.
  void CopyFrom(const clsVNAMeasureSetup& Val);
  Ptr GetCopy() const;
  ITreeSink::Node AddToTree(ITreeSink& Nodes, ITreeSink::Node P) const;

  // A change rebuilds the steps against the same data set; the same value does nothing.
  bool DualCalkit() const { return m_dualCalkit; }
  void SetDualCalkit(bool v);
  // Item n is calibration step n (1-based).
  MeasureSetCollection& CalMeasureSets() { return m_calMeasureSets; }
  const MeasureSetCollection& CalMeasureSets() const { return m_calMeasureSets; }
  clsVNAMeasureSet::Ptr MeasureSet() const { return m_measureSet; }
  clsVNADataSet::CalSetCollection& CalSets() { return m_dataSet->CalSets(); }
  clsVNACalSet::Ptr CalSet(std::string_view Key) const { return m_dataSet->CalSet(Key); }
  clsVNACalSet::Ptr CalSet(int32_t Index) const { return m_dataSet->CalSet(Index); }
  clsVNADataSet::Ptr DataSet() const { return m_dataSet; }
  // Kept for callers; never saved.
  clsVNACalKit::Ptr CalKit() const { return m_calKit; }
  void SetCalKit(clsVNACalKit::Ptr v) { m_calKit = std::move(v); }
  // The port objects themselves; the setters replace them without copy or rebuild.
  std::shared_ptr<clsVNAMeasureSetupPort> MeasureP1() const { return m_p1; }
  void SetMeasureP1(std::shared_ptr<clsVNAMeasureSetupPort> v) { m_p1 = std::move(v); }
  std::shared_ptr<clsVNAMeasureSetupPort> MeasureP2() const { return m_p2; }
  void SetMeasureP2(std::shared_ptr<clsVNAMeasureSetupPort> v) { m_p2 = std::move(v); }
  std::shared_ptr<clsVNAMeasureSetupPort> MeasureP3() const { return m_p3; }
  void SetMeasureP3(std::shared_ptr<clsVNAMeasureSetupPort> v) { m_p3 = std::move(v); }
  std::string TraceName() const { return m_traceName; }
  void SetTraceName(std::string v) { m_traceName = std::move(v); }
  // Port configuration 0-14 (14 "Custom"). Every let applies the table (keeping the bits only
  // for 14), gives a new empty data set, rebuilds and raises Update. Bits that need a fourth
  // cycle raise kTooManyCycles before anything changes.
  int16_t TestCase() const { return m_testCase; }
  void SetTestCase(int16_t v);

  // Adopts DataSet and rebuilds against it; none is ignored.
  void RefreshMeasureSets(const clsVNADataSet::Ptr& DataSet);
  // Gives every calibration set of the data set a new kit of the elements its kinds need (open,
  // short, load by the receiver path's port; through by both ports), from the manager over
  // FMin..FMax (Hz). False with no manager, or when an element is missing.
  bool ConfigureCalElements(clsVNACalKitManager* CalKitManager, double FMin, double FMax);
  // The gender of the standard that mates a port: 0 -> 1, 1 -> 0, 2 -> 2, else 0.
  static int32_t MatingGender(int32_t Val);

  // ---- lists and snapshot (none of them changes the setup; a list of none is ignored) ----
  // Every calibration step and, as row "M", the measurement set: cycles, generator ports and
  // each path's kind and connected port.
  void ListCalSet(IListView* Lvw) const;
  // One row per step: the described standards of path 1 and 2 with their kit elements, checked
  // when every standard the step reads is there.
  void ListCalSetBrief(IListView* Lvw) const;
  // One row per calibration set (tag: the set), checked when its measured data are there; unless
  // NoDeembed, its de-embedding type, time (ps) and factor (dB).
  void ListMeasurementBrief(IListView* Lvw, bool NoDeembed) const;
  // The calibration steps as a new snapshot, each under its caption.
  axroCalibrations::Ptr GetCalibrations() const;
  // "RL", "Thr", "Iso", ... for one kind; "" for other values and combinations.
  static std::string MeasurementTypeName(int32_t Val);
  // Text, " / " when not empty, then "P1-" and path 1's kind, with "-P" and its port when it is
  // not port 1 ("P1-Open", "P1-Tru-P2"); P2 the same for path 2 and port 2.
  static std::string AppendCalTextP1(const std::string& Text, const clsVNAMeasureCycle& Cycle);
  static std::string AppendCalTextP2(const std::string& Text, const clsVNAMeasureCycle& Cycle);

 private:
  struct Plan;
  static std::string AppendCalText(const std::string& Text, int Path, const clsVNAMeasurePort& Port);
  void ApplyTestCase(int16_t Val);
  void RebuildMeasureSets();
  void LinkCalSets(clsVNADataSet& DataSet);
  void SetupAllPortCycles();
  void GetCalSetConnectors(const clsVNACalSet& CalSet, int32_t& Gender1, std::string& Connector1,
                           int32_t& Gender2, std::string& Connector2) const;

  std::string m_traceName;
  std::shared_ptr<clsVNAMeasureSetupPort> m_p1, m_p2, m_p3;
  int16_t m_testCase = 14;
  bool m_dualCalkit = false;
  clsVNAMeasureSet::Ptr m_measureSet;
  MeasureSetCollection m_calMeasureSets;
  clsVNADataSet::Ptr m_dataSet;
  clsVNACalKit::Ptr m_calKit;
};
