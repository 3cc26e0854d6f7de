/*
 * Backs the port-connector dialog. Begin keeps a measurement and a kit manager, fills each port's
 * connector list with the manager's names, runs the element search and shows the master set-up's
 * port settings. A list click or Ok stores every port's gender and connector into the set-up
 * before searching again, and End drops both references and returns Accepted. ShowPortSettings
 * holds m_updating so that its own list changes are not taken as clicks. It enables ports and
 * shows standard rows from UsageFlags, then labels each standard with the kit element the search
 * found or "Not Found".
 */
#include "caltools/PortConnectorChoice.h"

#include "foundation/AppHooks.h"
#include "foundation/modMain.h"
#include "platform/Error.h"

namespace {

// Sets a flag for a scope and clears it on every way out, an error included.
class FlagScope {
 public:
  explicit FlagScope(bool& flag) : m_flag(flag) { m_flag = true; }
  // Resets to false, not to the earlier value.
  ~FlagScope() { m_flag = false; }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

 private:
  bool& m_flag;
};

void Report(const char* handler) {
  const Error e = CurrentError(std::string("frmPortConnectors.") + handler);
  ShowErrorReport(e.Number, e.Description, e.Source);
}

// Port numbers are 1-based, so 0 (no generator) and anything above kPorts are ignored.
bool IsPort(int32_t p) { return p >= 1 && p <= PortConnectorChoice::kPorts; }

}  // namespace

const std::array<const char*, 3> PortConnectorChoice::kGenders{"Female", "Male", "Neutral"};

// With -1 or an index past the list end the text is empty, and StorePortSettings writes that as
// the connector.
std::string PortConnectorPort::ConnectorText() const {
  if (ConnectorIndex < 0 || ConnectorIndex >= static_cast<int32_t>(Connectors.size())) return {};
  return Connectors[static_cast<size_t>(ConnectorIndex)];
}

// Flags are only ever set. For example, "P2-P1" with Transmission|Through, measure port 2 and
// generator port 1 marks ports 1 and 2 used, with Through on both.
std::array<PortUsage, PortConnectorChoice::kPorts> PortConnectorChoice::UsageFlags(
    const clsVNADataSet::CalSetCollection& CalSets) {
  std::array<PortUsage, kPorts> u{};
  for (const clsVNACalSet::Ptr& cs : CalSets) {
    if (!cs) continue;
    const int32_t m = cs->MeasurePort, g = cs->GeneratorPort;
    for (int32_t p : {m, g})
      if (IsPort(p)) u[static_cast<size_t>(p - 1)].Port = true;
    if (IsPort(m))
      for (int s : {PortStandard::Open, PortStandard::Short, PortStandard::Load})
        if (cs->MeasurementType & PortStandard::kBits[static_cast<size_t>(s)])
          u[static_cast<size_t>(m - 1)].Standard[static_cast<size_t>(s)] = true;
    // Through marks both ports, while Open, Short and Load above mark only the measure port.
    if (cs->MeasurementType & VNAMeasType::Through)
      for (int32_t p : {m, g})
        if (IsPort(p)) u[static_cast<size_t>(p - 1)].Standard[PortStandard::Through] = true;
  }
  return u;
}

// A refusal keeps the previous references. The lists are filled before ShowPortSettings so that it
// can select the stored connectors, and the search result is not used here. If a step throws, the
// references stay kept and Accepted keeps its earlier value.
bool PortConnectorChoice::Begin(clsVNAMeasurement::Ptr Measurement, clsVNACalKitManager::Ptr CalKitManager) {
  if (!Measurement || !CalKitManager) return false;
  m_measurement = std::move(Measurement);
  m_calKitManager = std::move(CalKitManager);
  FillPortConnectorLists();
  m_measurement->ConfigureCalElements(m_calKitManager.get());
  ShowPortSettings();
  Accepted = false;
  return true;
}

bool PortConnectorChoice::End() {
  m_measurement.reset();
  m_calKitManager.reset();
  return Accepted;
}

// Every selection goes back to -1, and without a manager the lists stay empty.
void PortConnectorChoice::FillPortConnectorLists() {
  for (PortConnectorPort& port : Ports) {
    port.Connectors.clear();
    port.ConnectorIndex = -1;
    if (m_calKitManager)
      for (const std::string& c : m_calKitManager->Connectors()) port.Connectors.push_back(c);
  }
}

// at() throws for an Index outside 0..2. A name missing from the list leaves the port with no
// selection.
void PortConnectorChoice::SelectConnector(int Index, const std::string& Connector) {
  PortConnectorPort& port = Ports.at(static_cast<size_t>(Index));
  port.ConnectorIndex = -1;
  for (size_t i = 0; i < port.Connectors.size(); ++i)
    if (port.Connectors[i] == Connector) {
      port.ConnectorIndex = static_cast<int32_t>(i);
      break;
    }
}

void PortConnectorChoice::EnablePort(int Index, bool Enabled) {
  Ports.at(static_cast<size_t>(Index)).Enabled = Enabled;
}

// Index 0 and 1 give P1 and P2, and every other index gives P3. A missing measurement, set-up or
// port raises ObjectNotSet.
std::shared_ptr<clsVNAMeasureSetupPort> PortConnectorChoice::SetupPort(int Index) const {
  if (!m_measurement || !m_measurement->MeasureSetup()) throw Error::Runtime(RtErr::ObjectNotSet);
  const clsVNAMeasureSetup& master = *m_measurement->MeasureSetup();
  std::shared_ptr<clsVNAMeasureSetupPort> p = Index == 0   ? master.MeasureP1()
                                              : Index == 1 ? master.MeasureP2()
                                                           : master.MeasureP3();
  if (!p) throw Error::Runtime(RtErr::ObjectNotSet);
  return p;
}

// Goes port by port, so a failure partway leaves the earlier ports written.
void PortConnectorChoice::StorePortSettings() {
  for (int i = 0; i < kPorts; ++i) {
    const std::shared_ptr<clsVNAMeasureSetupPort> p = SetupPort(i);
    p->SetPortGender(Ports[static_cast<size_t>(i)].GenderIndex);
    p->SetPortConnector(Ports[static_cast<size_t>(i)].ConnectorText());
  }
}

// m_updating stays set for the whole refresh and is cleared even when it throws.
void PortConnectorChoice::ShowPortSettings() {
  FlagScope updating(m_updating);
  for (int i = 0; i < kPorts; ++i) {
    const std::shared_ptr<clsVNAMeasureSetupPort> p = SetupPort(i);
    SelectConnector(i, p->PortConnector());
    const int32_t gender = p->PortGender();
    // A list index the gender list does not have is refused as the list box refuses it.
    if (gender < -1 || gender >= static_cast<int32_t>(kGenders.size()))
      throw Error(380, "frmPortConnectors.ShowPortSettings", "Invalid property value");
    // -1 passes the check and means no gender selected.
    Ports[static_cast<size_t>(i)].GenderIndex = gender;
  }
  // Labels are cleared first, so a standard no longer used keeps no stale label.
  for (PortConnectorPort& port : Ports) {
    port.KitLabel.fill({});
    port.ElementLabel.fill({});
  }
  clsVNADataSet::CalSetCollection& sets = m_measurement->MeasureSetup()->CalSets();
  const std::array<PortUsage, kPorts> usage = UsageFlags(sets);
  for (int i = 0; i < kPorts; ++i) {
    EnablePort(i, usage[static_cast<size_t>(i)].Port);
    Ports[static_cast<size_t>(i)].Visible = usage[static_cast<size_t>(i)].Standard;
  }
  // A later calibration set overwrites what an earlier one wrote for the same port and standard.
  for (const clsVNACalSet::Ptr& cs : sets) {
    if (!cs) continue;
    const clsVNACalKit::Ptr kit = cs->CalKit();
    for (int s = 0; s < PortStandard::Count; ++s) {
      if (!(cs->MeasurementType & PortStandard::kBits[static_cast<size_t>(s)])) continue;
      const clsVNACalElement::Ptr e =
          kit ? kit->Element(std::string_view(PortStandard::kKeys[static_cast<size_t>(s)])) : nullptr;
      // Open, Short and Load label the measure port, and Through also labels the generator port. A
      // missing kit or element writes "Not Found" with an empty element label.
      std::vector<int32_t> ports{cs->MeasurePort};
      if (s == PortStandard::Through) ports.push_back(cs->GeneratorPort);
      for (int32_t p : ports) {
        if (!IsPort(p)) continue;
        PortConnectorPort& port = Ports[static_cast<size_t>(p - 1)];
        port.KitLabel[static_cast<size_t>(s)] = e ? e->CalKitName : kNotFound;
        port.ElementLabel[static_cast<size_t>(s)] = e ? e->Name : std::string();
      }
    }
  }
}

// OkClick treats false as some element not found; a measurement must already be kept by Begin.
bool PortConnectorChoice::Search() { return m_measurement->ConfigureCalElements(m_calKitManager.get()); }

// Ignored while m_updating, so list changes made by ShowPortSettings do not store anything.
bool PortConnectorChoice::ListClick(const char* Handler) {
  if (m_updating) return false;
  try {
    StorePortSettings();
    Search();
    ShowPortSettings();
    return true;
  } catch (...) {
    Report(Handler);
    return false;
  }
}

// The connector lists are not refilled, so the current selections remain.
void PortConnectorChoice::CalKitsEdited() {
  try {
    Search();
    ShowPortSettings();
  } catch (...) {
    Report("cmdCalKits_Click");
  }
}

// A full search accepts at once. Otherwise Yes accepts and any other answer keeps the window open,
// and an error returns false with Accepted unchanged.
bool PortConnectorChoice::OkClick() {
  try {
    StorePortSettings();
    if (!Search() && ShowMessage(kNotAllFound, MsgBox::YesNo | MsgBox::Information) != MsgBox::ResultYes) return false;
    Accepted = true;
    return true;
  } catch (...) {
    Report("cmdOk_Click");
    return false;
  }
}
