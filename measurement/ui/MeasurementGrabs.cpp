/*
 * Captures the measure setup dialog for four test-case and port-mask combinations, with and
 * without debug mode, and then the picture sheet shown in a label, handing each widget and a name
 * to save.
 */
#include "measurement/ui/MeasurementGrabs.h"

#include <memory>

#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>

#include "foundation/clsOptions.h"
#include "foundation/modMain.h"
#include "measurement/ui/MeasurePictures.h"
#include "measurement/ui/frmVNAMeasurement.h"

namespace {

// Fresh options with only DebugMode set stand in during the grab, and the previous ones are put
// back afterwards. The zero-delay timer fires inside the dialog's modal loop, saves it and presses
// Cancel, so GetSetup returns.
void GrabDialog(const GrabSaver& save, const QString& name, int16_t testCase, int32_t ports, bool debug) {
  const auto previous = AppOptions;
  AppOptions = std::make_shared<clsOptions>();
  AppOptions->DebugMode = debug;
  clsVNAMeasureSetup setup;
  setup.SetTestCase(testCase);
  frmVNAMeasurement form;
  QTimer::singleShot(0, &form, [&] {
    save(&form, name);
    form.cmdCancel->click();
  });
  form.GetSetup(setup, ports);
  AppOptions = previous;
}

}  // namespace

void GrabMeasurement(const GrabSaver& save) {
  GrabDialog(save, "frmVNAMeasurement-TwoPorts", 3, 3, false);
  GrabDialog(save, "frmVNAMeasurement-TwoPorts-Debug", 13, 3, true);
  GrabDialog(save, "frmVNAMeasurement-ThreePorts", 8, 7, false);
  GrabDialog(save, "frmVNAMeasurement-ThreePorts-Debug", 3, 7, true);
  QLabel sheet;
  sheet.setPixmap(QPixmap::fromImage(MeasurePictures::DrawSheet()));
  sheet.resize(sheet.sizeHint());
  sheet.show();
  save(&sheet, "pclPictures");
}
