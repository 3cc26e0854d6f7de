#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QString>
#include <QVariant>

#include "automation/server/ObjectRegistry.h"
#include "platform/Error.h"

class QDBusServiceWatcher;

// The automation interface on the session bus: the bus name, the factory, the objects' tree with
// its holds, and the one error form. A class is offered by a ClassBinding; what the members do is
// the classes' own business.
inline constexpr char kAutomationBusName[] = "org.torvan.Torvan";
inline constexpr char kAutomationErrorName[] = "org.torvan.Torvan.Error";
inline constexpr char kFactoryInterface[] = "org.torvan.Torvan.Factory";

// The interface of a class: "org.torvan.Torvan." + the class.
QString InterfaceOf(const std::string& cls);

// The error text of the bus: the number in upper-case hexadecimal as the error report writes it
// ("5", "80040000"), TAB, source, TAB, description.
QString ErrorText(const Error& e);
// For clients: the error carried by a reply with the automation error name; a text not of that
// form gives Invalid procedure call (5) with the text as description.
Error ErrorFromText(const QString& text);

// One point of an axroIQ array on the bus: (IVal, QVal), signature "(dd)".
struct IQPair {
  double i = 0;
  double q = 0;
};
Q_DECLARE_METATYPE(IQPair)
QDBusArgument& operator<<(QDBusArgument& a, const IQPair& p);
const QDBusArgument& operator>>(const QDBusArgument& a, IQPair& p);
// Registers the bus types above with Qt; safe to call more than once.
void RegisterAutomationTypes();

// A collection's IndexKey: a number is a position (rounded half to even), a text a key.
struct IndexKey {
  bool isKey = false;
  int32_t index = 0;
  std::string key;
};

// One call of a member: its arguments converted on demand, the caller, and the hand-out of objects
// to the caller.
class AutomationCall {
 public:
  AutomationCall(ObjectRegistry& registry, const QDBusMessage& message, std::string source);

  const std::string& Source() const { return m_source; }
  // The caller's unique bus name.
  const std::string& Client() const { return m_client; }

  double Double(int k) const;
  int32_t Long(int k) const;
  bool Bool(int k) const;
  std::string Text(int k) const;
  std::vector<double> Doubles(int k) const;
  std::vector<IQPair> Pairs(int k) const;
  // A variant: a number is a position, a text a key; anything else raises Type mismatch (13), a
  // number outside 32 bits Overflow (6).
  IndexKey Key(int k) const;
  // The program's object of class cls at argument k: none for "/", else as ObjectRegistry::Find.
  template <class T>
  std::shared_ptr<T> Object(int k, const std::string& cls) const {
    return m_registry.FindOrNone<T>(PathArg(k), cls, m_source);
  }

  // obj handed to the caller as one hold; none gives "/".
  template <class T>
  QVariant HandOut(const std::string& cls, const std::shared_ptr<T>& obj) {
    return QVariant::fromValue(QDBusObjectPath(QString::fromStdString(m_registry.HandOut(cls, obj, m_client))));
  }
  // Several objects, each one hold, as "ao".
  template <class T>
  QVariant HandOutAll(const std::string& cls, const std::vector<std::shared_ptr<T>>& objs) {
    QList<QDBusObjectPath> paths;
    for (const auto& o : objs) paths.push_back(QDBusObjectPath(QString::fromStdString(m_registry.HandOut(cls, o, m_client))));
    return QVariant::fromValue(paths);
  }

  static QVariant FromDoubles(const std::vector<double>& v);
  static QVariant FromPairs(const std::vector<IQPair>& v);

 private:
  std::string PathArg(int k) const;
  const QVariant& Arg(int k) const;

  ObjectRegistry& m_registry;
  QList<QVariant> m_args;
  std::string m_client;
  std::string m_source;
};

// The members of one class on the bus, each with the signature of its inputs (a call of another
// signature fails with Type mismatch, 13). Release is every class's own and is not bound here.
class ClassBinding {
 public:
  using Handler = std::function<QVariantList(AutomationCall&, const std::shared_ptr<void>&)>;
  struct Member {
    QString inSignature;
    Handler handler;
  };

  explicit ClassBinding(std::string cls) : m_cls(std::move(cls)) {}
  const std::string& Class() const { return m_cls; }

  template <class T>
  void Add(const QString& member, const QString& inSignature, std::function<QVariantList(AutomationCall&, T&)> h) {
    m_members[member] = Member{inSignature, [h = std::move(h)](AutomationCall& c, const std::shared_ptr<void>& self) {
                                 return h(c, *static_cast<T*>(self.get()));
                               }};
  }
  const Member* Find(const QString& member) const {
    auto it = m_members.find(member);
    return it == m_members.end() ? nullptr : &it->second;
  }

 private:
  std::string m_cls;
  std::map<QString, Member> m_members;
};

class AutomationServer : public QDBusVirtualObject {
 public:
  using FactoryMethod = std::function<QVariant(AutomationCall&)>;

  explicit AutomationServer(QObject* parent = nullptr);
  ~AutomationServer() override;

  // Serves the objects' tree on connection and asks for the bus name without queueing: another
  // instance that owns it keeps it. False when the tree cannot be served there.
  bool Attach(const QDBusConnection& connection);
  // Whether this instance owns the bus name.
  bool OwnsBusName() const { return m_ownsName; }
  // Gives up the bus name, so that the next activation starts another instance.
  void ReleaseBusName();
  const QDBusConnection& Connection() const { return m_connection; }

  void AddClass(ClassBinding binding);
  // A factory method: no inputs, an object path out.
  void AddFactoryMethod(const QString& name, FactoryMethod method);
  ObjectRegistry& Registry() { return m_registry; }

  // An event of the object at path, as a signal of its class's interface.
  void EmitEvent(const std::string& path, const std::string& cls, const QString& name, const QVariantList& args);

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;
  QString introspect(const QString& path) const override;

 private:
  QDBusMessage Dispatch(const QDBusMessage& message);
  // Drops the holds of a client when it leaves the bus; watches it from its first hold on.
  void Watch(const std::string& client);

  ObjectRegistry m_registry;
  std::map<std::string, ClassBinding> m_classes;
  std::map<QString, FactoryMethod> m_factory;
  QDBusConnection m_connection{QString()};
  QDBusServiceWatcher* m_watcher = nullptr;
  std::map<std::string, bool> m_watched;
  bool m_attached = false;
  bool m_ownsName = false;
};

// The published contract: the introspection XML of the factory and of all classes.
const char* AutomationContractXml();
