#pragma once

#include <array>
#include <memory>

#include <QMainWindow>

#include "foundation/AppServices.h"
#include "platform/Event.h"

class QFrame;
class QLabel;
class QPlainTextEdit;
class QTimer;
class QToolBar;
class QtAppHooks;
class frmOptions;
class uctVNAControl;

// The main window. Loading it places it, makes its data files from their templates, follows the
// options and hands its debug box and indicators to the hooks; unloading it (also by closing it)
// saves its placement and ends the program.
class frmMain : public QMainWindow, public IMainForm {
  Q_OBJECT

 public:
  explicit frmMain(QtAppHooks* hooks = nullptr);
  ~frmMain() override;

  std::string Name() const override { return "frmMain"; }
  bool Loaded() const override { return m_loaded; }
  void Load() override;
  void Show() override;
  void Hide() override { hide(); }
  void Unload() override;
  bool ShowMinimized() const override { return m_showMinimized; }
  void SetShowMinimized(bool value) override { m_showMinimized = value; }

  // The connected instrument's product text and loading progress; the connection status text.
  uctVNAControl* uctVNAControl1 = nullptr;
  QLabel* lblSystemStatus = nullptr;
  // Connection retries after a scan found an instrument (500 ms, three ticks at most).
  QTimer* tmrConnect = nullptr;

  // Scans for instruments; with automatic connection on, one found starts the connection timer,
  // none found disconnects.
  void RescanDevices();

  // The debug log and the link indicators (shown in diagnostic mode only).
  QPlainTextEdit* txtDebug = nullptr;
  QFrame* shpRx = nullptr;
  QFrame* shpTx = nullptr;
  std::array<QFrame*, 3> shpDebug{};

  // The toolbar's "Options": the options dialog for the program's options, while it is not open.
  QToolBar* tbrMain = nullptr;
  void cmdOptions_Click();
  frmOptions* OptionsDialog() const { return m_optionsDialog.get(); }

  // Handlers of the options' events.
  void Options_Update();
  void Options_GetScreenSize(float& pixelWidth, float& pixelHeight);
  void Options_SetScreenSize(float& pixelWidth, float& pixelHeight);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildControls();
  void Form_Unload();
  void tmrConnect_Timer();
  void VNAControl_SystemStatus(int32_t status);

  QtAppHooks* m_hooks;
  QLabel* m_status = nullptr;
  bool m_loaded = false;
  bool m_showMinimized = false;
  Event<>::Subscription m_update;
  Event<float&, float&>::Subscription m_getSize, m_setSize;
  Event<int32_t>::Subscription m_statusSub;
  int m_connectRetries = 0;
  std::unique_ptr<frmOptions> m_optionsDialog;
};
