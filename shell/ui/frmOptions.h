#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <QDialog>

#include "foundation/AppServices.h"
#include "foundation/modFileDialog.h"
#include "foundation/ui/QtListView.h"
#include "platform/Event.h"
#include "shell/OptionsDialogState.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QWidget;
class clsColorPicker;
class clsOptions;
class clsVNACommand;

// The instrument page's list as the core fills it: plain rows, without the check boxes of the
// program's other lists.
class QtInfoListView : public QtListView {
 public:
  explicit QtInfoListView(QTreeWidget* tree) : QtListView(tree), m_list(tree) {}
  int32_t AddItem(const std::string& text) override;

 private:
  QTreeWidget* m_list;
};

// The modal "Options" window: colour schemes, line widths, marker fonts and transparency for screen
// and reports, the report logo, touch screen, centre/span, the main window's size, the debug
// switches, and the instrument page. It edits copies; OK and Apply store them into the options
// object. What it decides lives in OptionsDialogState and modVNAInfo.
class frmOptions : public QDialog, public IForm {
  Q_OBJECT

 public:
  explicit frmOptions(QWidget* parent = nullptr);
  ~frmOptions() override;

  // Shows the dialog modally for opt; true when closed with OK (opt then holds the values and its
  // Update has run). The window is unloaded on every way out, also after a failure.
  bool GetOptions(clsOptions& opt);

  std::string Name() const override { return "frmOptions"; }
  bool Loaded() const override { return m_loaded; }
  void Load() override;
  void Show() override { show(); }
  void Hide() override { hide(); }
  void Unload() override;

  // Set by OK, cleared by Cancel and by GetOptions before the window shows.
  bool Accepted = false;

  // The connection dialog: true with the chosen port; the program's port dialog unless replaced.
  std::function<bool(int32_t& port)> SelectComport;
  // Browse's open dialog (the platform's file dialog; tests put their own in).
  std::unique_ptr<ICommonDialog> cdbFile;

  QTabWidget* sstTab = nullptr;
  // Screen tab.
  QGroupBox* fraScreen = nullptr;
  QComboBox *cmbColorScheme = nullptr, *cmbTraceColorScheme = nullptr;
  QPushButton* cmdCopyTraceColors = nullptr;
  QWidget* picTraceColors = nullptr;
  std::array<QLabel*, 10> picTraceColor{};
  QCheckBox *chkTouchscreen = nullptr, *chkShowCenterSpan = nullptr;
  std::array<QPushButton*, 4> cmdScreenSize{};
  QLineEdit *txtCustomScreenWidth = nullptr, *txtCustomScreenHeight = nullptr;
  QPushButton* cmdSetScreenSizeCurrent = nullptr;
  QLineEdit *txtGraphLineWidth = nullptr, *txtMarkerFontSize = nullptr, *txtMarkerTransparency = nullptr;
  QCheckBox *chkDebugMode = nullptr, *chkBootLoaderFastMode = nullptr;
  // Reports tab.
  QGroupBox* Frame1 = nullptr;
  QComboBox *cmbReportColorScheme = nullptr, *cmbReportTraceColorScheme = nullptr;
  QPushButton* cmdCopyReportTraceColors = nullptr;
  QWidget* picReportTraceColors = nullptr;
  std::array<QLabel*, 10> picReportTraceColor{};
  QCheckBox* chkReportHideAdmittanceLines = nullptr;
  QLineEdit *txtReportGraphLineWidth = nullptr, *txtReportMarkerFontSize = nullptr,
            *txtReportMarkerTransparency = nullptr;
  QPushButton* cmdCopyFromScreen = nullptr;
  QLineEdit* txtGraphLogoFile = nullptr;
  QLabel* picGraphLogo = nullptr;
  QPushButton *cmdBrowseGraphLogo = nullptr, *cmdClearGraphLogo = nullptr;
  // VNA tab.
  QGroupBox* fraVNA = nullptr;
  QTreeWidget* lvwVNAInfo = nullptr;
  QWidget* Picture4 = nullptr;
  QPushButton *cmdShowConnection = nullptr, *cmdVNAHardwareTest = nullptr, *cmdCopyVNAInfo = nullptr,
              *cmdFirmware = nullptr, *cmdMonitor = nullptr;
  QCheckBox* chkAutoConnect = nullptr;
  // Bottom bar.
  QWidget* Picture1 = nullptr;
  QPushButton *cmdAbout = nullptr, *cmdReboot = nullptr, *cmdOk = nullptr, *cmdApply = nullptr,
              *cmdCancel = nullptr;

  // The number field's text edit, by field.
  QLineEdit* NumberBox(NumberField field) const;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildControls();
  void BuildScreenTab(QWidget* page);
  void BuildReportsTab(QWidget* page);
  void BuildVNATab(QWidget* page);
  void BuildButtonBar();
  QWidget* BuildColorGrid(QWidget* parent, std::array<QLabel*, 10>& boxes, const char* gridName,
                          const char* boxName, bool report);

  // Controls <-> the dialog's state.
  void ControlsToState();
  void StateToControls();
  void ReadOptions(clsOptions& opt);
  void ShowTraceColors();
  void ShowReportTraceColors();
  void UpdateGridVisibility();
  bool LoadLogoPicture(const std::string& fileName);
  std::string BrowseLogoFile(const std::string& fileName, bool openDialog);
  bool PickTraceColor(int32_t& color, const clsVNAColorScheme& scheme);
  // The field's check: bounds of Enter or of leaving it.
  bool CheckField(NumberField field, bool onEnter);
  NumberField FieldOf(const QObject* box) const;
  // The options being edited: the reference GetOptions holds, else the program's.
  clsOptions* Options() const;

  void RefreshVNAInfo();
  void UpdateVNAButtons();
  void VNACommand_Changed();

  void cmbTraceColorScheme_Click();
  void cmdCopyTraceColors_Click(bool report);
  void picTraceColor_Click(int index, bool report);
  void cmdScreenSize_Click(int index);
  void cmdSetScreenSizeCurrent_Click();
  void cmdCopyFromScreen_Click();
  void cmdBrowseGraphLogo_Click();
  void cmdClearGraphLogo_Click();
  void txtGraphLogoFile_Enter();
  void cmdAbout_Click();
  void cmdOk_Click();
  void cmdApply_Click();
  void cmdCancel_Click();
  void cmdShowConnection_Click();
  void cmdVNAHardwareTest_Click();
  void cmdCopyVNAInfo_Click();
  void cmdFirmware_Click();
  void cmdMonitor_Click();
  void cmdReboot_Click();

  // Runs a handler under its error handler: a failure is shown in the error report.
  template <class F>
  void Guarded(const char* source, F&& step);

  OptionsDialogState m_state;
  std::unique_ptr<clsColorPicker> m_colorPicker;
  clsOptions* m_options = nullptr;
  Event<>::Subscription m_optionsUpdate;
  std::shared_ptr<clsVNACommand> m_command;
  Event<bool>::Subscription m_commandConnect;
  Event<>::Subscription m_commandSystem;
  bool m_loaded = false;
  bool m_built = false;
};
