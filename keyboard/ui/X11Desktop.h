#pragma once

#include <memory>
#include <string>

#include "keyboard/Desktop.h"

namespace Kibrun {

// The X11 desktop through its own display connection: the pointer, the active window
// (_NET_ACTIVE_WINDOW, else the input focus), window trees from XQueryTree, keystrokes and
// buttons by XTest. X11 has no disabled windows. None when the display cannot be opened or has no
// XTest; display empty means $DISPLAY.
std::unique_ptr<IDesktop> CreateX11Desktop(const std::string& display = {});

// The X11 desktop where there is one, else a desktop that reaches no other window.
std::unique_ptr<IDesktop> CreateDesktop();

}  // namespace Kibrun
