/*
 * Saves pictures of the shell's windows through the caller's save callback: the options dialog on
 * each of its three tabs, the about box and the splash. Each window that runs its own loop gets a
 * zero-delay single-shot timer queued before the running call. The timer's lambda then switches
 * pages, lets them paint, saves them and closes the window so that the call returns. The splash is
 * shown without blocking, so it needs no timer.
 */
#include "shell/ui/ShellGrabs.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include "foundation/clsOptions.h"
#include "foundation/ui/QtListView.h"
#include "instrument/clsVNASystem.h"
#include "shell/modVNAInfo.h"
#include "shell/ui/frmAbout.h"
#include "shell/ui/frmOptions.h"

namespace {

// An instrument as the page lists it once connected.
clsVNASystem SampleInstrument() {
  // Fixed sample records give the instrument page rows without hardware: DeviceType 0x21 shows
  // "VNA", HwoPORT_A 3 shows "1 2 x" and a nonzero HwoBIAS_A shows "Installed".
  clsVNASystem s;
  s.Vendor = "Dovex";
  s.Product = "Zarit";
  s.DeviceType = 0x21;
  s.Serial = "SIM-0001";
  s.HardwareVersion = 0x102;
  s.FwMajor = 1;
  s.FwMinor = 1;
  s.FwBuild = 12;
  s.CpldMajor = 1;
  s.CpldMinor = 2;
  s.CpldBuild = 3;
  s.FwMinHostMajor = 1;
  s.FwMinHostMinor = 0;
  s.HwoPORT_A = 3;
  s.HwoBIAS_A = 1;
  for (int i = 0; i < 4; ++i) s.SetCpuSerial(i, 0x1F2E3D4C + i * 0x01010101);
  return s;
}

}  // namespace

void GrabShell(const GrabSaver& save) {
  // The options give the dialog's fields values to show; report trace scheme 4 is the list entry
  // that shows the ten custom colour boxes.
  clsOptions options;
  options.AllowDebugMode = true;
  options.DebugMode = true;
  options.MarkerFontSizePercent = 100;
  options.GraphLineWidthPercent = 100;
  options.MarkerTransparency = 35;
  options.ReportMarkerFontSizePercent = 100;
  options.ReportGraphLineWidthPercent = 100;
  options.ReportMarkerTransparency = 35;
  options.ReportShowOptions = 1;
  options.CustomScreenWidth = 1024;
  options.CustomScreenHeight = 768;
  options.PortAutoConnect = true;
  options.ShowCenterSpan = true;
  options.SetReportTraceColorScheme(4);
  {
    frmOptions form;
    // Fires on the event loop's next pass after GetOptions below has filled the form;
    // processEvents after each tab switch lets the page paint before it is saved.
    QTimer::singleShot(0, &form, [&] {
      form.sstTab->setCurrentIndex(0);
      QApplication::processEvents();
      save(&form, "frmOptions-Screen");
      form.sstTab->setCurrentIndex(1);
      QApplication::processEvents();
      save(&form, "frmOptions-Reports");
      // The VNA page is filled by hand from the sample, and both buttons are enabled as
      // ButtonsFor(true, false) would enable them for a connected application.
      QtInfoListView list(form.lvwVNAInfo);
      list.ClearItems();
      modVNAInfo::FillVNAInfo(list, SampleInstrument());
      form.cmdVNAHardwareTest->setEnabled(true);
      form.cmdCopyVNAInfo->setEnabled(true);
      form.sstTab->setCurrentIndex(2);
      QApplication::processEvents();
      save(&form, "frmOptions-VNA");
      // Leaves the dialog on its first tab and clicks Cancel to close it.
      form.sstTab->setCurrentIndex(0);
      form.cmdCancel->click();
    });
    form.GetOptions(options);
  }
  {
    frmAbout about;
    about.Info.Website = "https://www.dovex.example";
    // Same pattern: ShowModal blocks in exec, and the lambda saves the box and then clicks OK,
    // whose handler unloads and closes the box, ending exec.
    QTimer::singleShot(0, &about, [&] {
      QApplication::processEvents();
      save(&about, "frmAbout");
      about.cmdOK->click();
    });
    about.ShowModal();
  }
  {
    frmAbout splash;
    // Same order as a splash while loading: Load, then Progress hides OK and sets the caption;
    // Hide and Unload undo this afterwards.
    splash.Load();
    splash.Progress("Loading Data ...");
    splash.Show();
    QApplication::processEvents();
    save(&splash, "frmAbout-Splash");
    splash.Hide();
    splash.Unload();
  }
}
