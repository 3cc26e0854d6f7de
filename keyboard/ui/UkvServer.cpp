/*
 * Serves clsUkv over a D-Bus connection, with one object per caller's unique bus name, created on
 * that caller's first method call by ObjectOfCaller. A service watcher drops a client's object
 * when its name leaves the bus, and so does the client's own Release; dropping the last one calls
 * OnLastRelease. Each object's ScreenStateEvent is forwarded as a signal targeted at its own
 * client only. GetString uses a delayed reply: the slot returns at once, and the stored call
 * message is answered from the entry's callbacks.
 */
#include "keyboard/ui/UkvServer.h"

#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>

#include "automation/server/AutomationServer.h"
#include "keyboard/UkvClient.h"

namespace Kibrun {

namespace {
constexpr char kErrorName[] = "org.torvan.Kibrun.Error";
}

UkvServer::UkvServer(QDBusConnection bus, IUkvWindowFactory& windows, QObject* parent)
    : QObject(parent), m_bus(std::move(bus)), m_windows(windows) {
  m_watcher = new QDBusServiceWatcher(this);
  m_watcher->setConnection(m_bus);
  m_watcher->setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
  connect(m_watcher, &QDBusServiceWatcher::serviceUnregistered, this,
          [this](const QString& name) { Drop(name.toStdString()); });
  // When the connection drops, the bus raises Disconnected on the local path; it is passed on to
  // OnBusLost.
  m_bus.connect(QString(), "/org/freedesktop/DBus/Local", "org.freedesktop.DBus.Local", "Disconnected", this,
                SLOT(BusDisconnected()));
}

void UkvServer::BusDisconnected() {
  if (OnBusLost) OnBusLost();
}

UkvServer::~UkvServer() {
  m_bus.unregisterObject(UkvBus::Path);
  // Closing the windows here still tells nobody: the clients are gone with the server.
  for (auto& [client, holder] : m_objects) holder.events.Reset();
  m_objects.clear();
}

bool UkvServer::Start() {
  // The object is registered before the name is requested, so the service name is never taken when
  // the object could not be registered.
  if (!m_bus.registerObject(UkvBus::Path, this, QDBusConnection::ExportAllSlots)) return false;
  return m_bus.registerService(UkvBus::Service);
}

clsUkv& UkvServer::ObjectOfCaller() {
  // message() is valid only inside a slot called from the bus; the sender's unique name is the key
  // of its object.
  const std::string client = message().service().toStdString();
  auto it = m_objects.find(client);
  if (it != m_objects.end()) return *it->second.ukv;
  Holder h;
  h.ukv = std::make_unique<clsUkv>(m_windows);
  const QString destination = QString::fromStdString(client);
  h.events = h.ukv->ScreenStateEvent.Subscribe([this, destination](int32_t state) {
    QDBusMessage signal =
        QDBusMessage::createTargetedSignal(destination, UkvBus::Path, UkvBus::Interface, "ScreenStateEvent");
    signal << static_cast<int>(state);
    m_bus.send(signal);
  });
  // Each new client is watched, so its object is dropped when it leaves the bus without calling
  // Release.
  m_watcher->addWatchedService(destination);
  return *m_objects.emplace(client, std::move(h)).first->second.ukv;
}

void UkvServer::Drop(const std::string& client) {
  auto it = m_objects.find(client);
  if (it == m_objects.end()) return;
  m_watcher->removeWatchedService(QString::fromStdString(client));
  // Take it out first: releasing runs window handlers that may call back into the server.
  std::unique_ptr<clsUkv> ukv = std::move(it->second.ukv);
  Event<int32_t>::Subscription events = std::move(it->second.events);
  m_objects.erase(it);
  // Release runs while the subscription is still live, so a final change to SS_None still reaches
  // the client before it is unsubscribed.
  ukv->Release();
  events.Reset();
  ukv.reset();
  // Called only once the map is empty after this drop, and not when a client without an object is
  // dropped.
  if (m_objects.empty() && OnLastRelease) OnLastRelease();
}

bool UkvServer::Visible() { return ObjectOfCaller().Visible; }
void UkvServer::SetVisible(bool value) { ObjectOfCaller().Visible = value; }
bool UkvServer::WindowOnTop() { return ObjectOfCaller().WindowOnTop; }
void UkvServer::SetWindowOnTop(bool value) { ObjectOfCaller().WindowOnTop = value; }
int UkvServer::HwndOwner() { return ObjectOfCaller().HwndOwner; }
void UkvServer::SetHwndOwner(int value) { ObjectOfCaller().HwndOwner = value; }
int UkvServer::ScreenState() { return ObjectOfCaller().ScreenState(); }

void UkvServer::SetScreenState(int value) {
  try {
    ObjectOfCaller().SetScreenState(value);
  } catch (const Error& e) {
    // An Error from SetScreenState becomes a D-Bus error reply to the caller; other exceptions are
    // not caught here.
    sendErrorReply(kErrorName, ErrorText(e));
  }
}

QString UkvServer::GetString(const QString& caption, const QString& val) {
  clsUkv& ukv = ObjectOfCaller();
  // Qt then does not send the slot's return value; the reply is sent later by one of the callbacks
  // below.
  setDelayedReply(true);
  const QDBusMessage call = message();
  // The call message and the connection are captured by value, because message() is not available
  // once the slot has returned.
  QDBusConnection bus = m_bus;
  ukv.GetString(
      caption.toStdString(), val.toStdString(),
      [call, bus](const std::string& text) mutable { bus.send(call.createReply(QString::fromStdString(text))); },
      [call, bus](const Error& e) mutable { bus.send(call.createErrorReply(kErrorName, ErrorText(e))); });
  return {};
}

// After Release, a later call from the same client gets a fresh object.
void UkvServer::Release() { Drop(message().service().toStdString()); }

}  // namespace Kibrun
