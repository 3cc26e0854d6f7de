#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>
#include <QVariant>

#include "platform/Error.h"

struct ChildProcess;

// The one QCoreApplication of the bus tests.
void BusApp();

// A dbus-daemon of its own for one fixture, on the build's session-bus configuration (which
// activates this build's programs). The daemon and what it started end with it.
class PrivateBus {
 public:
  PrivateBus();
  ~PrivateBus();
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  const std::string& Address() const { return m_address; }
  // A new connection of this process to the bus, under a name no other connection has.
  QDBusConnection Connect(const std::string& what) const;

 private:
  std::unique_ptr<ChildProcess> m_daemon;
  std::string m_address;
};

// A client's connection and the calls it makes, blocking, from whatever thread it runs on.
class BusClient {
 public:
  explicit BusClient(QDBusConnection connection) : m_conn(std::move(connection)) {}

  QDBusConnection& Connection() { return m_conn; }
  // A call of member of the class's interface (of the factory for the root path).
  QDBusMessage Call(const QString& path, const QString& member, const QVariantList& args = {});
  // A call that must succeed; the reply's arguments.
  QVariantList Ok(const QString& path, const QString& member, const QVariantList& args = {});
  // A call that must fail with the automation error; the error it carries.
  Error Fails(const QString& path, const QString& member, const QVariantList& args = {});
  // Factory.<create>: the new object's path.
  QString Create(const QString& create);
  // The interface of the class that path belongs to.
  static QString InterfaceOfPath(const QString& path);

 private:
  QDBusConnection m_conn;
};

// Runs fn on a thread of its own, with its own connection to bus, while this thread serves the
// bus; returns when fn has returned. A guard ends the wait after a long bound as a failure.
void RunClient(const PrivateBus& bus, const std::function<void(BusClient&)>& fn);

// Serves the bus until done() holds, re-checked whenever the loop ran; false when the guard ended
// the wait first.
bool ServeUntil(const std::function<bool()>& done, int guardMs = 20000);

QVariant Doubles(const std::vector<double>& v);
std::vector<double> ToDoubles(const QVariant& v);
QVariant PathArg(const QString& path);
QString ToPath(const QVariant& v);
