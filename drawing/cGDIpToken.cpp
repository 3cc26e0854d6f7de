/*
 * Decides whether a Qt GUI platform can start, turns a platform plugin failure into the drawing
 * system's own message, and keeps the start-up token with its registry of users. The token counts
 * as started only when a GUI application exists at construction. Users are keyed by their address
 * and add and remove themselves. When a started token is destroyed, each user still registered is
 * told to Clear, newest first. PlatformAvailable and ReportPlatformFailure are static and are
 * meant to run before the application is created.
 */
#include "drawing/cGDIpToken.h"

#include "foundation/modMain.h"
#include "platform/Error.h"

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

// Looks for libq<platform>.so in each folder of QT_QPA_PLATFORM_PLUGIN_PATH, then in the platforms
// subfolder of each QT_PLUGIN_PATH entry, and last in Qt's own plugin folder; empty entries in the
// colon-separated lists are skipped.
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
  // An installed xcb plugin still needs DISPLAY, and any wayland variant needs WAYLAND_DISPLAY;
  // other platforms need only the plugin.
  if (platform == "xcb") return !Env("DISPLAY").isEmpty();
  if (platform.startsWith("wayland")) return !Env("WAYLAND_DISPLAY").isEmpty();
  return true;
}

QtMessageHandler g_previous = nullptr;

// A fatal message about the platform plugin prints the drawing system's message and Qt's, then
// ends with status 1 through _Exit, which skips exit handlers. Every other message goes to the
// handler installed before, or to stderr, and other fatal messages still abort.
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

namespace {
std::string Identity(const IGdipTokenUser* user) {
  // The object's address as a decimal string, so one object always gets the same key and two live
  // objects never share one.
  return std::to_string(reinterpret_cast<uintptr_t>(static_cast<const void*>(user)));
}
}  // namespace

cGDIpToken::cGDIpToken() {
  // qobject_cast yields null both when no application exists and when it is only a
  // QCoreApplication, and the token then stays 0.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) m_token = 1;
}

cGDIpToken::~cGDIpToken() {
  // An unstarted token returns here without telling its users to Clear.
  if (m_token == 0) return;
  // Users may unregister themselves inside Clear; walk a copy, newest first.
  const auto users = m_users;
  for (auto it = users.rbegin(); it != users.rend(); ++it) {
    try {
      // An exception from one user's Clear is swallowed so the remaining users are still cleared.
      it->second->Clear();
    } catch (...) {
    }
  }
  m_users.clear();
  m_registry = false;
  m_token = 0;
}

void cGDIpToken::AddUser(IGdipTokenUser* user) {
  if (!user) return;
  const std::string key = Identity(user);
  for (const auto& [k, u] : m_users)
    if (k == key) throw Error::Runtime(RtErr::KeyAlreadyAssociated, "cGDIpToken.AddUser");
  // Marks that a registration has happened; until then RemoveUser returns silently.
  m_registry = true;
  m_users.emplace_back(key, user);
}

void cGDIpToken::RemoveUser(IGdipTokenUser* user) {
  if (!m_registry || !user) return;
  const std::string key = Identity(user);
  for (auto it = m_users.begin(); it != m_users.end(); ++it) {
    if (it->first == key) {
      m_users.erase(it);
      return;
    }
  }
  throw Error::Runtime(RtErr::InvalidCall, "cGDIpToken.RemoveUser");
}

std::shared_ptr<cGDIpToken> ProgramGdipToken() {
  if (!GdipToken) GdipToken = std::make_shared<cGDIpToken>();
  return std::dynamic_pointer_cast<cGDIpToken>(GdipToken);
}

bool cGDIpToken::PlatformAvailable(int argc, const char* const* argv) {
  QString chosen;
  // The last -platform pair on the command line wins; the i + 1 < argc bound ignores a trailing
  // -platform with no value.
  for (int i = 1; i + 1 < argc; ++i)
    if (std::string(argv[i]) == "-platform") chosen = QString::fromLocal8Bit(argv[i + 1]);
  if (chosen.isEmpty()) chosen = Env("QT_QPA_PLATFORM");
  if (chosen.isEmpty()) {
    const QString session = Env("XDG_SESSION_TYPE");
    // Without an explicit choice the session type orders the defaults: a wayland session tries
    // wayland, then xcb; any other session tries xcb, then wayland.
    chosen = session == "wayland" ? "wayland;xcb" : "xcb;wayland";
  }
  // A list of alternatives, each with options after a colon.
  for (const QString& entry : chosen.split(';', Qt::SkipEmptyParts))
    if (Usable(entry.section(':', 0, 0).trimmed())) return true;
  return false;
}

// The previous handler is kept so FatalAsNoGraphics can pass on every message it does not handle
// itself.
void cGDIpToken::ReportPlatformFailure() { g_previous = qInstallMessageHandler(FatalAsNoGraphics); }
