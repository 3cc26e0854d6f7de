#pragma once

#include "widgets/ui/WidgetGrabs.h"

// The shell's windows: the options dialog on each of its tabs, the about box and the splash.
void GrabShell(const GrabSaver& save);
