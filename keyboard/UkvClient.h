#pragma once

#include <memory>

#include "foundation/AppServices.h"

// Torvan's side of the keyboard server clsUkv of the keyboard program, reached on the session
// bus: service "org.torvan.Kibrun", object "/Ukv", interface "org.torvan.Kibrun.Ukv" with the
// methods ScreenState() -> int and SetScreenState(int). Creating it starts the service when the
// bus can activate it.
namespace UkvBus {
constexpr const char* Service = "org.torvan.Kibrun";
constexpr const char* Path = "/Ukv";
constexpr const char* Interface = "org.torvan.Kibrun.Ukv";
}  // namespace UkvBus

// The keyboard server, or none when there is no session bus or the service can be neither found
// nor started.
std::shared_ptr<IKeyboardServer> CreateUkv();
