#pragma once

#include <cstdint>
#include <string>

// What the core asks of the screen: message boxes and questions, the beep, the busy cursor, the
// debug box and the main window's indicators. The Qt layer implements it; tests use a fake that
// records what was asked. With no hooks installed boxes answer their default and nothing shows.

// Message box buttons, icons and answers as the original's constants.
namespace MsgBox {
constexpr int32_t OKOnly = 0;
constexpr int32_t OKCancel = 1;
constexpr int32_t AbortRetryIgnore = 2;
constexpr int32_t YesNoCancel = 3;
constexpr int32_t YesNo = 4;
constexpr int32_t RetryCancel = 5;
constexpr int32_t Critical = 16;
constexpr int32_t Question = 32;
constexpr int32_t Exclamation = 48;
constexpr int32_t Information = 64;
constexpr int32_t DefaultButton2 = 256;
constexpr int32_t DefaultButton3 = 512;

constexpr int32_t ResultOK = 1;
constexpr int32_t ResultCancel = 2;
constexpr int32_t ResultAbort = 3;
constexpr int32_t ResultRetry = 4;
constexpr int32_t ResultIgnore = 5;
constexpr int32_t ResultYes = 6;
constexpr int32_t ResultNo = 7;
}  // namespace MsgBox

enum class Indicator { Rx, Tx, Debug };

class IAppHooks {
 public:
  virtual ~IAppHooks() = default;
  // Shows a box; returns the answer (MsgBox::Result...).
  virtual int32_t ShowMessage(const std::string& prompt, int32_t buttons, const std::string& title) = 0;
  // Asks for a line of text; an empty answer stands for Cancel.
  virtual std::string InputBox(const std::string& /*prompt*/, const std::string& /*title*/,
                               const std::string& /*defaultText*/) {
    return {};
  }
  virtual void Beep() {}
  virtual void SetBusyCursor(bool) {}
  virtual bool BusyCursor() const { return false; }
  // Appends a line to the debug box (CR LF is added by the box) / empties it.
  virtual void AppendDebugText(const std::string&) {}
  virtual void ClearDebugText() {}
  // Indicator colours as 0xBBGGRR; index is 0..2 for the debug indicators, 0 otherwise.
  virtual uint32_t IndicatorColour(Indicator, int) const { return 0; }
  virtual void SetIndicatorColour(Indicator, int, uint32_t) {}
  // The display's system colour of that index (0xBBGGRR), as the desktop theme has it now.
  virtual int32_t SysColor(int index) const { return DefaultSysColor(index); }

  // The classic desktop colours, for a screen that has no theme (and for tests).
  static int32_t DefaultSysColor(int index);
};

// The installed hooks, or nullptr.
IAppHooks* AppHooks();
void SetAppHooks(IAppHooks* hooks);
// The answer a box gets when no hooks are installed: its first button.
int32_t DefaultAnswer(int32_t buttons);
// Shows through the hooks, or answers the default.
int32_t ShowMessage(const std::string& prompt, int32_t buttons = MsgBox::OKOnly, const std::string& title = "Torvan");
