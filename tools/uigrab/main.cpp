// Draws the program's common dialogs and controls into PNG files so that they can be looked at without a
// screen: uigrab <folder>. Each dialog is opened as its callers open it; once it shows it is
// grabbed and dismissed.
#include <cstdio>
#include <functional>
#include <string>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "caltools/ui/CalToolsGrabs.h"
#include "control/clsVNAControl.h"
#include "control/ui/frmFirmware.h"
#include "control/ui/uctVNAControl.h"
#include "link/clsFileProtocolAscii.h"
#include "foundation/AppHooks.h"
#include "foundation/MsgBoxButtons.h"
#include "foundation/modFileDialog.h"
#include "foundation/modMain.h"
#include "foundation/ui/QtAppHooks.h"
#include "foundation/ui/QtCommonDialog.h"
#include "foundation/ui/frmAlphaKeyboard.h"
#include "foundation/ui/frmMsgBox.h"
#include "foundation/ui/frmMyInputBox.h"
#include "foundation/ui/frmNumericKeyboard.h"
#include "foundation/ui/frmViewText.h"
#include "graph/ui/GraphGrabs.h"
#include "keyboard/ui/KeyboardGrabs.h"
#include "platform/Error.h"
#include "platform/EventLoop.h"
#include "plot/ui/PlotGrabs.h"
#include "shell/ui/ShellGrabs.h"
#include "widgets/ui/WidgetGrabs.h"
#include "measurement/ui/MeasurementGrabs.h"
#include "graph/ui/MatchGrabs.h"
#include "panels/ui/PanelGrabs.h"

namespace {

// Counts saves that failed; main exits with 1 when any failed.
int g_failures = 0;
QDir g_out;

// A successful save prints its path on stdout. A null window or a failed write is reported on
// stderr and counted.
void Save(QWidget* window, const QString& name) {
  const QString file = g_out.filePath(name + ".png");
  if (window && window->grab().save(file)) {
    std::printf("%s\n", qPrintable(file));
  } else {
    std::fprintf(stderr, "uigrab: could not write %s\n", qPrintable(file));
    ++g_failures;
  }
}

// Runs fn as soon as the event loop of the call that follows runs.
void WhenShown(std::function<void()> fn) { QTimer::singleShot(0, qApp, std::move(fn)); }

// Runs fn on the file dialog once it is open.
void WhenFileDialog(std::function<void(QFileDialog*)> fn) {
  // Checks every 10 ms until the active modal widget is a QFileDialog, because the dialog only
  // exists once ShowFileDialog has entered its own loop. The timer then stops, deletes itself, and
  // runs fn once.
  auto* timer = new QTimer(qApp);
  timer->setInterval(10);
  // timer and fn are captured by value because the lambda runs after this function has returned.
  QObject::connect(timer, &QTimer::timeout, [timer, fn] {
    if (auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
      timer->stop();
      timer->deleteLater();
      fn(d);
    }
  });
  timer->start();
}

void GrabMessageBoxes() {
  struct Box {
    const char* name;
    int32_t buttons;
    const char* prompt;
    const char* title;
  };
  const Box boxes[] = {
      {"frmMsgBox-Ok", MsgBox::OKOnly, "The sweep has finished.", ""},
      {"frmMsgBox-YesNoCancel-Question", MsgBox::YesNoCancel | MsgBox::Question,
       "Do you want to save this Session?", "Torvan"},
      {"frmMsgBox-AbortRetryIgnore-Critical", MsgBox::AbortRetryIgnore | MsgBox::Critical,
       "Error 800400C8 in clsFile.FOpen: \r\nFile already open", "File error"},
      {"frmMsgBox-OkCancel-Exclamation", MsgBox::OKCancel | MsgBox::Exclamation,
       "The calibration does not cover the frequency range of this sweep. The measured data outside the "
       "calibrated range are shown uncorrected. Do you want to run the sweep all the same, or cancel and "
       "calibrate again?",
       "Calibration"},
      {"frmMsgBox-RetryCancel-Information", MsgBox::RetryCancel | MsgBox::Information,
       "No instrument answered.", "Connect"},
      {"frmMsgBox-YesNo", MsgBox::YesNo, "Overwrite the file?", "Save"},
  };
  // The grab is queued before DoMsgBox, which blocks until a button is pressed. The queued call
  // runs inside that wait, saves the box, and clicks the first button so DoMsgBox returns; the
  // reference to box stays valid until then.
  for (const Box& b : boxes) {
    frmMsgBox box;
    WhenShown([&box, name = b.name] {
      Save(&box, name);
      box.cmdButton[0]->click();
    });
    box.DoMsgBox(nullptr, b.prompt, b.buttons, b.title);
  }
}

void GrabAlphaKeyboard() {
  frmAlphaKeyboard keyboard;
  // One grab in the plain state and one after pressing shift, caps lock and control; then cancel
  // ends GetString.
  WhenShown([&keyboard] {
    Save(&keyboard, "frmAlphaKeyboard");
    keyboard.chkLShift->click();
    keyboard.chkCapsLock->click();
    keyboard.chkControl->click();
    Save(&keyboard, "frmAlphaKeyboard-Shift-CapsLock-Ctrl");
    keyboard.cmdCancel->click();
  });
  // Cancelling makes GetString throw Error, which is caught here so the run goes on.
  try {
    keyboard.GetString("Name of the measurement", "Reflection port 1");
  } catch (const Error&) {
    // cancelled, as intended
  }
  keyboard.Unload();
}

void GrabNumericKeyboard() {
  frmNumericKeyboard pad;
  WhenShown([&pad] {
    Save(&pad, "frmNumericKeyboard-Limits");
    pad.cmdCancel->click();
  });
  try {
    pad.GetLong("Number of points", "201", 2, 10001);
  } catch (const Error&) {
  }
  // The first queued call has already run, so the second dialog needs a call of its own.
  WhenShown([&pad] {
    Save(&pad, "frmNumericKeyboard-NoLimits");
    pad.cmdCancel->click();
  });
  try {
    pad.GetLong("Offset", "-12");
  } catch (const Error&) {
  }
  pad.Unload();
}

void GrabTextViewer() {
  frmViewText viewer;
  // A header line, forty data lines and an end line, separated by CR LF.
  std::string text = "<VNASession Session 1\r\nFileVersion 1.1\r\n";
  for (int i = 0; i < 40; ++i)
    text += "Point " + std::to_string(i) + " 1.0E+06 0.99871 -0.00321\r\n";
  text += "!VNASession\r\n";
  viewer.ShowText("Session 1.vns", text);
  // The viewer is shown without blocking, so processEvents lets it paint before the grab.
  viewer.show();
  QApplication::processEvents();
  Save(&viewer, "frmViewText");
  viewer.Unload();
}

void GrabInputBox() {
  frmMyInputBox box;
  WhenShown([&box] {
    Save(&box, "frmMyInputBox");
    box.cmdCancel->click();
  });
  box.GetText("Name of the new session:", "Session 2");
  box.Unload();
}

void GrabFileDialog(const QString& folder) {
  QtCommonDialog dlg;
  WhenFileDialog([](QFileDialog* d) {
    // The size is fixed before the grab so that the image always has the same dimensions.
    d->resize(720, 440);
    QApplication::processEvents();
    Save(d, "dlgFile-Open");
    d->reject();
  });
  // The starting path lies in the temporary settings folder of this run.
  ShowFileDialog(dlg, nullptr, (folder + "/Torvan.ini").toStdString(), "", "", 0, "", false, true);
}

void GrabVNAControl() {
  PlainEventLoop loop;
  auto control = std::make_shared<clsVNAControl>(loop);
  uctVNAControl status;
  status.SetVNAControl(control);
  status.resize(260, status.sizeHint().height());
  status.show();
  // The first grab shows the control after a progress report; the second shows it after
  // Progress(0, 0, 0).
  control->ProductInfoEvent("Dovex-Zarit");
  control->Progress(0, 20, 3);
  QApplication::processEvents();
  Save(&status, "uctVNAControl-Progress");
  control->Progress(0, 0, 0);
  QApplication::processEvents();
  Save(&status, "uctVNAControl");
  // The control is detached before the locals are destroyed; status goes before control.
  status.SetVNAControl(nullptr);
}

void GrabFirmware() {
  PlainEventLoop loop;
  ScopedEventLoop scope(loop);
  // Both upload files live here and are deleted when the function returns, after the forms are
  // gone.
  QTemporaryDir tmp;
  {
    frmFirmware form;
    form.Load(nullptr, nullptr, false);
    form.show();
    QApplication::processEvents();
    Save(&form, "frmFirmware");
    // Two upload rows: an application image and a calibration file.
    std::string image(80, '\0');
    image.replace(0, 16, "Main application");
    image[49] = 2;
    image[52] = 1;
    image[53] = 8;
    image[71] = 1;
    image[73] = 2;
    // The two files are written to disk and handed to the manager by path, which gives the form
    // its two upload rows.
    const QString app = tmp.filePath("app.vfw"), cal = tmp.filePath("PORT1.CAL");
    QFile a(app), c(cal);
    a.open(QIODevice::WriteOnly);
    a.write(image.data(), static_cast<qint64>(image.size()));
    a.close();
    c.open(QIODevice::WriteOnly);
    // 1200 bytes of filler.
    c.write(QByteArray(1200, 'c'));
    c.close();
    form.Manager().AddFiles({app.toStdString(), cal.toStdString()});
    form.Refresh();
    QApplication::processEvents();
    Save(&form, "frmFirmware-Upload");
    form.Unload();
  }
  frmFirmware debug;
  // This form is loaded with the last argument true; its rows come from FileFound events raised on
  // its protocol.
  debug.Load(nullptr, nullptr, true);
  auto* p = debug.Manager().Protocol();
  p->FileFound.Raise("VF001.VFW", "1F400", "4A21", "6000", "20");
  p->FileFound.Raise("DETIQA.CAL", "3E8", "585F", "7A3C", "20");
  p->FileFound.Raise("NOTES.TXT", "5DC", "585F", "7A3C", "21");
  // Checks the second row and sets the third row's colour to 255 before Refresh.
  debug.Manager().RemoteRows()[1].Checked = true;
  debug.Manager().RemoteRows()[2].Colour = 255;
  debug.Manager().FileStats = clsFirmwareManager::FileStatsText({"1F400", "3E8", "5DC"}, 100000);
  debug.Refresh();
  debug.show();
  QApplication::processEvents();
  Save(&debug, "frmFirmware-Debug");
  debug.Unload();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: uigrab <folder>\n");
    return 2;
  }
  // Offscreen rendering is chosen unless the environment already names a platform; it must be set
  // before QApplication is created.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  g_out = QDir(QString::fromLocal8Bit(argv[1]));
  // mkpath(".") creates the folder and any missing parents.
  if (!g_out.mkpath(".")) {
    std::fprintf(stderr, "uigrab: cannot create %s\n", argv[1]);
    return 1;
  }
  // The windows keep their places in a settings file of this run only.
  QTemporaryDir settings;
  // Set before any form is loaded, so saved window places go to the temporary file.
  IniFileName = settings.filePath("Torvan.ini").toStdString();
  QtAppHooks hooks;
  // Installed for all the grabs and removed before hooks is destroyed.
  SetAppHooks(&hooks);

  GrabMessageBoxes();
  GrabAlphaKeyboard();
  GrabNumericKeyboard();
  GrabTextViewer();
  GrabInputBox();
  GrabFileDialog(settings.path());
  GrabVNAControl();
  GrabFirmware();
  // Each ui library hands its own controls and forms to the saver.
  GrabWidgets(Save);
  GrabPlot(Save);
  GrabCalTools(Save);
  GrabMeasurement(Save);
  GrabGraph(Save);
  GrabMatch(Save);
  GrabPanels(Save);
  GrabShell(Save);
  Kibrun::GrabKeyboard(Save);

  SetAppHooks(nullptr);
  // The exit code is 0 only when every grab was saved.
  return g_failures == 0 ? 0 : 1;
}
