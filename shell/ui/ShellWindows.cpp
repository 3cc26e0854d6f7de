/*
 * Keeps the one firmware window and finds the main window that owns it.
 */
#include "shell/ui/ShellWindows.h"

#include <QPointer>
#include <QWidget>

#include "control/modVNACom.h"
#include "control/ui/frmFirmware.h"
#include "foundation/AppServices.h"
#include "foundation/modMain.h"

namespace {
QPointer<frmFirmware> g_firmware;
}

QWidget* MainWindowWidget() {
  IAppServices* services = AppServices();
  return services ? dynamic_cast<QWidget*>(&services->MainForm()) : nullptr;
}

frmFirmware* ShowFirmwareWindow() {
  // The QPointer reads null once the window is deleted by anyone, so a later call builds a fresh
  // window.
  if (!g_firmware) g_firmware = new frmFirmware(MainWindowWidget());
  if (!g_firmware->Loaded()) g_firmware->Load(MainVNACommand, MainTransport, DebugModeOn());
  g_firmware->show();
  g_firmware->raise();
  return g_firmware;
}

frmFirmware* FirmwareWindow() { return g_firmware; }

void ReleaseFirmwareWindow() {
  if (!g_firmware) return;
  g_firmware->Unload();
  delete g_firmware.data();
}
