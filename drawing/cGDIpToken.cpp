#include "drawing/cGDIpToken.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QStringList>

namespace {

constexpr const char* kNoGraphics = "Your computer does not support GDI Plus.";

QString Env(const char* name) { return QString::fromLocal8Bit(qgetenv(name)); }

bool PluginInstalled(const QString& platform) {
  QStringList folders;
  for (const QString& p : Env("QT_QPA_PLATFORM_PLUGIN_PATH").split(':', Qt::SkipEmptyParts)) folders << p;
  for (const QString& p : Env("QT_PLUGIN_PATH").split(':', Qt::SkipEmptyParts)) folders << p + "/platforms";
  folders << QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/platforms";
  for (const QString& f : folders)
    if (QFileInfo::exists(f + "/libq" + platform + ".so")) return true;
  return false;
}

bool Usable(const QString& platform) {
  if (!PluginInstalled(platform)) return false;
  if (platform == "xcb") return !Env("DISPLAY").isEmpty();
  if (platform.startsWith("wayland")) return !Env("WAYLAND_DISPLAY").isEmpty();
  return true;
}

QtMessageHandler g_previous = nullptr;

void FatalAsNoGraphics(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtFatalMsg && message.contains("platform plugin")) {
    std::fprintf(stderr, "%s\n%s\n", kNoGraphics, message.toLocal8Bit().constData());
    std::_Exit(1);
  }
  if (g_previous) g_previous(type, context, message);
  else std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
  if (type == QtFatalMsg) std::abort();
}

}  // namespace

cGDIpToken::cGDIpToken() {
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) m_token = 1;
}

bool cGDIpToken::PlatformAvailable(int argc, const char* const* argv) {
  QString chosen;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::string(argv[i]) == "-platform") chosen = QString::fromLocal8Bit(argv[i + 1]);
  if (chosen.isEmpty()) chosen = Env("QT_QPA_PLATFORM");
  if (chosen.isEmpty()) {
    const QString session = Env("XDG_SESSION_TYPE");
    chosen = session == "wayland" ? "wayland;xcb" : "xcb;wayland";
  }
  // A list of alternatives, each with options after a colon.
  for (const QString& entry : chosen.split(';', Qt::SkipEmptyParts))
    if (Usable(entry.section(':', 0, 0).trimmed())) return true;
  return false;
}

void cGDIpToken::ReportPlatformFailure() { g_previous = qInstallMessageHandler(FatalAsNoGraphics); }
