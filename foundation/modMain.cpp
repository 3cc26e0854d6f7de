/*
 * Holds the program-wide state and runs the program's start and end. Main fills the command-line
 * state, prepares the data folder and settings file, starts the drawing system through the
 * application services, loads the options and shows the main window. EndApplication tears this
 * down once, guarded by g_ended. FormatErrorReport turns an error into report text, which is then
 * shown at once, queued onto the event loop, or written to the debug log only while the options'
 * debug mode is on. ResetProgramState clears the globals so Main can run again.
 */
#include "foundation/modMain.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/AppFolders.h"
#include "foundation/AppHooks.h"
#include "foundation/AppServices.h"
#include "foundation/clsFile.h"
#include "foundation/clsOptions.h"
#include "foundation/modHelpers.h"
#include "foundation/modSettings.h"
#include "platform/Error.h"
#include "platform/EventLoop.h"
#include "platform/FileReplace.h"
#include "platform/Text.h"

std::vector<std::string> CommandArgs;
int16_t ArgCount = 0;
std::string IniFileName;
std::shared_ptr<clsOptions> AppOptions;
std::shared_ptr<IGdipToken> GdipToken;
bool StartedAsAutomationServer = false;

namespace {

// Holds the text stored by SetCommandLine until ParseCommandLine reads it; it is empty when no
// setter ran.
std::string g_commandLine;
// Set by the first EndApplication so that every later call returns at once.
bool g_ended = false;

constexpr const char* kOptionsSection = "Options";
constexpr const char* kNoGraphics = "Your computer does not support GDI Plus.";
constexpr const char* kLoadingText = "Loading Data ...";

// Joins folder, base name and extension through clsFile's setters and reads back the full file
// name.
std::string NameIn(const std::string& folder, const std::string& base, std::string_view extension) {
  clsFile f;
  f.SetFilePath(folder);
  f.SetFileBase(base);
  f.SetFileExtension(extension);
  return f.FileName();
}

// Copies a template to a data file that does not exist yet and makes the copy writable.
void CopyTemplate(const std::string& from, const std::string& to) {
  constexpr const char* src = "modMain.GetAppDataFile";
  clsFile in;
  in.SetFileName(from);
  in.FOpen(GENERIC_READ, OPEN_EXISTING);
  clsFile out;
  out.SetFileName(to);
  out.FOpen(GENERIC_WRITE, CREATE_ALWAYS);
  // Copies in 64 KiB chunks until FRead gives 0 or less, so a file of any size needs only this
  // buffer.
  std::vector<uint8_t> chunk(65536);
  for (;;) {
    int32_t n = in.FRead(static_cast<int32_t>(chunk.size()), chunk);
    if (n <= 0) break;
    out.FWrite(n, chunk);
  }
  out.FClose();
  in.FClose();
  // The mask can only be read by setting it, so it is set to 0 and restored at once. The copy then
  // gets read and write as far as the mask allows: mask 022 gives 0644.
  mode_t mask = ::umask(0);
  ::umask(mask);
  if (::chmod(to.c_str(), 0666 & ~mask) != 0) throw Error::System(errno, src);
}

// Runs one step and swallows any exception, so a failing step does not stop the steps after it.
template <class F>
void Ignoring(F&& step) {
  try {
    step();
  } catch (...) {
  }
}

}  // namespace

void SetCommandLine(int argc, const char* const* argv) {
  std::string line;
  // Starts at 1 to skip the program's own name. Arguments are joined with single blanks, so an
  // argument that held blanks can no longer be told apart.
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  g_commandLine = line;
}

void SetCommandLine(std::string_view line) { g_commandLine = std::string(line); }

void ParseCommandLine() {
  // The whole line, without its quotes, becomes the one argument. So Main sees "-C" or
  // "-EMBEDDING" only when it is the entire command line.
  CommandArgs.assign(1, ReplaceText(g_commandLine, QuoteChar, ""));
  ArgCount = 1;
}

std::string GetAppDataFile(std::string_view extension) {
  const std::string name = NameIn(DataFolder(), ProgramName(), extension);
  // lstat is used so that a dangling link counts as present and is not overwritten by the
  // template.
  struct stat st{};
  // Only a file that is not there at all is made from its template; an unreadable one is kept.
  if (::lstat(name.c_str(), &st) != 0 && errno == ENOENT) {
    clsFile templ;
    templ.SetFileName(NameIn(ProgramFolder(), ProgramName() + " Default", extension));
    // Without a template the name is still returned, and the file stays missing.
    if (templ.FileExists()) CopyTemplate(templ.FileName(), name);
  }
  return name;
}

void DeleteAppDataFile(std::string_view extension) {
  const std::string name = NameIn(DataFolder(), ProgramName(), extension);
  (void)::unlink(name.c_str());
}

bool InitCommonCtrls() { return true; }

void Main() {
  try {
    // The separator is set before anything below reads or writes a number in the settings.
    InitDecimalSeparator();
    ParseCommandLine();
    for (const std::string& arg : CommandArgs) {
      // The bus starts the program for automation with the embedding switch: no window then.
      if (UCase(arg) == "-EMBEDDING") StartedAsAutomationServer = true;
      if (!arg.empty() && arg[0] == '-' && UCase(arg.substr(1)) == "C") {
        // These deletes run before GetAppDataFile below, so the settings file is made again from
        // its template.
        for (const char* ext : {"ini", "vcm", "sst", "vsi"}) DeleteAppDataFile(ext);
      }
    }
    // MakeDataFolder returns an error number, 0 on success; the system's description is kept and
    // the folder name is put in front of it.
    if (int err = MakeDataFolder()) {
      Error e = Error::System(err, "modMain.Main");
      throw Error(e.Number, e.Source, "The data folder " + DataFolder() + " cannot be made: " + e.Description);
    }
    // Temporary files of saves that were killed, ours only and only when no save still holds them.
    FileReplace::RemoveLeftoversIn(DataFolder());
    IniFileName = GetAppDataFile("ini");
    InitCommonCtrls();
    IAppServices* services = AppServices();
    GdipToken = services ? services->CreateGdipToken() : nullptr;
    // A missing services object and a zero token both end the start-up here, after a message. Main
    // then returns without options or a window and without calling EndApplication.
    if (!GdipToken || GdipToken->Token() == 0) {
      ShowMessage(kNoGraphics, MsgBox::OKOnly, kAppTitle);
      return;
    }
    AppOptions = std::make_shared<clsOptions>();
    AppOptions->GetSettings(kAppTitle, kOptionsSection);
    AppOptions->Update();
    services->InitVnaLink();
    // After an automation start the window waits for a later ShowMainWindow call.
    if (!StartedAsAutomationServer) ShowMainWindow();
  } catch (const Error& e) {
    ShowErrorReport(e.Number, e.Description, e.Source);
    EndApplication();
  } catch (const std::exception& e) {
    ShowErrorReport(ObjectErrorBase, e.what(), "modMain.Main");
    EndApplication();
  }
}

void ShowMainWindow() {
  IAppServices* services = AppServices();
  if (!services) return;
  IMainForm& main = services->MainForm();
  // A call while the main window is already loaded does nothing, so the function can be called
  // more than once.
  if (main.Loaded()) return;
  IAboutForm& about = services->AboutForm();
  about.Load();
  about.Progress(kLoadingText);
  about.Show();
  // Lets the event loop paint the splash before the long load of the main window.
  EventLoop().DoEvents();
  // When started for automation, the main window is loaded minimized.
  if (StartedAsAutomationServer) main.SetShowMinimized(true);
  main.Load();
  // Load can leave the window unloaded without raising an error. Then both windows are taken down,
  // and each step ignores its own failure.
  if (main.Loaded()) {
    main.Show();
    about.Hide();
    about.Unload();
    return;
  }
  Ignoring([&] { main.Unload(); });
  Ignoring([&] { about.Hide(); });
  Ignoring([&] { about.Unload(); });
}

void EndApplication() {
  if (g_ended) return;
  g_ended = true;
  IAppServices* services = AppServices();
  Ignoring([&] {
    if (services) services->DisconnectVnaLink();
  });
  // The windows' placements and the options go to the settings file in one change.
  std::unique_ptr<IniSaveGroup> settings;
  Ignoring([&] {
    // The group is opened before the windows unload, so their placement saves join it. Resetting
    // it after the options are saved writes everything in one commit.
    if (!IniFileName.empty()) settings = std::make_unique<IniSaveGroup>();
  });
  for (IForm* form : LoadedForms()) {
    Ignoring([&] {
      // An earlier unload may have taken this window with it.
      if (IsLoadedForm(form) && form->Loaded()) form->Unload();
    });
  }
  Ignoring([&] {
    if (AppOptions) AppOptions->SaveSettings(kAppTitle, kOptionsSection);
  });
  Ignoring([&] { settings.reset(); });
  // The options and the drawing token are dropped last, after the group has written the settings.
  Ignoring([&] { AppOptions.reset(); });
  Ignoring([&] { GdipToken.reset(); });
}

bool ApplicationEnded() { return g_ended; }

void ResetProgramState() {
  // Clearing the ended flag lets EndApplication run again. ResetSettingsReports re-arms the
  // message that the settings could not be saved, which is otherwise shown only once.
  g_ended = false;
  AppOptions.reset();
  GdipToken.reset();
  CommandArgs.clear();
  ArgCount = 0;
  IniFileName.clear();
  StartedAsAutomationServer = false;
  g_commandLine.clear();
  ResetSettingsReports();
}

std::string FormatErrorReport(int32_t number, const std::string& description, const std::string& source) {
  // Number 91 always gets the fixed text. The number is shown in hex: 13 reads "Error D in
  // <source>: " followed by CR LF and the text.
  const std::string& text = number == 91 ? std::string("Object not found") : description;
  return "Error " + HexStr(number, 0) + " in " + source + ": \r\n" + text;
}

bool ShowErrorReport(int32_t number, const std::string& description, const std::string& source) {
  ShowMessage(FormatErrorReport(number, description, source), MsgBox::Critical | MsgBox::OKOnly, kAppTitle);
  return false;
}

void QueueErrorReport(int32_t number, const std::string& description, const std::string& source) {
  // The lambda holds its own copies of the strings, since the caller's may be gone by the time the
  // posted task runs.
  EventLoop().Post([number, description, source] { ShowErrorReport(number, description, source); });
}

bool LogErrorReport(int32_t number, const std::string& description, const std::string& source) {
  DebugPrint(FormatErrorReport(number, description, source));
  return false;
}

bool DebugModeOn() { return AppOptions && AppOptions->DebugMode; }

void DebugPrint(const std::string& text) {
  if (!DebugModeOn()) return;
  IAppHooks* h = AppHooks();
  if (!h) return;
  try {
    // Only a text that is exactly one form feed clears the log; any other text is appended.
    if (text == "\f") h->ClearDebugText();
    else h->AppendDebugText(text);
  } catch (...) {
  }
}

uint32_t NextIndicatorColour(uint32_t colour) {
  switch (colour) {
    case 0x000000: return 0x0000FF;
    case 0x0000FF: return 0x00FF00;
    case 0x00FF00: return 0xFF0000;
    case 0xFF0000: return 0xFF00FF;
    case 0xFF00FF: return 0x00FFFF;
    case 0x00FFFF: return 0xFFFF00;
    default: return 0x000000;
  }
}

// States 0..6 give the colours of the indicator cycle in cycle order, starting with black.
uint32_t DebugLedColour(int16_t state) {
  switch (state) {
    case 0: return 0x000000;
    case 1: return 0x0000FF;
    case 2: return 0x00FF00;
    case 3: return 0xFF0000;
    case 4: return 0xFF00FF;
    case 5: return 0x00FFFF;
    case 6: return 0xFFFF00;
    default: return 0xFFFFFF;
  }
}

namespace {
void Toggle(Indicator which) {
  IAppHooks* h = AppHooks();
  if (!h || !DebugModeOn()) return;
  // Reads the current colour of the indicator's element 0 and writes the next one, so each call
  // moves one step.
  h->SetIndicatorColour(which, 0, NextIndicatorColour(h->IndicatorColour(which, 0)));
}
}  // namespace

void ToggleRxIndicator() { Toggle(Indicator::Rx); }
void ToggleTxIndicator() { Toggle(Indicator::Tx); }

void SetDebugLed(int16_t index, int16_t state) {
  IAppHooks* h = AppHooks();
  if (!h || !DebugModeOn()) return;
  h->SetIndicatorColour(Indicator::Debug, index, DebugLedColour(state));
}

void ReportCurrentError(const std::string& fallbackSource) {
  // The report is queued rather than shown, so no modal box opens inside the running callback.
  Error e = CurrentError(fallbackSource);
  QueueErrorReport(e.Number, e.Description, e.Source);
}
