#pragma once

#include "widgets/ui/WidgetGrabs.h"

// The matching-network panel with its tuners ("-LC") and without ("CC-"), handed to save.
void GrabMatch(const GrabSaver& save);
