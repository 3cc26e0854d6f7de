#pragma once

#include <cstdint>
#include <string>

// The program-wide error report and debug log.

// "Error <hex number> in <source>: " CR LF <description>; 91 reads "Object not found".
std::string FormatErrorReport(int32_t number, const std::string& description, const std::string& source);
// Shows the report in a box with the stop icon; always returns false, the caller then cleans up.
bool ShowErrorReport(int32_t number, const std::string& description, const std::string& source);
// Writes the same report to the debug log; always returns false.
bool LogErrorReport(int32_t number, const std::string& description, const std::string& source);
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
