/*
 * Captures pictures of the alpha keyboard and the helper pad, passing each window to save in the
 * state its picture name describes. IniFile points at a file in a temporary directory for the run,
 * so the placement saving done by Unload writes there. It is set back before returning, and the
 * temporary directory lives until the function ends.
 */
#include "keyboard/ui/KeyboardGrabs.h"

#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>

#include "keyboard/modKibrun.h"
#include "keyboard/ui/frmAlphaKeyboard.h"
#include "keyboard/ui/frmHelper.h"

namespace Kibrun {

void GrabKeyboard(const GrabSaver& save) {
  // The windows keep their places in a settings file of this run only.
  QTemporaryDir settings;
  const std::string previous = IniFile;
  IniFile = settings.filePath("Kibrun.ini").toStdString();
  NoDesktop desktop;
  {
    frmAlphaKeyboard keyboard(desktop);
    keyboard.ShowNoActivate();
    QApplication::processEvents();
    save(&keyboard, "Kibrun-frmAlphaKeyboard");
    keyboard.Unload();
  }
  {
    frmAlphaKeyboard keyboard(desktop);
    // The entry has no callbacks, so ending it below answers nobody.
    keyboard.GetString("Name of the marker", "Marker 1", nullptr, nullptr);
    keyboard.chkLShift->click();
    keyboard.chkCapsLock->click();
    QApplication::processEvents();
    save(&keyboard, "Kibrun-frmAlphaKeyboard-Entry");
    keyboard.cmdCancel->click();
    // Cancel ends the entry but leaves the window loaded, so Unload is still needed to close it.
    keyboard.Unload();
  }
  {
    frmHelper pad(desktop);
    pad.ShowNoActivate();
    QApplication::processEvents();
    save(&pad, "Kibrun-frmHelper");
    pad.chkMore->click();
    QApplication::processEvents();
    save(&pad, "Kibrun-frmHelper-More");
    pad.Unload();
  }
  IniFile = previous;
}

}  // namespace Kibrun
