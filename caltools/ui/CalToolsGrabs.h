#pragma once

#include "widgets/ui/WidgetGrabs.h"

// The calibration tools' windows in their typical states, each handed to save.
void GrabCalTools(const GrabSaver& save);
