#pragma once

#include <memory>

#include <QDialog>

#include "control/clsFirmwareManager.h"
#include "foundation/modFileDialog.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;
class QTreeWidget;
class QWidget;

// "Firmware update": the instrument's identity, its file store (in debug mode) and the upload
// list. Modeless; what it decides lives in clsFirmwareManager, which this window shows.
class frmFirmware : public QDialog, private clsFirmwareManager::IView {
  Q_OBJECT

 public:
  explicit frmFirmware(QWidget* parent = nullptr);
  ~frmFirmware() override;

  // Restores the position, "LocalFile", "SavePath" and both lists' settings (section
  // "frmFirmware"), then opens the file channel over the transport; debugMode shows the "VNA files"
  // frame and widens Browse's filter. Unload saves them back.
  void Load(std::shared_ptr<clsVNACommand> command, std::shared_ptr<clsTransport> transport, bool debugMode);
  void Unload();
  bool Loaded() const { return m_fm.Loaded; }
  clsFirmwareManager& Manager() { return m_fm; }
  // Redraws every list and label from the manager.
  void Refresh();

  QGroupBox* fraVNAVersion = nullptr;
  QTreeWidget* lvwVNAInfo = nullptr;
  QGroupBox* fraLocal = nullptr;
  QWidget* Picture2 = nullptr;
  QPushButton *cmdBrowseLocal = nullptr, *cmdClearPCFiles = nullptr, *cmdSendFirmware = nullptr,
              *cmdSendFiles = nullptr;
  QCheckBox* chkOverwriteRemote = nullptr;
  QProgressBar *pgbFiles = nullptr, *pgbBytes = nullptr;
  QTreeWidget* lvwPCFiles = nullptr;
  QGroupBox* fraVNA = nullptr;
  QWidget* picVNAControls = nullptr;
  QPushButton *cmdSetSerial = nullptr, *cmdFormat = nullptr, *cmdInvertSelection = nullptr,
              *cmdViewRemoteFile = nullptr, *cmdReadFromRemote = nullptr, *cmdRemoteDir = nullptr,
              *cmdDeleteFromRemote = nullptr, *cmdReboot = nullptr, *cmdRebootBoot = nullptr;
  QLabel* Label3 = nullptr;
  QLineEdit* txtSavePath = nullptr;
  QLabel *lblFileStats = nullptr, *lblRemoteCommandState = nullptr, *lblRemoteOperationState = nullptr;
  QTreeWidget* lvwVNAFiles = nullptr;
  QWidget* picControls = nullptr;
  QPushButton* cmdClose = nullptr;
  QTimer* tmrTimeOut = nullptr;
  // Browse's open dialog (the platform's file dialog; tests put their own in).
  std::unique_ptr<ICommonDialog> cdbFile;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void Changed() override;
  void ShowViewer(const std::string& name, const std::string& text) override;
  void LayoutFrames(bool debugMode);
  void ReadTicks();
  void cmdBrowseLocal_Click();
  void tmrTimeOut_Timer();
  void RefreshLists();
  // Runs a handler's step; an unexpected failure goes to the error report, whose answer says
  // whether the handler goes on.
  template <class F>
  bool Guarded(const char* source, F&& step);

  clsFirmwareManager m_fm;
  bool m_refreshing = false;
  bool m_debugMode = false;
  int m_shownFiles = -1, m_shownUpload = -1;  // rows shown at the last fit; -1 before the first
};
