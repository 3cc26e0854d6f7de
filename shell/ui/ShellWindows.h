#pragma once

class QWidget;
class frmFirmware;

// The program's single windows as the shell's dialogs reach them.

// The main window as the owner of the windows it opens; none while the program has none.
QWidget* MainWindowWidget();

// The program's one firmware and file manager: made on first use, owned by the main window,
// loaded on the program's link stack and shown without blocking.
frmFirmware* ShowFirmwareWindow();
// The instance while it exists (none before the first ShowFirmwareWindow).
frmFirmware* FirmwareWindow();
// Unloads and deletes it (the program's end and tests).
void ReleaseFirmwareWindow();
