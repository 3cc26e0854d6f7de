/*
 * Carries the automation interface over D-Bus: one virtual object serves every path under the
 * registry's root, and Dispatch routes each call to a factory method, a Release or a bound member
 * of the object's class. Arguments are read on demand through AutomationCall, returned objects
 * become holds in the ObjectRegistry, and any escaping error goes back as the one automation error
 * written by ErrorText. After each call the caller is watched, so that its holds go when it leaves
 * the bus.
 */
#include "automation/server/AutomationServer.h"

#include <cmath>
#include <new>

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QStringList>

namespace {

constexpr char kSourcePrefix[] = "axro";

// The cast shows negative numbers as their 32-bit pattern, e.g. -2147221504 becomes "80040000"
// while 5 stays "5".
QString HexText(int32_t n) { return QString::number(static_cast<uint32_t>(n), 16).toUpper(); }

// The <interface> element of one interface in the contract; empty when it has none.
QString InterfaceXml(const QString& iface) {
  // The contract text is converted once; the element runs from its opening tag to the first
  // closing tag after it, both included, with a newline added.
  static const QString xml = QString::fromUtf8(AutomationContractXml());
  const QString open = "<interface name=\"" + iface + "\">";
  const qsizetype from = xml.indexOf(open);
  if (from < 0) return {};
  const QString close = "</interface>";
  const qsizetype to = xml.indexOf(close, from);
  return xml.mid(from, to + close.size() - from) + "\n";
}

}  // namespace

QString InterfaceOf(const std::string& cls) { return QString("org.torvan.Torvan.") + QString::fromStdString(cls); }

QString ErrorText(const Error& e) {
  return HexText(e.Number) + '\t' + QString::fromStdString(e.Source) + '\t' + QString::fromStdString(e.Description);
}

Error ErrorFromText(const QString& text) {
  const QStringList parts = text.split('\t');
  bool ok = false;
  // Fewer than three fields, or a first field that is not hexadecimal, leaves ok false.
  const uint32_t n = parts.size() >= 3 ? parts[0].toUInt(&ok, 16) : 0;
  if (!ok) return Error(RtErr::InvalidCall, "", text.toStdString());
  // Fields after the second are joined again, so 5, TAB, Src, TAB, A, TAB, B gives number 5,
  // source Src and description A TAB B.
  return Error(static_cast<int32_t>(n), parts[1].toStdString(), parts.mid(2).join('\t').toStdString());
}

// Writes the pair as a structure of two doubles, i then q; the reader below must take them in the
// same order.
QDBusArgument& operator<<(QDBusArgument& a, const IQPair& p) {
  a.beginStructure();
  a << p.i << p.q;
  a.endStructure();
  return a;
}

const QDBusArgument& operator>>(const QDBusArgument& a, IQPair& p) {
  a.beginStructure();
  a >> p.i >> p.q;
  a.endStructure();
  return a;
}

void RegisterAutomationTypes() {
  static const bool done = [] {
    qDBusRegisterMetaType<IQPair>();
    qDBusRegisterMetaType<QList<IQPair>>();
    qDBusRegisterMetaType<QList<double>>();
    qDBusRegisterMetaType<QList<QDBusObjectPath>>();
    return true;
  }();
  (void)done;
}

// ---- AutomationCall ----

AutomationCall::AutomationCall(ObjectRegistry& registry, const QDBusMessage& message, std::string source)
    : m_registry(registry), m_args(message.arguments()), m_client(message.service().toStdString()),
      m_source(std::move(source)) {}

const QVariant& AutomationCall::Arg(int k) const {
  // The signature was checked before the call; a binding asking beyond it is the program's fault.
  if (k < 0 || k >= m_args.size()) throw Error::Runtime(RtErr::InvalidCall, m_source);
  return m_args[k];
}

double AutomationCall::Double(int k) const { return Arg(k).toDouble(); }
int32_t AutomationCall::Long(int k) const { return Arg(k).toInt(); }
bool AutomationCall::Bool(int k) const { return Arg(k).toBool(); }
std::string AutomationCall::Text(int k) const { return Arg(k).toString().toStdString(); }

std::vector<double> AutomationCall::Doubles(int k) const {
  const QVariant& v = Arg(k);
  std::vector<double> out;
  // A value fresh from the bus may still be an undemarshalled QDBusArgument, so the array is read
  // element by element; a value already held as a list of doubles is cast instead.
  if (v.canConvert<QDBusArgument>()) {
    const QDBusArgument a = v.value<QDBusArgument>();
    a.beginArray();
    while (!a.atEnd()) {
      double d = 0;
      a >> d;
      out.push_back(d);
    }
    a.endArray();
    return out;
  }
  const QList<double> l = qdbus_cast<QList<double>>(v);
  return std::vector<double>(l.begin(), l.end());
}

std::vector<IQPair> AutomationCall::Pairs(int k) const {
  const QList<IQPair> l = qdbus_cast<QList<IQPair>>(Arg(k));
  return std::vector<IQPair>(l.begin(), l.end());
}

std::string AutomationCall::PathArg(int k) const { return qvariant_cast<QDBusObjectPath>(Arg(k)).path().toStdString(); }

// The argument is a D-Bus variant, and its inner type chooses between key and position.
IndexKey AutomationCall::Key(int k) const {
  const QVariant v = qvariant_cast<QDBusVariant>(Arg(k)).variant();
  IndexKey key;
  switch (v.typeId()) {
    case QMetaType::QString:
      key.isKey = true;
      key.key = v.toString().toStdString();
      return key;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::Double: {
      // Rounds in the current rounding mode, to nearest even by default, so 2.5 gives 2 and 3.5
      // gives 4; 3e9 fails the range test, and so does NaN, both raising Overflow.
      const double d = std::nearbyint(v.toDouble());
      if (!(d >= -2147483648.0 && d <= 2147483647.0)) throw Error::Runtime(RtErr::Overflow, m_source);
      key.index = static_cast<int32_t>(d);
      return key;
    }
    default:
      throw Error::Runtime(RtErr::TypeMismatch, m_source);
  }
}

QVariant AutomationCall::FromDoubles(const std::vector<double>& v) {
  return QVariant::fromValue(QList<double>(v.begin(), v.end()));
}

QVariant AutomationCall::FromPairs(const std::vector<IQPair>& v) {
  return QVariant::fromValue(QList<IQPair>(v.begin(), v.end()));
}

// ---- AutomationServer ----

AutomationServer::AutomationServer(QObject* parent) : QDBusVirtualObject(parent) { RegisterAutomationTypes(); }

// The bus name is given up only when Attach won it; then the whole tree below the root is
// unregistered.
AutomationServer::~AutomationServer() {
  if (m_attached) {
    if (m_ownsName) m_connection.interface()->unregisterService(kAutomationBusName);
    m_connection.unregisterObject(QString::fromUtf8(ObjectRegistry::kRootPath.data(), ObjectRegistry::kRootPath.size()),
                                  QDBusConnection::UnregisterTree);
  }
}

bool AutomationServer::Attach(const QDBusConnection& connection) {
  m_connection = connection;
  const QString root = QString::fromUtf8(ObjectRegistry::kRootPath.data(), ObjectRegistry::kRootPath.size());
  // SubPath makes every path below the root, including paths not issued yet, reach handleMessage.
  if (!m_connection.isConnected() || !m_connection.registerVirtualObject(root, this, QDBusConnection::SubPath))
    return false;
  m_attached = true;
  m_watcher = new QDBusServiceWatcher(QString(), m_connection, QDBusServiceWatcher::WatchForUnregistration, this);
  QObject::connect(m_watcher, &QDBusServiceWatcher::serviceUnregistered, this, [this](const QString& name) {
    m_watcher->removeWatchedService(name);
    m_watched.erase(name.toStdString());
    m_registry.DropClient(name.toStdString());
  });
  const auto reply = m_connection.interface()->registerService(kAutomationBusName, QDBusConnectionInterface::DontQueueService,
                                                               QDBusConnectionInterface::DontAllowReplacement);
  // Losing the name to another instance is not a failure: the tree is still served under this
  // connection's unique name and true is returned.
  m_ownsName = reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered;
  return true;
}

void AutomationServer::ReleaseBusName() {
  if (!m_ownsName) return;
  m_connection.interface()->unregisterService(kAutomationBusName);
  m_ownsName = false;
}

void AutomationServer::AddClass(ClassBinding binding) {
  // The class name is copied before the binding is moved; a second binding for the same class
  // replaces the first.
  std::string cls = binding.Class();
  m_classes.insert_or_assign(std::move(cls), std::move(binding));
}

void AutomationServer::AddFactoryMethod(const QString& name, FactoryMethod method) { m_factory[name] = std::move(method); }

void AutomationServer::EmitEvent(const std::string& path, const std::string& cls, const QString& name,
                                 const QVariantList& args) {
  QDBusMessage signal = QDBusMessage::createSignal(QString::fromStdString(path), InterfaceOf(cls), name);
  signal.setArguments(args);
  m_connection.send(signal);
}

void AutomationServer::Watch(const std::string& client) {
  // Nothing is watched for a call without a sender, a client already watched, or a client holding
  // no object, e.g. after a call that only failed.
  if (client.empty() || m_watched.count(client) || !m_registry.Holds(client)) return;
  m_watched[client] = true;
  m_watcher->addWatchedService(QString::fromStdString(client));
  // A client that left before the watch began would never be reported.
  const auto there = m_connection.interface()->isServiceRegistered(QString::fromStdString(client));
  // An invalid reply leaves the watch in place; only a definite answer that the client is gone
  // drops its holds at once.
  if (there.isValid() && !there.value()) {
    m_watcher->removeWatchedService(QString::fromStdString(client));
    m_watched.erase(client);
    m_registry.DropClient(client);
  }
}

bool AutomationServer::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
  if (message.type() != QDBusMessage::MethodCallMessage) return false;
  QDBusMessage reply = Dispatch(message);
  // For a call sent without wanting a reply, a success is dropped but an error reply is still
  // sent.
  if (!message.isReplyRequired() && reply.type() != QDBusMessage::ErrorMessage) {
    // Nobody waits for it; the holds it gave are the caller's all the same.
  } else {
    connection.send(reply);
  }
  // Watching follows the dispatch, so a client whose first hold came from this very call is
  // already in the registry when Watch checks.
  Watch(message.service().toStdString());
  return true;
}

QDBusMessage AutomationServer::Dispatch(const QDBusMessage& message) {
  const QString member = message.member();
  const std::string path = message.path().toStdString();
  const QString iface = message.interface();
  // The source names the error's origin: "axro" until the route is known, then Factory.member,
  // axroObject.member while the path is resolved, and class.member after that.
  std::string source = kSourcePrefix;
  // Introspection is answered for any path, outside the try and ahead of all other routing.
  if (iface == "org.freedesktop.DBus.Introspectable" && member == "Introspect") {
    const QString body = introspect(message.path());
    return message.createReply(QString("<!DOCTYPE node PUBLIC \"-//freedesktop//DTD D-BUS Object Introspection 1.0//EN\"\n"
                                       " \"http://www.freedesktop.org/standards/dbus/1.0/introspect.dtd\">\n<node>\n") +
                               body + "</node>\n");
  }
  try {
    if (path == ObjectRegistry::kRootPath) {
      source = "Factory." + member.toStdString();
      if (!iface.isEmpty() && iface != kFactoryInterface)
        return message.createErrorReply(QDBusError::UnknownInterface, "No interface " + iface + " here");
      auto it = m_factory.find(member);
      if (it == m_factory.end())
        return message.createErrorReply(QDBusError::UnknownMethod, "No method " + member + " in " + kFactoryInterface);
      if (!message.signature().isEmpty()) throw Error::Runtime(RtErr::TypeMismatch, source);
      AutomationCall call(m_registry, message, source);
      return message.createReply(it->second(call));
    }
    source = "axroObject." + member.toStdString();
    // Resolve raises Object not set for "/" or a path that was issued and has since gone, and the
    // not-own-object error for a path never issued.
    auto [cls, self] = m_registry.Resolve(path, source);
    source = cls + "." + member.toStdString();
    if (!iface.isEmpty() && iface != InterfaceOf(cls))
      return message.createErrorReply(QDBusError::UnknownInterface, "No interface " + iface + " on " + message.path());
    if (member == "Release") {
      if (!message.signature().isEmpty()) throw Error::Runtime(RtErr::TypeMismatch, source);
      self.reset();  // the registry may drop the object now
      m_registry.Release(path, message.service().toStdString(), source);
      return message.createReply();
    }
    auto bc = m_classes.find(cls);
    const ClassBinding::Member* m = bc == m_classes.end() ? nullptr : bc->second.Find(member);
    // An unknown member answers with the standard bus error, not the automation error.
    if (!m) return message.createErrorReply(QDBusError::UnknownMethod, "No method " + member + " in " + InterfaceOf(cls));
    // The signature must match exactly, e.g. a member bound with "d" called with "i" raises Type
    // mismatch.
    if (message.signature() != m->inSignature) throw Error::Runtime(RtErr::TypeMismatch, source);
    AutomationCall call(m_registry, message, source);
    return message.createReply(m->handler(call, self));
  } catch (const Error& e) {
    return message.createErrorReply(kAutomationErrorName, ErrorText(e));
  } catch (const std::bad_alloc&) {
    return message.createErrorReply(kAutomationErrorName, ErrorText(Error::Runtime(RtErr::OutOfMemory, source)));
  } catch (const std::exception& e) {
    return message.createErrorReply(kAutomationErrorName, ErrorText(Error(RtErr::InvalidCall, source, e.what())));
  }
}

QString AutomationServer::introspect(const QString& path) const {
  // The root gives the factory interface, the bus root one child node org, a live object its
  // class's interface, and any other path an empty body.
  if (path.toStdString() == ObjectRegistry::kRootPath) return InterfaceXml(kFactoryInterface);
  if (path == "/") return "<node name=\"org\"/>\n";
  const std::string cls = m_registry.ClassOf(path.toStdString());
  return cls.empty() ? QString() : InterfaceXml(InterfaceOf(cls));
}
