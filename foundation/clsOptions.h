#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/clsVNAColorScheme.h"
#include "platform/Event.h"

class IComMonitor;
class IKeyboardServer;

// The program's options: display choices, report colours, the switches for automatic connection,
// touch screen and diagnostic mode, and the links to the communication monitor and the on-screen
// keyboard server. Read from the settings file by GetSettings at start, written back by
// SaveSettings at the end.
class clsOptions {
 public:
  static constexpr const char* kLogoFile = "Logo-Dovex-graph.bmp";

  // Screen scheme: plot scheme 2; report scheme: plot scheme 1; every other field empty until
  // GetSettings.
  clsOptions();
  ~clsOptions();
  clsOptions(const clsOptions&) = delete;
  clsOptions& operator=(const clsOptions&) = delete;

  bool TouchScreen = false;
  std::shared_ptr<clsVNAColorScheme> ColorClass;
  // Picture drawn on copied and printed graph layouts; empty for none.
  std::string GraphLogoFile;
  bool ShowCenterSpan = false;
  int32_t MarkerFontSizePercent = 0;
  int32_t GraphLineWidthPercent = 0;
  // Opacity of the marker read-outs, 0..255.
  int32_t MarkerTransparency = 0;
  // Read from the settings file only, never written back.
  bool AllowDebugMode = false;
  bool DebugMode = false;
  bool AllowFastMode = false;
  bool BootLoaderFastMode = false;
  std::shared_ptr<clsVNAColorScheme> ReportColorClass;
  // Bit set for report graphs; 1 hides the admittance circles.
  int32_t ReportShowOptions = 0;
  int32_t ReportGraphLineWidthPercent = 0;
  int32_t ReportMarkerFontSizePercent = 0;
  int32_t ReportMarkerTransparency = 0;
  // Pixels.
  int32_t CustomScreenWidth = 0;
  int32_t CustomScreenHeight = 0;
  bool PortAutoConnect = false;

  int32_t ColorScheme() const { return ColorClass->PlotColorScheme(); }
  void SetColorScheme(int32_t val) { ColorClass->SetPlotColorScheme(val); }
  int32_t TraceColorScheme() const { return ColorClass->TraceColorScheme(); }
  void SetTraceColorScheme(int32_t val) { ColorClass->SetTraceColorScheme(val); }
  int32_t ReportColorScheme() const { return ReportColorClass->PlotColorScheme(); }
  void SetReportColorScheme(int32_t val) { ReportColorClass->SetPlotColorScheme(val); }
  int32_t ReportTraceColorScheme() const { return ReportColorClass->TraceColorScheme(); }
  void SetReportTraceColorScheme(int32_t val) { ReportColorClass->SetTraceColorScheme(val); }

  // The logo file in the program's folder.
  std::string DefaultGraphLogoFile() const;

  // The open communication monitor, or none.
  std::shared_ptr<IComMonitor> ComMonitor() const { return m_comMonitor; }
  bool ComMonitorOn() const { return m_comMonitor != nullptr; }
  // True opens the monitor (once), False closes it.
  void SetComMonitorOn(bool val);

  // The keyboard server's screen state (Ukv_ScreenStates); 0 and no effect without a server.
  int32_t UkvScreenState() const;
  void SetUkvScreenState(int32_t val);

  // Applies TouchScreen (creates or releases the keyboard server) and raises UpdateEvent. A server
  // that cannot be created is reported and the touch screen stays off for this run, while True
  // stays the choice that SaveSettings stores.
  void Update();
  // The user's choice of the touch screen in this run (the options dialog's switch): applied at
  // once and saved as chosen, also while the touch screen is off because the keyboard server is
  // missing (where writing False to TouchScreen changes nothing).
  void ChooseTouchScreen(bool on);
  // The touch-screen switch as SaveSettings stores it.
  bool TouchScreenChoice() const { return TouchScreen || m_touchScreenSuspended; }
  void RaiseSetScreenSize(float& pixelWidth, float& pixelHeight) { SetScreenSize(pixelWidth, pixelHeight); }
  void RaiseGetScreenSize(float& pixelWidth, float& pixelHeight) { GetScreenSize(pixelWidth, pixelHeight); }

  // Reads every option from the section; a missing key takes its default, a value that cannot be
  // converted takes its default and is logged. Ends with Update.
  void GetSettings(std::string_view appName, std::string_view section);
  // Writes the options back; does nothing unless a GetSettings has finished, so that options read
  // only in part cannot overwrite the stored ones.
  void SaveSettings(std::string_view appName, std::string_view section);
  bool SettingsRead() const { return m_settingsRead; }

  // The options changed; windows re-read them.
  Event<> UpdateEvent;
  // The main window resizes itself to the pixels given / fills in its present size.
  Event<float&, float&> SetScreenSize;
  Event<float&, float&> GetScreenSize;

 private:
  std::shared_ptr<IKeyboardServer> m_keyboard;
  std::shared_ptr<IComMonitor> m_comMonitor;
  Event<>::Subscription m_monitorUnload;
  bool m_settingsRead = false;
  // A stored True whose keyboard server could not be created: off for this run, still stored as on.
  bool m_touchScreenSuspended = false;
};
