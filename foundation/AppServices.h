#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Event.h"

// What the start-up, the shut-down and the options object need of the subsystems built on top of
// them: the drawing system, the instrument link, the windows, the keyboard server and the
// communication monitor. The program installs one IAppServices; without one nothing of these
// exists (tests install fakes).

// A window of the program. Loaded is set at the end of its load and cleared by its unload.
class IForm {
 public:
  virtual ~IForm() = default;
  virtual std::string Name() const = 0;
  virtual bool Loaded() const = 0;
  virtual void Load() = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual void Unload() = 0;
};

// The main window: loading it runs its whole start, unloading it ends the program.
class IMainForm : public IForm {
 public:
  virtual bool ShowMinimized() const = 0;
  // Set before the load: the window starts minimised.
  virtual void SetShowMinimized(bool value) = 0;
};

// The about box, which doubles as the splash screen.
class IAboutForm : public IForm {
 public:
  // Shows text in place of the OK button (splash form).
  virtual void Progress(const std::string& text) = 0;
};

// The loaded windows of the program in the order they loaded; a window adds itself when its load
// ends and removes itself when it unloads (or is destroyed).
std::vector<IForm*> LoadedForms();
void AddLoadedForm(IForm* form);
void RemoveLoadedForm(IForm* form);
bool IsLoadedForm(const IForm* form);

// Holding it keeps the drawing system started; Token is 0 when it could not start.
class IGdipToken {
 public:
  virtual ~IGdipToken() = default;
  virtual int32_t Token() const = 0;
};

// Screen states of the on-screen keyboard server.
enum Ukv_ScreenStates : int32_t { SS_None = 0, SS_Helper = 1, SS_Numeric = 2, SS_Alpha = 3 };

// The on-screen keyboard server of the keyboard program, as the options object holds it.
class IKeyboardServer {
 public:
  virtual ~IKeyboardServer() = default;
  virtual int32_t ScreenState() const = 0;
  virtual void SetScreenState(int32_t value) = 0;
};

// The communication monitor window while it is open.
class IComMonitor {
 public:
  virtual ~IComMonitor() = default;
  // Appends a line to the monitor's log: sent text in red, received text in blue.
  virtual void AddSend(const std::string& text) = 0;
  virtual void AddReceive(const std::string& text) = 0;
  virtual void Unload() = 0;
  // Raised when the window unloads, also when the user closes it.
  Event<> UnloadEvent;
};

class IAppServices {
 public:
  virtual ~IAppServices() = default;
  // Starts the drawing system.
  virtual std::shared_ptr<IGdipToken> CreateGdipToken() = 0;
  // Creates the instrument link stack and scans for instruments; does not connect.
  virtual void InitVnaLink() {}
  // Disconnects the program-wide link, when there is one.
  virtual void DisconnectVnaLink() {}
  virtual IMainForm& MainForm() = 0;
  virtual IAboutForm& AboutForm() = 0;
  // The keyboard server, or none when it cannot be created.
  virtual std::shared_ptr<IKeyboardServer> CreateKeyboardServer() { return nullptr; }
  // Creates, loads and shows the communication monitor, owned by the main window; none when the
  // program has no monitor.
  virtual std::shared_ptr<IComMonitor> CreateComMonitor() { return nullptr; }
};

// The installed services, or nullptr.
IAppServices* AppServices();
void SetAppServices(IAppServices* services);
