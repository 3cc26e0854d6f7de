/*
 * Relabels the volume mounted at a given folder by asking UDisks2 on the system bus to do it.
 * SetLabel resolves the folder to its canonical path and lists the block devices by introspecting
 * UDisks2's block device object. It reads each device's Filesystem.MountPoints property and calls
 * Filesystem.SetLabel on the first device with a mount point that matches. Every failure is thrown
 * as an Error with number 1 and the source "UDisks2.SetLabel".
 */
#include "caltools/ui/UDisksLabeller.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDir>
#include <QFileInfo>
#include <QVariantMap>
#include <QXmlStreamReader>

#include "platform/Error.h"

namespace {

constexpr const char* kService = "org.freedesktop.UDisks2";
constexpr const char* kBlocks = "/org/freedesktop/UDisks2/block_devices";
constexpr const char* kFilesystem = "org.freedesktop.UDisks2.Filesystem";
constexpr const char* kSource = "UDisks2.SetLabel";

// Never returns, so no code after a failed check runs.
[[noreturn]] void Fail(const std::string& text) { throw Error::Object(1, kSource, text); }

// The block devices UDisks2 knows: the child nodes of its block device folder.
QStringList BlockDevices(QDBusConnection& bus) {
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kBlocks, "org.freedesktop.DBus.Introspectable",
                                                     "Introspect");
  QDBusReply<QString> xml = bus.call(call);
  if (!xml.isValid()) Fail("UDisks2 does not answer: " + xml.error().message().toStdString());
  QStringList nodes;
  QXmlStreamReader reader(xml.value());
  // Counts the open elements: the introspected root node sits at depth 1, so its direct child
  // nodes sit at depth 2. Interface elements at that depth are skipped by the name test, and
  // deeper nodes are never taken.
  int depth = 0;
  while (!reader.atEnd()) {
    const QXmlStreamReader::TokenType t = reader.readNext();
    if (t == QXmlStreamReader::StartElement) {
      ++depth;
      // The children of the top node are the devices.
      if (depth == 2 && reader.name() == QLatin1String("node"))
        nodes << QString(kBlocks) + "/" + reader.attributes().value("name").toString();
    } else if (t == QXmlStreamReader::EndElement) {
      --depth;
    }
  }
  return nodes;
}

// The mount points of a block device's file system (none when it has no file system).
QStringList MountPoints(QDBusConnection& bus, const QString& path) {
  QDBusMessage call = QDBusMessage::createMethodCall(kService, path, "org.freedesktop.DBus.Properties", "Get");
  call << QString(kFilesystem) << QString("MountPoints");
  QDBusMessage reply = bus.call(call);
  QStringList points;
  // A device without a Filesystem interface gets an error reply. It yields an empty list, so the
  // search skips it rather than failing.
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return points;
  // The Get reply wraps the property in a variant; its value is an array of byte arrays, read one
  // element at a time below.
  const QDBusArgument arg = reply.arguments().at(0).value<QDBusVariant>().variant().value<QDBusArgument>();
  arg.beginArray();
  while (!arg.atEnd()) {
    QByteArray bytes;
    arg >> bytes;
    // Each point is a NUL-terminated byte string.
    if (bytes.endsWith('\0')) bytes.chop(1);
    points << QString::fromLocal8Bit(bytes);
  }
  arg.endArray();
  return points;
}

}  // namespace

void UDisksLabeller::SetLabel(const std::string& MountPoint, const std::string& Label) {
  QDBusConnection bus = QDBusConnection::systemBus();
  if (!bus.isConnected()) Fail("No connection to the system bus");
  // canonicalFilePath resolves symbolic links and returns an empty string for a path that does not
  // exist, which the next line turns into an error.
  const QString target = QDir::cleanPath(QFileInfo(QString::fromStdString(MountPoint)).canonicalFilePath());
  if (target.isEmpty()) Fail("Folder '" + MountPoint + "' not found");
  for (const QString& device : BlockDevices(bus)) {
    for (const QString& point : MountPoints(bus, device)) {
      // Both sides go through cleanPath, so a trailing slash on one of them, as in "/media/x/"
      // against "/media/x", still matches.
      if (QDir::cleanPath(point) != target) continue;
      QDBusMessage call = QDBusMessage::createMethodCall(kService, device, kFilesystem, "SetLabel");
      call << QString::fromStdString(Label) << QVariantMap();
      // Blocks for up to 60000 ms waiting for the relabel to finish, instead of the bus's default
      // timeout.
      QDBusMessage reply = bus.call(call, QDBus::Block, 60000);
      if (reply.type() == QDBusMessage::ErrorMessage) Fail(reply.errorMessage().toStdString());
      // Only the first device mounted at the folder is relabelled; the search stops here.
      return;
    }
  }
  Fail("No drive is mounted at '" + MountPoint + "'");
}
