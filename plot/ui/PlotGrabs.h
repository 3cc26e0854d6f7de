#pragma once

#include "widgets/ui/WidgetGrabs.h"

// The chart control in its typical states, each handed to save.
void GrabPlot(const GrabSaver& save);
