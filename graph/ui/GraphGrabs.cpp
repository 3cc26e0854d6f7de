#include "graph/ui/GraphGrabs.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include "foundation/clsOptions.h"
#include "foundation/modMain.h"
#include "graph/ui/frmGraphDescriptor.h"

namespace {

// Opens the dialog for a descriptor of view `view` with that mask and debug mode, saves it as
// it first shows, and cancels it.
void GrabGraphType(const GrabSaver& save, const QString& name, int32_t view, int32_t mask, bool debugMode) {
  const auto previous = AppOptions;
  AppOptions = std::make_shared<clsOptions>();
  AppOptions->DebugMode = debugMode;
  clsGraphDescriptor gd;
  gd.SetDefaults(0, view);
  frmGraphDescriptor form;
  QTimer::singleShot(0, &form, [&form, &save, name] {
    save(&form, name);
    form.cmdCancel->click();
  });
  form.GetGraphDescriptor(gd, mask);
  form.Unload();
  AppOptions = previous;
}

}  // namespace

void GrabGraph(const GrabSaver& save) {
  GrabGraphType(save, "frmGraphDescriptor-Reflection", 11, 1, false);
  GrabGraphType(save, "frmGraphDescriptor-Debug", 13, 0, true);
}
