/*
 * Runs the automation server on the session bus and, for a start as automation server, ends the
 * program once no client holds anything. Start registers the value classes before attaching and
 * subscribes EndIfUnheld to the registry's NothingHeld event. It also arms a one-shot timer, so
 * that a start that never gets a client still ends.
 */
#include "automation/server/AutomationHost.h"

#include <cstdio>

#include <QDBusConnection>
#include <QTimer>

#include "automation/server/AutomationServer.h"
#include "automation/server/ValueClasses.h"

AutomationHost::AutomationHost() = default;
AutomationHost::~AutomationHost() = default;

bool AutomationHost::Start(Options options) {
  m_options = std::move(options);
  QDBusConnection bus = QDBusConnection::sessionBus();
  auto server = std::make_unique<AutomationServer>();
  AddValueClasses(*server);
  if (!bus.isConnected() || !server->Attach(bus)) {
    // Static, so the notice is printed once per process however often Start fails.
    static bool said = false;
    if (!said) std::fprintf(stderr, "Torvan: no session bus; running without automation.\n");
    said = true;
    return false;
  }
  m_server = std::move(server);
  m_nothingHeld = m_server->Registry().NothingHeld.Subscribe([this] { EndIfUnheld(); });
  if (m_options.endWhenUnheld) {
    m_firstClient = std::make_unique<QTimer>();
    m_firstClient->setSingleShot(true);
    QObject::connect(m_firstClient.get(), &QTimer::timeout, [this] {
      if (m_server->Registry().ClientHolds() == 0) EndIfUnheld();
    });
    m_firstClient->start(m_options.firstClientMs);
  }
  return true;
}

void AutomationHost::EndIfUnheld() {
  if (!m_options.endWhenUnheld || m_ending) return;
  if (m_options.windowLoaded && m_options.windowLoaded()) return;
  m_ending = true;
  // Later, from the loop: the reply to the call that let go of the last hold goes out first.
  QTimer::singleShot(0, m_server.get(), [this] {
    m_ending = false;
    // Checked again because a client may have taken a hold, or a window may have loaded, between
    // the request and this turn of the loop.
    if (!m_server || m_server->Registry().ClientHolds() != 0) return;
    if (m_options.windowLoaded && m_options.windowLoaded()) return;
    if (m_options.end) m_options.end();
  });
}
