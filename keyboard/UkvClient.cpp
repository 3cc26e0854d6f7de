#include "keyboard/UkvClient.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>

#include "platform/Error.h"

namespace {

class UkvClient : public IKeyboardServer {
 public:
  explicit UkvClient(const QDBusConnection& bus)
      : m_proxy(UkvBus::Service, UkvBus::Path, UkvBus::Interface, bus) {}

  int32_t ScreenState() const override {
    QDBusReply<int> reply = m_proxy.call("ScreenState");
    return reply.isValid() ? reply.value() : m_last;
  }

  void SetScreenState(int32_t value) override {
    QDBusReply<void> reply = m_proxy.call("SetScreenState", value);
    if (!reply.isValid())
      throw Error::Object(0, "clsUkv.ScreenState", reply.error().message().toStdString());
    m_last = value;
  }

 private:
  mutable QDBusInterface m_proxy;
  int32_t m_last = 0;
};

}  // namespace

std::shared_ptr<IKeyboardServer> CreateUkv() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return nullptr;
  QDBusConnectionInterface* daemon = bus.interface();
  if (!daemon) return nullptr;
  if (!daemon->isServiceRegistered(UkvBus::Service).value()) {
    if (!daemon->startService(UkvBus::Service).isValid()) return nullptr;
  }
  return std::make_shared<UkvClient>(bus);
}
