#pragma once

#include "widgets/ui/WidgetGrabs.h"

// The measure setup dialog with two and three ports, outside and in debug mode, and its picture
// sheet, each handed to save.
void GrabMeasurement(const GrabSaver& save);
