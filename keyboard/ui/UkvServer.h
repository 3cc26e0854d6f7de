#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QObject>
#include <QString>

#include "keyboard/clsUkv.h"

class QDBusServiceWatcher;

namespace Kibrun {

// The keyboard server on the session bus: object "/Ukv", interface "org.torvan.Kibrun.Ukv". Every
// client (unique bus name) has its own clsUkv from its first call until it calls Release or leaves
// the bus; its ScreenStateEvent goes to that client alone. GetString is answered when the entry
// ends; its errors carry the automation error form.
class UkvServer : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.torvan.Kibrun.Ukv")

 public:
  UkvServer(QDBusConnection bus, IUkvWindowFactory& windows, QObject* parent = nullptr);
  ~UkvServer() override;

  // Registers the object and then asks for the service name; false when either fails.
  bool Start();
  // How many clients hold an object.
  int Clients() const { return static_cast<int>(m_objects.size()); }
  // After the last client let its object go.
  std::function<void()> OnLastRelease;
  // When the connection to the bus is lost (the session ended): no client can reach the server.
  std::function<void()> OnBusLost;

 public slots:
  bool Visible();
  void SetVisible(bool value);
  bool WindowOnTop();
  void SetWindowOnTop(bool value);
  int HwndOwner();
  void SetHwndOwner(int value);
  int ScreenState();
  void SetScreenState(int value);
  QString GetString(const QString& caption, const QString& val);
  void Release();

 private slots:
  void BusDisconnected();

 private:
  clsUkv& ObjectOfCaller();
  void Drop(const std::string& client);

  struct Holder {
    std::unique_ptr<clsUkv> ukv;
    Event<int32_t>::Subscription events;
  };
  QDBusConnection m_bus;
  IUkvWindowFactory& m_windows;
  QDBusServiceWatcher* m_watcher;
  std::map<std::string, Holder> m_objects;
};

}  // namespace Kibrun
