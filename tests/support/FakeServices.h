/*
 * Fakes the program's subsystem services and keeps one ordered log of what was asked of them,
 * which tests filter by prefix. The two Form objects, main and about, each serve as both main and
 * about form and write their calls into the owner's log under their own names. The keyboard and
 * monitor factories hand out simple objects and count them, and a test can inspect the last one
 * through a weak reference. Construction makes this object the program's services and destruction
 * puts the previous ones back, so nested instances must end in reverse order.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/AppServices.h"

// What the start-up and the options object ask of the program's later subsystems, recorded in one
// log ("main.Load", "about.Progress Loading Data ...", "link.Disconnect", ...). Installs itself
// for its lifetime.
class FakeServices : public IAppServices {
 public:
  class Form : public IMainForm, public IAboutForm {
   public:
    Form(FakeServices& owner, std::string name) : m_owner(owner), m_name(std::move(name)) {}
    // The destructor also takes the form off the loaded-form list, covering a test that never
    // calls Unload.
    ~Form() override { RemoveLoadedForm(static_cast<IMainForm*>(this)); }
    std::string Name() const override { return m_name; }
    bool Loaded() const override { return loaded; }
    void Load() override;
    void Show() override { m_owner.Log(m_name + ".Show"); }
    void Hide() override { m_owner.Log(m_name + ".Hide"); }
    void Unload() override;
    bool ShowMinimized() const override { return showMinimized; }
    void SetShowMinimized(bool v) override { showMinimized = v; }
    void Progress(const std::string& text) override { m_owner.Log(m_name + ".Progress " + text); }

    bool loaded = false;
    bool showMinimized = false;
    bool failLoad = false;    // the load ends without Loaded
    bool throwOnLoad = false; // the load raises an error

   private:
    FakeServices& m_owner;
    std::string m_name;
  };

  struct Keyboard : IKeyboardServer {
    int32_t ScreenState() const override { return state; }
    void SetScreenState(int32_t v) override { state = v; }
    // Stays -1 until the code under test sets a screen state, so a test can tell "never set" apart
    // from 0.
    int32_t state = -1;
  };

  struct Monitor : IComMonitor {
    void AddSend(const std::string&) override {}
    void AddReceive(const std::string&) override {}
    // Unload only raises UnloadEvent, which lets a test drive the code's handling of that event.
    void Unload() override { UnloadEvent(); }
  };

  FakeServices();
  ~FakeServices() override;

  std::shared_ptr<IGdipToken> CreateGdipToken() override;
  void InitVnaLink() override;
  void DisconnectVnaLink() override { Log("link.Disconnect"); }
  IMainForm& MainForm() override { return main; }
  IAboutForm& AboutForm() override { return about; }
  std::shared_ptr<IKeyboardServer> CreateKeyboardServer() override;
  std::shared_ptr<IComMonitor> CreateComMonitor() override;

  void Log(const std::string& line) { log.push_back(line); }
  // The entries of the log that start with prefix.
  std::vector<std::string> Entries(const std::string& prefix) const;

  std::vector<std::string> log;
  int32_t token = 1;
  bool keyboardAvailable = true;
  bool linkFails = false;
  int keyboardsCreated = 0;
  std::weak_ptr<Keyboard> lastKeyboard;
  int monitorsCreated = 0;
  bool monitorAvailable = true;
  std::weak_ptr<Monitor> lastMonitor;
  // The forms keep a reference to this object, so they must not outlive it.
  Form main{*this, "main"};
  Form about{*this, "about"};

 private:
  IAppServices* m_previous;
};
