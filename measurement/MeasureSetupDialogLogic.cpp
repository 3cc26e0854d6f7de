/*
 * Holds the window-free state of the measurement setup dialog and its setup control. Begin copies
 * the caller's setup into m_working and hands that copy to the control, so the original stays
 * untouched until End returns the copy after OK. The control's option clicks write the port masks
 * and raise Change, which the dialog answers by marking the setup Custom and re-reading the masks,
 * or by undoing the click if that fails. The m_updating flags of both classes stop the events
 * raised by their own updates from feeding back as user clicks.
 */
#include "measurement/MeasureSetupDialogLogic.h"

#include "foundation/modMain.h"
#include "platform/Error.h"

namespace {
// The Source given to errors raised while the control updates.
constexpr const char* kControl = "uctVNAMeasurement.UpdateProperties";
constexpr const char* kDialog = "frmVNAMeasurement";

void Report(const std::string& handler) {
  // Takes the pending error and names "frmVNAMeasurement.<handler>" as its source.
  const Error e = CurrentError(std::string(kDialog) + "." + handler);
  ShowErrorReport(e.Number, e.Description, e.Source);
}
}  // namespace

const std::array<MeasureFromGroup, MeasureFromGroups::Count>& MeasureFromGroups::All() {
  // Groups with one option beyond "x" have mask 1; those with two have mask 3.
  static const std::array<MeasureFromGroup, Count> groups{{
      {"optP1P1", 1, 1, 1, {"x", "S11"}},
      {"optP1GEN", 1, 3, 3, {"x", "S33", "S13"}},
      {"optP1P2", 1, 2, 3, {"x", "S22", "S12"}},
      {"optP2P1", 2, 1, 3, {"x", "S11", "S21"}},
      {"optP2GEN", 2, 3, 3, {"x", "S33", "S23"}},
      {"optP2P2", 2, 2, 1, {"x", "S22"}},
  }};
  return groups;
}

// ---- setup control ----

void clsMeasureSetupControlLogic::SetVNAMeasureSetup(clsVNAMeasureSetup::Ptr Setup) {
  m_setup = std::move(Setup);
  // A click recorded on the previous setup must not be undone into this one.
  m_lastGroup = -1;
  if (m_setup) UpdateProperties();
}

void clsMeasureSetupControlLogic::Select(int Group, int32_t Index) {
  const MeasureFromGroup& g = MeasureFromGroups::All()[static_cast<size_t>(Group)];
  // Example: mask value 3 in a three-caption group is index 3 of indices 0 to 2 and raises
  // kNoSuchOption.
  if (Index < 0 || Index >= static_cast<int32_t>(g.Captions.size()))
    throw Error(kNoSuchOption, std::string(g.Name),
                "Control array element '" + std::to_string(Index) + "' doesn't exist");
  m_selected[static_cast<size_t>(Group)] = static_cast<int>(Index);
}

void clsMeasureSetupControlLogic::UpdateProperties() {
  if (!m_setup) return;
  namespace G = MeasureFromGroups;
  // Raised so the selections made below are not taken as clicks by OptionClick.
  m_updating = true;
  try {
    const auto p1 = m_setup->MeasureP1();
    // All three groups of a port are set to "x" before any mask is read, so a mask that throws
    // leaves that port's remaining groups at "x" rather than at a stale choice.
    Select(G::P1P1, 0);
    Select(G::P1P2, 0);
    Select(G::P1GEN, 0);
    Select(G::P1P1, p1->MeasureFromP1() & 1);
    // Example: MeasureFromP2 = 6 gives 6 And 3 = 2, which selects "S12".
    Select(G::P1P2, p1->MeasureFromP2() & 3);
    Select(G::P1GEN, p1->MeasureFromP3() & 3);
    const auto p2 = m_setup->MeasureP2();
    Select(G::P2P1, 0);
    Select(G::P2P2, 0);
    Select(G::P2GEN, 0);
    Select(G::P2P1, p2->MeasureFromP1() & 3);
    Select(G::P2P2, p2->MeasureFromP2() & 1);
    Select(G::P2GEN, p2->MeasureFromP3() & 3);
  } catch (...) {
    const Error e = CurrentError(kControl);
    ShowErrorReport(e.Number, e.Description, kControl);
  }
  // Cleared after the catch as well, so an error never leaves clicks ignored.
  m_updating = false;
}

bool clsMeasureSetupControlLogic::OptionClick(int Group, int Index) {
  if (m_updating || !m_setup || Group < 0 || Group >= MeasureFromGroups::Count) return false;
  const MeasureFromGroup& g = MeasureFromGroups::All()[static_cast<size_t>(Group)];
  const auto port = g.Port == 1 ? m_setup->MeasureP1() : m_setup->MeasureP2();
  m_lastGroup = Group;
  // The previous whole mask value is kept for UndoLastClick.
  m_lastValue = port->MeasureFrom(g.Generator);
  port->SetMeasureFrom(g.Generator, Index);
  m_selected[static_cast<size_t>(Group)] = Index;
  Change();
  return true;
}

void clsMeasureSetupControlLogic::UndoLastClick() {
  if (!m_setup || m_lastGroup < 0) return;
  const MeasureFromGroup& g = MeasureFromGroups::All()[static_cast<size_t>(m_lastGroup)];
  (g.Port == 1 ? m_setup->MeasureP1() : m_setup->MeasureP2())->SetMeasureFrom(g.Generator, m_lastValue);
  // Forgotten after use, so a second undo changes nothing.
  m_lastGroup = -1;
  UpdateProperties();
}

// ---- dialog ----

clsMeasureSetupDialogLogic::clsMeasureSetupDialogLogic() {
  // As designed: the two no-EUT pictures and "Custom" hidden.
  m_visible.fill(true);
  // The Custom picture is hidden as well, so it shows only in debug mode.
  m_visible[11] = m_visible[12] = m_visible[kCustom] = false;
  m_controlChange = m_control.Change.Subscribe([this] { ControlChange(); });
}

clsMeasureSetupDialogLogic::Visibility clsMeasureSetupDialogLogic::PictureVisibility(const Visibility& Current,
                                                                                     int32_t PortConfig,
                                                                                     bool DebugMode) {
  Visibility v = Current;
  const bool port3 = (PortConfig & 4) != 0;
  // Example: PortConfig 3 has no port-3 bit, so only pictures 0 to 5 and 13 are shown; PortConfig
  // 4 shows all of 0 to 13.
  for (int i = 0; i < kCustom; ++i) v[static_cast<size_t>(i)] = port3 || i <= 5 || i == 13;
  if (DebugMode) {
    v[kCustom] = true;
  } else {
    v[11] = v[12] = v[kCustom] = false;
  }
  return v;
}

void clsMeasureSetupDialogLogic::SelectPicture(int Index) {
  // A TestCase outside 0 to 14 selects no picture.
  m_selected = (Index >= 0 && Index < kPictures) ? Index : -1;
}

void clsMeasureSetupDialogLogic::Begin(const clsVNAMeasureSetup& Setup, int32_t PortConfig, bool DebugMode) {
  m_visible = PictureVisibility(m_visible, PortConfig, DebugMode);
  // Held while the copy is made, so the working setup's Update events refresh the list but do not
  // reselect the picture.
  m_updating = true;
  try {
    m_working = std::make_shared<clsVNAMeasureSetup>();
    // Subscribed before CopyFrom, so the list follows the copy from its first Update.
    m_workingUpdate = m_working->Update.Subscribe([this] { WorkingSetupUpdate(); });
    m_working->CopyFrom(Setup);
    m_control.SetVNAMeasureSetup(m_working);
    SelectPicture(Setup.TestCase());
  } catch (...) {
    // Cleared before rethrowing, so a failed Begin does not leave later clicks ignored.
    m_updating = false;
    throw;
  }
  m_updating = false;
  m_ok = false;
  m_dualChecked = false;
  Refresh();
}

clsVNAMeasureSetup::Ptr clsMeasureSetupDialogLogic::End() {
  // Taken before the control lets go of the setup on the next line.
  clsVNAMeasureSetup::Ptr result = m_ok ? m_control.VNAMeasureSetup() : nullptr;
  m_control.SetVNAMeasureSetup(nullptr);
  m_workingUpdate.Reset();
  m_working.reset();
  m_ok = false;
  return result;
}

void clsMeasureSetupDialogLogic::PictureClick(int Index) {
  if (m_updating || !m_working || Index < 0 || Index >= kPictures) return;
  SelectPicture(Index);
  // Refused test cases throw from here to the caller; the control then shows the masks the test
  // case left.
  m_working->SetTestCase(static_cast<int16_t>(Index));
  m_control.UpdateProperties();
  Refresh();
}

void clsMeasureSetupDialogLogic::PictureDoubleClick(int Index) {
  // OK follows even when the click was ignored.
  PictureClick(Index);
  OkClick();
}

void clsMeasureSetupDialogLogic::ControlChange() {
  // Changes raised while the dialog itself is updating are not the user's.
  if (m_updating) return;
  const auto setup = m_control.VNAMeasureSetup();
  if (!setup) return;
  try {
    setup->SetTestCase(kCustom);
    // The rebuild may have added implied bits: the options show what the setup now holds.
    m_control.UpdateProperties();
  } catch (...) {
    Report("uctVNAMeasurement_Change");
    // The refused choice goes back, and with it the masks the setup was built from.
    m_control.UndoLastClick();
  }
  Refresh();
}

void clsMeasureSetupDialogLogic::DualCalkitClick(bool Ticked) {
  // Kept so that a failure puts the box back as it was.
  const bool before = m_dualChecked;
  m_dualChecked = Ticked;
  try {
    const auto setup = m_control.VNAMeasureSetup();
    if (setup) setup->SetDualCalkit(Ticked);
    m_control.UpdateProperties();
    // The list is refreshed because the dual-calkit choice changes the calibration steps it shows.
    if (setup && List) setup->ListCalSet(List);
  } catch (...) {
    Report("chkDualCalkit_Click");
    m_dualChecked = before;
  }
  Refresh();
}

void clsMeasureSetupDialogLogic::WorkingSetupUpdate() {
  try {
    if (List) m_working->ListCalSet(List);
    if (!m_updating) {
      // The flag stops the picture selection from being taken as a user click.
      m_updating = true;
      SelectPicture(m_working->TestCase());
      m_updating = false;
    }
  } catch (...) {
    // Cleared so a failure does not leave the dialog ignoring clicks.
    m_updating = false;
    Report("VNAMeasureSetup_Update");
  }
}

void clsMeasureSetupDialogLogic::OkClick() {
  // Set before the hide request, so End sees OK when the modal show returns.
  m_ok = true;
  HideRequest();
}

// Leaves m_ok false, so End returns none.
void clsMeasureSetupDialogLogic::CancelClick() { HideRequest(); }
