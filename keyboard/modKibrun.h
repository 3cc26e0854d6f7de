#pragma once

#include <cstdint>
#include <string>

#include "foundation/modSettings.h"

// The keyboard program's start-up values, its error report and its windows' placement.
namespace Kibrun {

// The title of the program's message boxes.
constexpr const char* kTitle = "Kibrun";

// Program-wide values, set by InitGlobals.
extern std::string QuoteChar;
// The settings file: the program's name with ".ini", beside the program when that folder is
// writable, else in the data folder.
extern std::string IniFile;
// A development build asks whether to repeat a failed start step; a release build never does.
extern bool InIDE;

void InitGlobals();

// "Error <hex> in <source>: " CR LF <description>; in development builds with "Do you want to
// debug?" and Yes/No, returning true unless the answer is No; otherwise OK only, returning false.
bool ShowErrorReport(int32_t number, const std::string& description, const std::string& source);

// Section = the window's name. "WindowState" as it is (0 normal, 1 minimised, 2 maximised); "Left",
// "Top", "Width", "Height" in whole twips only in the normal state.
void SaveWindowPlacement(IFormPlacement& window);
// The state, then (in the normal state only) the position, and without positionOnly the size. No
// range check; a missing value, or one that is no number, keeps the window's present value (a
// value that is no number is logged).
void LoadWindowPlacement(IFormPlacement& window, bool positionOnly);

// Where the program's notes go (standard error; tests look at them).
void LogLine(const std::string& text);

}  // namespace Kibrun
