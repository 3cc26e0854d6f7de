#include "foundation/modMain.h"

#include "foundation/AppHooks.h"
#include "foundation/modHelpers.h"

std::string FormatErrorReport(int32_t number, const std::string& description, const std::string& source) {
  const std::string& text = number == 91 ? std::string("Object not found") : description;
  return "Error " + HexStr(number, 0) + " in " + source + ": \r\n" + text;
}

bool ShowErrorReport(int32_t number, const std::string& description, const std::string& source) {
  ShowMessage(FormatErrorReport(number, description, source), MsgBox::Critical | MsgBox::OKOnly, "Torvan");
  return false;
}

bool LogErrorReport(int32_t number, const std::string& description, const std::string& source) {
  DebugPrint(FormatErrorReport(number, description, source));
  return false;
}

void DebugPrint(const std::string& text) {
  IAppHooks* h = AppHooks();
  if (!h || !h->DebugMode()) return;
  try {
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
  if (!h || !h->DebugMode()) return;
  h->SetIndicatorColour(which, 0, NextIndicatorColour(h->IndicatorColour(which, 0)));
}
}  // namespace

void ToggleRxIndicator() { Toggle(Indicator::Rx); }
void ToggleTxIndicator() { Toggle(Indicator::Tx); }

void SetDebugLed(int16_t index, int16_t state) {
  IAppHooks* h = AppHooks();
  if (!h || !h->DebugMode()) return;
  h->SetIndicatorColour(Indicator::Debug, index, DebugLedColour(state));
}
