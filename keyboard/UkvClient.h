#pragma once

#include <memory>
#include <string>

#include "foundation/AppServices.h"

class QDBusConnection;

// Torvan's side of the keyboard server clsUkv of the keyboard program, reached on the session
// bus: service "org.torvan.Kibrun", object "/Ukv", interface "org.torvan.Kibrun.Ukv" with the
// methods ScreenState() -> int and SetScreenState(int), and Release() when the client lets it go.
namespace UkvBus {
constexpr const char* Service = "org.torvan.Kibrun";
constexpr const char* Path = "/Ukv";
constexpr const char* Interface = "org.torvan.Kibrun.Ukv";
constexpr const char* ErrorName = "org.torvan.Kibrun.Error";
// How long a start of the program by hand may take to put its name on the bus.
constexpr int StartTimeoutMs = 5000;
}  // namespace UkvBus

// The keyboard server, or none when there is no session bus or the service can be neither found
// nor started. When the bus cannot start the service, "Kibrun -Embedding" is started from the
// running program's folder.
std::shared_ptr<IKeyboardServer> CreateUkv();
// The same on a given bus, starting the program from programFolder (ending in "/").
std::shared_ptr<IKeyboardServer> CreateUkv(const QDBusConnection& bus, const std::string& programFolder);
