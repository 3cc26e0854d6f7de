/*
 * Reads the user-mode flag from the nearest widget that carries it, starting at the control and
 * walking up its parents; if no widget carries it, the result is true.
 */
#include "widgets/ui/AmbientUserMode.h"

#include <QVariant>
#include <QWidget>

namespace {
constexpr const char* kProperty = "AmbientUserMode";
}  // namespace

bool AmbientUserMode(const QWidget* control) {
  for (const QWidget* w = control; w; w = w->parentWidget()) {
    const QVariant v = w->property(kProperty);
    if (v.isValid()) return v.toBool();
  }
  return true;
}

void SetAmbientUserMode(QWidget* host, bool userMode) {
  if (host) host->setProperty(kProperty, userMode);
}
