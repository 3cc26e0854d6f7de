#pragma once

#include "widgets/ui/WidgetGrabs.h"

namespace Kibrun {

// The keyboard program's windows: the alpha keyboard floating and in an entry with Shift and Caps
// Lock on, the helper pad compact and full.
void GrabKeyboard(const GrabSaver& save);

}  // namespace Kibrun
