#pragma once

#include "widgets/ui/WidgetGrabs.h"

// The graph's windows in their typical states, each handed to save.
void GrabGraph(const GrabSaver& save);
