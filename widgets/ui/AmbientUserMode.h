#pragma once

class QWidget;

// The host's ambient user mode: True at run time, False while a host shows its controls as a
// design preview. Controls read it when they are loaded: only at run time do they take mouse
// input through their window hook. A host marks itself, and so every control inside it, with
// SetAmbientUserMode; unmarked hosts are at run time.
bool AmbientUserMode(const QWidget* control);
void SetAmbientUserMode(QWidget* host, bool userMode);
