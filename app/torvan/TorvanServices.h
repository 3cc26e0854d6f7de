#pragma once

#include <memory>

#include "foundation/AppServices.h"

class QtAppHooks;
class frmAbout;
class frmMain;

// The Torvan program's services to its start and end: the drawing token, the instrument link,
// the main window and about box, the keyboard server.
class TorvanServices : public IAppServices {
 public:
  explicit TorvanServices(QtAppHooks* hooks);
  ~TorvanServices() override;

  std::shared_ptr<IGdipToken> CreateGdipToken() override;
  void InitVnaLink() override;
  void DisconnectVnaLink() override;
  IMainForm& MainForm() override;
  IAboutForm& AboutForm() override;
  std::shared_ptr<IKeyboardServer> CreateKeyboardServer() override;

  // The main window, once it was asked for (none before).
  frmMain* MainWindow() const { return m_main.get(); }
  frmAbout* AboutBox() const { return m_about.get(); }

 private:
  QtAppHooks* m_hooks;
  std::unique_ptr<frmMain> m_main;
  std::unique_ptr<frmAbout> m_about;
};

// A termination request (SIGTERM, SIGINT, SIGHUP) closes the main window as the user would, so the
// program ends through its normal shut-down and keeps its settings. Open message boxes (also those
// of the start) end first, as if cancelled.
void CloseOnTerminationSignals(TorvanServices& services);
// Back to the system's default handling of those signals (the services may go).
void StopClosingOnTerminationSignals();
// A termination signal arrived since CloseOnTerminationSignals.
bool TerminationRequested();

// Runs the program in an application that exists: Main, then the event loop while the main
// window (or an automation client) keeps it alive. Returns the exit code.
int RunTorvan(TorvanServices& services);
