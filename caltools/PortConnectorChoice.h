#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "calibration/MeasurementType.h"
#include "calibration/clsVNACalKitManager.h"
#include "measurement/clsVNAMeasurement.h"

// What the "Select Port Connectors" dialog decides, without its window: the connector and gender
// lists of the three ports, which standards each port needs for the master set-up's calibration
// sets, and which kit element the element search found for each of them. The window copies the
// user's list choices into Ports and mirrors Ports back after every call.

// The four standards in the order the dialog shows them, with their measurement-type bits and the
// keys under which a calibration set's kit holds them.
namespace PortStandard {
constexpr int Open = 0, Short = 1, Load = 2, Through = 3;
constexpr int Count = 4;
constexpr std::array<int32_t, Count> kBits{VNAMeasType::Open, VNAMeasType::Short, VNAMeasType::Load,
                                           VNAMeasType::Through};
constexpr std::array<const char*, Count> kKeys{"Open", "Short", "Load", "Through"};
}  // namespace PortStandard

// Which parts of a port the calibration sets use.
struct PortUsage {
  bool Port = false;
  std::array<bool, PortStandard::Count> Standard{};
  bool operator==(const PortUsage&) const = default;
};

// The controls of one port frame as the dialog shows them.
struct PortConnectorPort {
  // lstPortConnector's entries and its selected entry (-1: none).
  std::vector<std::string> Connectors;
  int32_t ConnectorIndex = -1;
  // lstPortGender's list index, the gender code (0 female, 1 male, 2 neutral; -1: none).
  int32_t GenderIndex = -1;
  // The frame, its captions and lists.
  bool Enabled = true;
  // Per standard: the kit label, the element label and whether both show.
  std::array<std::string, PortStandard::Count> KitLabel, ElementLabel;
  std::array<bool, PortStandard::Count> Visible{};

  // The selected connector's text; empty when nothing is selected.
  std::string ConnectorText() const;
};

class PortConnectorChoice {
 public:
  static constexpr int kPorts = 3;
  // The fixed entries of every gender list, index = gender code.
  static const std::array<const char*, 3> kGenders;
  static constexpr const char* kNotFound = "Not Found";
  static constexpr const char* kNotAllFound = "Not all calibration elements are found. Exit anyway?";

  // The usage flags of ports 1..3 (index 0..2) over the calibration sets, in collection order. A
  // port number outside 1..3 (a generator port 0: none) sets nothing.
  static std::array<PortUsage, kPorts> UsageFlags(const clsVNADataSet::CalSetCollection& CalSets);

  // The start of GetPortConnectors: false, keeping nothing, when either is none. Otherwise keeps
  // both, fills the connector lists, runs the element search, shows the port settings and clears
  // Accepted. Errors pass to the caller.
  bool Begin(clsVNAMeasurement::Ptr Measurement, clsVNACalKitManager::Ptr CalKitManager);
  // Releases both references; returns Accepted.
  bool End();

  // Every connector list holds the manager's connector names in its order, nothing selected.
  void FillPortConnectorLists();
  // Port Index (0..2) selects the first entry equal to Connector (with case), or none.
  void SelectConnector(int Index, const std::string& Connector);
  void EnablePort(int Index, bool Enabled);
  // The gender and connector of every port's list into the master set-up's ports.
  void StorePortSettings();
  // Every control from the master set-up's ports and calibration sets; Updating while it runs.
  void ShowPortSettings();

  // ---- the window's handlers; run-time errors go to ShowErrorReport and end the action ----
  // A click in a connector or gender list: unless Updating, stores all ports, searches the
  // elements again and shows the result. False when ignored or failed. Handler names the
  // failing list in the report.
  bool ListClick(const char* Handler = "lstPortConnector_Click");
  // The kit editor returned true: searches again and shows the result (the lists stay).
  void CalKitsEdited();
  // Ok: stores, searches, and asks before accepting missing elements. True when the window is to
  // hide (Accepted then True).
  bool OkClick();

  std::array<PortConnectorPort, kPorts> Ports;
  bool Accepted = false;
  bool Updating() const { return m_updating; }
  const clsVNAMeasurement::Ptr& Measurement() const { return m_measurement; }
  const clsVNACalKitManager::Ptr& CalKitManager() const { return m_calKitManager; }

 private:
  bool Search();
  std::shared_ptr<clsVNAMeasureSetupPort> SetupPort(int Index) const;

  clsVNAMeasurement::Ptr m_measurement;
  clsVNACalKitManager::Ptr m_calKitManager;
  bool m_updating = false;
};
