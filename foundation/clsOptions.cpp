/*
 * Holds the display, report and device options, reads them from the settings file through Reader
 * with a default for each, and writes them back. SaveSettings stores nothing until GetSettings has
 * run, so defaults never overwrite a file that was not read. The touch screen option drives the
 * on-screen keyboard server created in Update, which turns the option off for this run when no
 * server can be had; Update ends by raising UpdateEvent. The COM monitor is created on demand and
 * forgotten when it unloads itself.
 */
#include "foundation/clsOptions.h"

#include <functional>

#include "foundation/AppFolders.h"
#include "foundation/AppServices.h"
#include "foundation/clsFile.h"
#include "foundation/modMain.h"
#include "foundation/modSettings.h"
#include "platform/Error.h"

namespace {

// Error number of a component that cannot be created, as the original runtime reported it.
constexpr int32_t kCannotCreateComponent = 429;

std::string LogoIn(const std::string& folder) {
  // SetFilePath adds the separator, so the result is the folder followed by kLogoFile with no
  // extension.
  clsFile f;
  f.SetFilePath(folder);
  f.SetFileBase(clsOptions::kLogoFile);
  f.SetFileExtension("");
  return f.FileName();
}

// Reads one option: the stored value converted, or the default when the key is missing or its
// value is no value of the field's kind (logged, so one bad line costs only that option).
class Reader {
 public:
  Reader(std::string_view app, std::string_view section) : m_app(app), m_section(section) {}

  template <class T>
  T Get(std::string_view key, T def, const std::function<T(std::string_view)>& convert) {
    // The default's own text is the fallback, so a missing key converts the default back into
    // itself.
    std::string text = GetIniSetting(m_app, m_section, key, SettingValue(def));
    try {
      // Only Error exceptions are caught here and replaced by the default; anything else passes
      // on.
      return convert(text);
    } catch (const Error& e) {
      LogErrorReport(e.Number, e.Description + " (" + m_section + ", " + std::string(key) + "=" + text + ")",
                     "clsOptions.GetSettings");
      return def;
    }
  }
  bool Bool(std::string_view key, bool def) { return Get<bool>(key, def, SettingToBool); }
  int32_t Lng(std::string_view key, int32_t def) { return Get<int32_t>(key, def, SettingToLng); }
  std::string Text(std::string_view key, const std::string& def) {
    // Text is taken as stored with no conversion, so it cannot fail.
    return GetIniSetting(m_app, m_section, key, SettingValue(def));
  }

 private:
  std::string m_app, m_section;
};

// Indexed("TraceColor", 3) gives "TraceColor(3)".
std::string Indexed(const char* key, int32_t i) { return std::string(key) + "(" + std::to_string(i) + ")"; }

}  // namespace

clsOptions::clsOptions()
    : ColorClass(std::make_shared<clsVNAColorScheme>()), ReportColorClass(std::make_shared<clsVNAColorScheme>()) {
  // The plot schemes the colour classes have before any settings are read: 2 for the screen, 1 for
  // reports.
  ColorClass->SetPlotColorScheme(2);
  ReportColorClass->SetPlotColorScheme(1);
}

clsOptions::~clsOptions() = default;

std::string clsOptions::DefaultGraphLogoFile() const { return LogoIn(ProgramFolder()); }

void clsOptions::SetComMonitorOn(bool val) {
  if (val) {
    // Turning on twice keeps the first monitor; without app services or a created monitor nothing
    // changes.
    if (m_comMonitor) return;
    IAppServices* s = AppServices();
    std::shared_ptr<IComMonitor> monitor = s ? s->CreateComMonitor() : nullptr;
    if (!monitor) return;
    m_comMonitor = monitor;
    m_monitorUnload = monitor->UnloadEvent.Subscribe([this] {
      // Closed by the user: forget it (the token of this very handler goes with it).
      auto keep = std::move(m_comMonitor);
      m_comMonitor.reset();
      m_monitorUnload.Reset();
    });
    return;
  }
  if (!m_comMonitor) return;
  // Member and token are cleared before Unload, so the unload handler does not run for a monitor
  // closed from here.
  auto monitor = std::move(m_comMonitor);
  m_comMonitor.reset();
  m_monitorUnload.Reset();
  monitor->Unload();
}

int32_t clsOptions::UkvScreenState() const { return m_keyboard ? m_keyboard->ScreenState() : 0; }

void clsOptions::SetUkvScreenState(int32_t val) {
  if (m_keyboard) m_keyboard->SetScreenState(val);
}

void clsOptions::ChooseTouchScreen(bool on) {
  TouchScreen = on;
  // An explicit choice clears a suspension, so Update tries the server again.
  m_touchScreenSuspended = false;  // what was stored before no longer counts
  Update();
}

void clsOptions::Update() {
  // Off drops the server; on with a server already present only raises UpdateEvent.
  if (!TouchScreen) {
    m_keyboard.reset();
  } else if (!m_keyboard) {
    std::shared_ptr<IKeyboardServer> server;
    // The prepared error is reported when no server comes back without an exception.
    Error failure(kCannotCreateComponent, "clsOptions.Update",
                  "The on-screen keyboard server (Kibrun) cannot be reached; the touch screen stays off until it is "
                  "turned on again.");
    try {
      if (IAppServices* s = AppServices()) server = s->CreateKeyboardServer();
      if (server) server->SetScreenState(SS_None);
    } catch (const Error& e) {
      server.reset();
      failure = Error(e.Number, e.Source, e.Description + "\r\nThe touch screen stays off.");
    }
    if (server) {
      m_keyboard = server;
      m_touchScreenSuspended = false;
    } else {
      TouchScreen = false;
      // Off for this run only: the choice (stored or made now) stays for the next start.
      m_touchScreenSuspended = true;
      ShowErrorReport(failure.Number, failure.Description, failure.Source);
    }
  }
  UpdateEvent();
}

void clsOptions::GetSettings(std::string_view appName, std::string_view section) {
  // One reading of the file for all options, so they come from one version of it.
  auto snapshot = std::make_unique<IniSaveGroup>();
  Reader r(appName, section);
  // Schemes are set before the custom colours, because each colour's default is the value the
  // class holds now.
  SetColorScheme(r.Lng("ColorScheme", 2));
  SetTraceColorScheme(r.Lng("TraceColorScheme", 0));
  for (int32_t i = 0; i < ColorClass->NrTraceColors(); ++i)
    ColorClass->SetCustomTraceColor(i, r.Lng(Indexed("TraceColor", i), ColorClass->CustomTraceColor(i)));
  for (int32_t i = 0; i < ReportColorClass->NrTraceColors(); ++i)
    ReportColorClass->SetCustomTraceColor(
        i, r.Lng(Indexed("ReportTraceColor", i), ReportColorClass->CustomTraceColor(i)));
  TouchScreen = r.Bool("Touchscreen", false);
  m_touchScreenSuspended = false;
  GraphLogoFile = r.Text("GraphLogoFile", kLogoFile);
  ShowCenterSpan = r.Bool("ShowCenterSpan", true);
  MarkerFontSizePercent = r.Lng("MarkerFontSizePercent", 100);
  GraphLineWidthPercent = r.Lng("GraphLineWidthPercent", 100);
  MarkerTransparency = r.Lng("MarkerTransparency", 35);
  // The report defaults are the screen values just read, so MarkerFontSizePercent=120 and no
  // report key give 120 for reports too.
  ReportMarkerFontSizePercent = r.Lng("ReportMarkerFontSizePercent", MarkerFontSizePercent);
  ReportGraphLineWidthPercent = r.Lng("ReportGraphLineWidthPercent", GraphLineWidthPercent);
  ReportMarkerTransparency = r.Lng("ReportMarkerTransparency", MarkerTransparency);
  AllowDebugMode = r.Bool("AllowKarnaval", false);
  DebugMode = r.Bool("Karnaval", false);
  AllowFastMode = r.Bool("AllowFastMode", true);
  BootLoaderFastMode = r.Bool("BootLoaderFastMode", false);
  SetReportColorScheme(r.Lng("ReportColorScheme", 4));
  SetReportTraceColorScheme(r.Lng("ReportTraceColorScheme", 0));
  ReportShowOptions = r.Lng("ReportShowOptions", 1);
  PortAutoConnect = r.Bool("PortAutoConnect", true);
  CustomScreenWidth = r.Lng("CustomScreenWidth", 1024);
  CustomScreenHeight = r.Lng("CustomScreenHeight", 768);
  // A stored logo that is not on disk falls back to the program folder's logo; an empty name stays
  // empty.
  if (!GraphLogoFile.empty()) {
    clsFile logo;
    logo.SetFileName(GraphLogoFile);
    if (!logo.FileExists()) GraphLogoFile = LogoIn(ProgramFolder());
  }
  // The snapshot ends before Update, which may show an error report.
  snapshot.reset();
  Update();
  m_settingsRead = true;
}

void clsOptions::SaveSettings(std::string_view appName, std::string_view section) {
  if (!m_settingsRead) return;
  IniSaveGroup group;  // every option in one change of the file
  auto put = [&](std::string_view key, const SettingValue& v) { SaveIniSetting(appName, section, key, v); };
  // Saved through TouchScreenChoice rather than TouchScreen, which Update clears when the keyboard
  // server cannot be had.
  put("Touchscreen", TouchScreenChoice());
  put("GraphLogoFile", GraphLogoFile);
  put("ShowCenterSpan", ShowCenterSpan);
  put("ColorScheme", ColorScheme());
  put("TraceColorScheme", TraceColorScheme());
  for (int32_t i = 0; i < ColorClass->NrTraceColors(); ++i)
    put(Indexed("TraceColor", i), ColorClass->CustomTraceColor(i));
  put("MarkerFontSizePercent", MarkerFontSizePercent);
  put("MarkerTransparency", MarkerTransparency);
  put("GraphLineWidthPercent", GraphLineWidthPercent);
  put("ReportMarkerFontSizePercent", ReportMarkerFontSizePercent);
  put("ReportGraphLineWidthPercent", ReportGraphLineWidthPercent);
  put("ReportMarkerTransparency", ReportMarkerTransparency);
  put("PortAutoConnect", PortAutoConnect);
  put("ReportColorScheme", ReportColorScheme());
  put("ReportTraceColorScheme", ReportTraceColorScheme());
  for (int32_t i = 0; i < ReportColorClass->NrTraceColors(); ++i)
    put(Indexed("ReportTraceColor", i), ReportColorClass->CustomTraceColor(i));
  put("ReportShowOptions", ReportShowOptions);
  put("CustomScreenWidth", CustomScreenWidth);
  put("CustomScreenHeight", CustomScreenHeight);
}
