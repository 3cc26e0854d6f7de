#pragma once

#include <array>
#include <memory>

#include <QDialog>

#include "caltools/CalKitEditor.h"
#include "foundation/AppServices.h"

class QButtonGroup;
class QComboBox;
class QEventLoop;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class frmReadTouchstone;

// "Cal Kit Manager": the calibration kit editor. What it decides lives in CalKitEditor, which this
// window shows after every change and hands each user action to.
class frmCalKits : public QDialog, public IForm {
  Q_OBJECT

 public:
  // dialog and prompts stand in for the platform's file dialog and questions (tests); none takes
  // the platform's own.
  explicit frmCalKits(QWidget* parent = nullptr, ICommonDialog* dialog = nullptr, ICalKitPrompts* prompts = nullptr);
  ~frmCalKits() override;

  std::string Name() const override { return "frmCalKits"; }
  bool Loaded() const override { return m_loaded; }
  void Load() override;
  void Show() override { show(); }
  void Hide() override { hide(); }
  void Unload() override;

  // Opens the editor on the kit set and returns true. Modal: works on a copy, which the set takes
  // back when the window is hidden or unloaded. Non-modal: works on the set itself and returns once
  // the window is hidden or unloaded (events keep running meanwhile), unloading it.
  bool EditCalKits(const std::shared_ptr<clsVNACalKitManager>& CalKitManager, bool NonModal);
  // Raised after every kit and element save.
  Event<>& UpdateCalKit() { return m_editor.UpdateCalKit; }
  CalKitEditor& Editor() { return m_editor; }
  // Shows the editor's state in every control.
  void Refresh();

  QGroupBox* fraCalKits = nullptr;
  QListWidget* lstCalKits = nullptr;
  QPushButton *cmdNewCalKit = nullptr, *cmdCopyCalKit = nullptr, *cmdDeleteCalKit = nullptr,
              *cmdImportCalKit = nullptr, *cmdExportCalKit = nullptr, *cmdMoveCalKitUp = nullptr,
              *cmdMoveCalKitDown = nullptr;
  QGroupBox* fraCalKit = nullptr;
  QLineEdit *txtCalKitName = nullptr, *txtCalKitLabel = nullptr;
  QPushButton* cmdUpdateCalKit = nullptr;
  QGroupBox* faCalElements = nullptr;
  QListWidget* lstCalKitElements = nullptr;
  QPushButton *cmdNewElement = nullptr, *cmdDeleteElement = nullptr, *cmdImportElement = nullptr,
              *cmdExportElement = nullptr;
  QGroupBox* Frame2 = nullptr;
  QListWidget* lstConnectors = nullptr;
  QPushButton *cmdNewConnector = nullptr, *cmdDeleteConnector = nullptr;

  QGroupBox* fraCalElement = nullptr;
  QLineEdit *txtCalKitElementName = nullptr, *txtCalKitElementLabel = nullptr, *txtCalKitElementSerial = nullptr;
  std::array<QRadioButton*, 5> optCalKitElementType{};
  std::array<QWidget*, 2> picCalElementConnector{};
  std::array<QLabel*, 2> lblElementConnector{}, lblElementGender{};
  std::array<QComboBox*, 2> cmbElementConnector{}, cmbElementGender{};
  QLineEdit *txtCalKitElementFMin = nullptr, *txtCalKitElementFMax = nullptr;
  QGroupBox* Frame3 = nullptr;
  std::array<QRadioButton*, 2> optElementProperties{};
  QGroupBox* fraElementDelay = nullptr;
  QLineEdit *txtElementDelay = nullptr, *txtElementConductance = nullptr;
  QGroupBox* fraElementTermination = nullptr;
  QWidget *picElementLoad = nullptr, *picElementTerms = nullptr;
  QLineEdit *txtElementZr = nullptr, *txtElementZi = nullptr;
  QLabel* lblElementZi = nullptr;
  std::array<QLineEdit*, 4> txtElementTerm{};
  std::array<QLabel*, 4> lblElementTerm{};
  QGroupBox* fraElementSParameters = nullptr;
  QLineEdit* txtTouchStoneFile = nullptr;
  QPushButton *cmdTouchStoneSelect = nullptr, *cmdTouchStoneClear = nullptr, *cmdUpdateCalElement = nullptr;

  QWidget* picImportExport = nullptr;
  QPushButton *cmdImportMultipleElements = nullptr, *cmdExportCreatedCalKit = nullptr, *cmdGetExportSource = nullptr,
              *cmdCreateDrive = nullptr;
  QPlainTextEdit* txtMultipleElements = nullptr;
  QPushButton *cmdOk = nullptr, *cmdCancel = nullptr;

 protected:
  void reject() override;
  void closeEvent(QCloseEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class Prompts;
  void BuildKitColumn();
  void BuildElementPane();
  void BuildProductionPanel();
  void ConnectHandlers();
  QLineEdit* FieldEdit(ElementField f) const;
  void RefreshLists();
  void RefreshElementPane();
  void cmdOk_Click();
  void cmdCancel_Click();

  std::unique_ptr<ICommonDialog> m_ownDialog;
  std::unique_ptr<ICalKitPrompts> m_ownPrompts;
  std::unique_ptr<IVolumeLabeller> m_labeller;
  PosixProgramRunner m_runner;
  CalKitEditor m_editor;
  bool m_loaded = false;
  bool m_refreshing = false;
  QEventLoop* m_wait = nullptr;
  QButtonGroup *m_typeGroup = nullptr, *m_definitionGroup = nullptr;
};
