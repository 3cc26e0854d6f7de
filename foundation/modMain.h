#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class clsOptions;
class IGdipToken;

// The program's start and end, its program-wide state, the error report and the debug log.

// The program's title, shown on its message boxes.
constexpr const char* kAppTitle = "Torvan";

// The command-line arguments: one entry, the whole command line without its double quotes.
extern std::vector<std::string> CommandArgs;
extern int16_t ArgCount;
// The settings file; set by Main.
extern std::string IniFileName;
// The one options object, from Main until EndApplication; none before and after.
extern std::shared_ptr<clsOptions> AppOptions;
// Holding it keeps the drawing system started.
extern std::shared_ptr<IGdipToken> GdipToken;
// The program was started to serve automation clients: no window until a client asks for one.
extern bool StartedAsAutomationServer;

// The command line Main parses: the program's arguments (without the program) joined by blanks.
void SetCommandLine(int argc, const char* const* argv);
void SetCommandLine(std::string_view line);

// The program's start: data files from their templates (all deleted first on "-C" / "-c"), the
// drawing system, the options, the instrument link, then the main window behind the splash. An
// error on the way is reported and ends the program (EndApplication).
void Main();
// Shows the splash, loads and shows the main window; nothing when the main window is loaded.
void ShowMainWindow();
// Ends the program once (later calls return at once): disconnects the link, unloads every loaded
// window, saves the options and releases them and the drawing system. Every step runs whatever
// failed before it.
void EndApplication();
bool ApplicationEnded();
// Back to the state before Main (a fresh start inside one process, as tests need).
void ResetProgramState();

void ParseCommandLine();
// The data file of that extension (the program's name, ".", extension) in the data folder; when
// it is missing it is first copied from its template ("<name> Default.<ext>" in the program's
// folder) and made writable. The name comes back also when neither file exists; a template that
// cannot be copied raises the file error.
std::string GetAppDataFile(std::string_view extension);
// Deletes the data file of that extension; every failure is ignored.
void DeleteAppDataFile(std::string_view extension);
// Qt's widgets need no registration; kept for the start-up's order. Always true.
bool InitCommonCtrls();

// "Error <hex number> in <source>: " CR LF <description>; 91 reads "Object not found".
std::string FormatErrorReport(int32_t number, const std::string& description, const std::string& source);
// Shows the report in a box with the stop icon; always returns false, the caller then cleans up.
bool ShowErrorReport(int32_t number, const std::string& description, const std::string& source);
// Shows the report once the running callback has returned: for code inside timer ticks, which
// must not open a modal box there.
void QueueErrorReport(int32_t number, const std::string& description, const std::string& source);
// Queues the report of the exception being handled (see CurrentError); call only inside a catch block.
void ReportCurrentError(const std::string& fallbackSource);
// Writes the same report to the debug log; always returns false.
bool LogErrorReport(int32_t number, const std::string& description, const std::string& source);
// Whether the options exist and their diagnostic mode is on.
bool DebugModeOn();
// Appends a line to the debug log when the debug option is on; a lone form feed clears the log.
void DebugPrint(const std::string& text);
// Step the receive / send indicator one colour on (debug option only).
void ToggleRxIndicator();
void ToggleTxIndicator();
// Colours debug indicator 0..2 by state 0..6 (other states white).
void SetDebugLed(int16_t index, int16_t state);

// The indicator colour cycle: black, red, green, blue, magenta, yellow, cyan, black; any other
// colour becomes black. Colours are 0xBBGGRR.
uint32_t NextIndicatorColour(uint32_t colour);
uint32_t DebugLedColour(int16_t state);
