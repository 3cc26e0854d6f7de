#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "measurement/clsVNAMeasureSetup.h"
#include "platform/Event.h"

class IListView;

// What the "VNA Measurement" dialog and its setup control decide, without a window: which
// pictures show, which measure-from option each group selects, the working copy of the setup,
// and the OK and updating flags. The Qt dialog only mirrors this state.

// One option group of the setup control: which port's mask for which generator position it
// edits, the And-mask with which the update selects an option, and its captions (index order).
struct MeasureFromGroup {
  const char* Name;
  int Port;       // 1 MeasureP1, 2 MeasureP2
  int Generator;  // the mask MeasureFromP1..P3
  int32_t Mask;
  std::vector<std::string> Captions;
};

namespace MeasureFromGroups {
// Group numbers, in the columns' order of each half (P1, P3, P2).
constexpr int P1P1 = 0, P1GEN = 1, P1P2 = 2, P2P1 = 3, P2GEN = 4, P2P2 = 5;
constexpr int Count = 6;
const std::array<MeasureFromGroup, Count>& All();
}  // namespace MeasureFromGroups

// The setup control's logic: it edits the setup it holds (no copy).
class clsMeasureSetupControlLogic {
 public:
  // Runtime error of an option index that the group does not have.
  static constexpr int32_t kNoSuchOption = 340;

  clsVNAMeasureSetup::Ptr VNAMeasureSetup() const { return m_setup; }
  // Setting a setup (not none) shows its masks.
  void SetVNAMeasureSetup(clsVNAMeasureSetup::Ptr Setup);
  // Selects each group's option from the masks. A mask with no option of its value (And 3 = 3 in
  // a three-option group) is shown with ShowErrorReport and ends the update there.
  void UpdateProperties();
  // A user's click on option Index of Group: unless updating, the mask becomes Index as a whole
  // value and Change is raised; false when ignored.
  bool OptionClick(int Group, int Index);
  // Gives the mask of the last click its value from before the click and shows the masks.
  void UndoLastClick();
  bool Updating() const { return m_updating; }
  // The selected option of each group (-1: none yet).
  const std::array<int, MeasureFromGroups::Count>& Selected() const { return m_selected; }

  // The user changed a measure-from choice.
  Event<> Change;

 private:
  void Select(int Group, int32_t Index);

  clsVNAMeasureSetup::Ptr m_setup;
  bool m_updating = false;
  std::array<int, MeasureFromGroups::Count> m_selected{-1, -1, -1, -1, -1, -1};
  int m_lastGroup = -1;
  int32_t m_lastValue = 0;
};

// The dialog's logic over the working copy of a setup.
class clsMeasureSetupDialogLogic {
 public:
  static constexpr int kPictures = 15;
  static constexpr int kCustom = 14;
  using Visibility = std::array<bool, kPictures>;

  clsMeasureSetupDialogLogic();

  // The picture buttons shown for the fitted-ports mask (bit 2: port 3) and debug mode, from the
  // present visibility (the "Custom" button keeps its state when neither rule names it).
  static Visibility PictureVisibility(const Visibility& Current, int32_t PortConfig, bool DebugMode);

  // The start of GetSetup: visibility, a working copy of Setup handed to the control, the picture
  // of its TestCase selected, the OK flag and the "Dual Calkit" box cleared.
  void Begin(const clsVNAMeasureSetup& Setup, int32_t PortConfig, bool DebugMode);
  // The end of GetSetup: after OK the working setup with the user's changes, else none; the
  // control's setup is cleared and the working setup no longer followed either way.
  clsVNAMeasureSetup::Ptr End();

  // A click on picture i applies its test case (errors reach the caller); ignored while updating.
  void PictureClick(int Index);
  // Selects the picture, then acts as OK.
  void PictureDoubleClick(int Index);
  // The control's Change: the setup becomes "Custom". Refused bits are reported and the
  // control's previous choice comes back.
  void ControlChange();
  void DualCalkitClick(bool Ticked);
  void OkClick();
  void CancelClick();

  // The list that shows the working setup's calibration steps; none for no list.
  IListView* List = nullptr;

  clsMeasureSetupControlLogic& Control() { return m_control; }
  const Visibility& Visible() const { return m_visible; }
  // The selected picture, -1 for none.
  int SelectedPicture() const { return m_selected; }
  bool Ok() const { return m_ok; }
  bool Updating() const { return m_updating; }
  bool DualCalkitChecked() const { return m_dualChecked; }
  clsVNAMeasureSetup::Ptr WorkingSetup() const { return m_working; }

  // The dialog hides itself (OK or Cancel): the modal show returns.
  Event<> HideRequest;
  // The selection or the check box changed in the logic; the window shows it again.
  Event<> Refresh;

 private:
  void WorkingSetupUpdate();
  void SelectPicture(int Index);

  clsMeasureSetupControlLogic m_control;
  Visibility m_visible{};
  clsVNAMeasureSetup::Ptr m_working;
  Event<>::Subscription m_workingUpdate;
  Event<>::Subscription m_controlChange;
  int m_selected = -1;
  bool m_ok = false;
  bool m_updating = false;
  bool m_dualChecked = false;
};
