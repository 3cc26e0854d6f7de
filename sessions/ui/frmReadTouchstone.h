#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class clsTouchStone;
class ICommonDialog;
class QWidget;

// The Touchstone read dialog, as small as its callers need it so far: a file dialog titled by the
// prompt, the read, and the pick of a data set.
class frmReadTouchstone {
 public:
  static constexpr const char* kFilter =
      "Touchstone files (*.s1p;*.s2p;*.s3p)|*.s1p;*.s2p;*.s3p|All files     (*.*)|*.*";

  // dialog: the common dialog to show (the platform's own when none); owner: the window over which
  // the dialogs show.
  explicit frmReadTouchstone(QWidget* owner = nullptr, ICommonDialog* dialog = nullptr);
  ~frmReadTouchstone();

  // The user chooses a Touchstone file, which is read into TTData: 0 when cancelled, else the
  // 1-based data set to use (1 unless PickDataset, then the one picked; 0 when that pick is
  // cancelled). A file that does not read raises the reader's error. ShowExtraFields asks nothing
  // more yet.
  int16_t GetTouchstone(const std::string& Prompt, clsTouchStone& TTData, bool PickDataset = false,
                        bool ShowExtraFields = false);

  // The pick among the data set names: 1-based, 0 for cancel. A list box by default.
  std::function<int16_t(const std::string& Prompt, const std::vector<std::string>& Names)> PickDataSet;
  // The start name of the next file dialog: the file read last.
  std::string FileName;

 private:
  QWidget* m_owner;
  std::unique_ptr<ICommonDialog> m_ownDialog;
  ICommonDialog* m_dialog;
};
