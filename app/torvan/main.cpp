#include <malloc.h>

#include <memory>

#include <QApplication>
#include <QCoreApplication>

#include "app/torvan/TorvanServices.h"
#include "drawing/cGDIpToken.h"
#include "foundation/AppHooks.h"
#include "foundation/modMain.h"
#include "foundation/ui/QtAppHooks.h"
#include "platform/qt/QtEventLoop.h"

int main(int argc, char** argv) {
  // Traces are arrays of some 80 kB that are made and dropped by the thousand per sweep; keep
  // freed memory in the process instead of handing it back to the system and faulting it in again.
  mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
  // Without a screen the program starts without its GUI and says why.
  cGDIpToken::ReportPlatformFailure();
  std::unique_ptr<QCoreApplication> app;
  if (cGDIpToken::PlatformAvailable(argc, argv)) app = std::make_unique<QApplication>(argc, argv);
  else app = std::make_unique<QCoreApplication>(argc, argv);
  QCoreApplication::setApplicationName(kAppTitle);
  QCoreApplication::setApplicationVersion(TORVAN_VERSION);

  QtEventLoop loop;
  SetEventLoop(&loop);
  QtAppHooks hooks;
  SetAppHooks(&hooks);
  int rc = 1;
  {
    TorvanServices services(&hooks);
    SetAppServices(&services);
    SetCommandLine(argc, argv);  // Qt's own options are gone from argv by now
    CloseOnTerminationSignals(services);
    rc = RunTorvan(services);
    StopClosingOnTerminationSignals();
    SetAppServices(nullptr);
  }
  SetAppHooks(nullptr);
  SetEventLoop(nullptr);
  return rc;
}
