#pragma once

#include <functional>
#include <memory>

#include "platform/Event.h"

class AutomationServer;
class QTimer;

// The program's side of the automation interface: the server on the session bus with the value
// classes, and, for a start as automation server, the end of the program once no client holds
// anything and no window is loaded.
class AutomationHost {
 public:
  struct Options {
    // Started for automation (the embedding switch): end when nothing is held any more.
    bool endWhenUnheld = false;
    // Whether a window of the program is loaded; the program then stays for its user.
    std::function<bool()> windowLoaded;
    // Ends the program; called from the event loop, after the last reply went out.
    std::function<void()> end;
    // How long a start for automation waits for its first client before it ends.
    int firstClientMs = 10000;
  };

  AutomationHost();
  ~AutomationHost();
  AutomationHost(const AutomationHost&) = delete;
  AutomationHost& operator=(const AutomationHost&) = delete;

  // Serves the interface on the session bus. Without one (or when the bus refuses the objects'
  // tree) the program runs without automation: this says so once on standard error and returns
  // false.
  bool Start(Options options);
  // The server; none before a successful Start.
  AutomationServer* Server() const { return m_server.get(); }

 private:
  void EndIfUnheld();

  Options m_options;
  std::unique_ptr<AutomationServer> m_server;
  Event<>::Subscription m_nothingHeld;
  std::unique_ptr<QTimer> m_firstClient;
  bool m_ending = false;
};
