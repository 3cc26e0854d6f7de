#include "shell/ui/ShellGrabs.h"
void GrabShell(const GrabSaver&) {}
