#pragma once

#include "widgets/ui/WidgetGrabs.h"

// The sweep parameter editor in its three views, the add-parameter dialog and the sweep manager
// on a three-level sweep, each handed to save.
void GrabPanels(const GrabSaver& save);
