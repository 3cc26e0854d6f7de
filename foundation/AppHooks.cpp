#include "foundation/AppHooks.h"

namespace {
IAppHooks* g_hooks = nullptr;
}

IAppHooks* AppHooks() { return g_hooks; }
void SetAppHooks(IAppHooks* hooks) { g_hooks = hooks; }

int32_t DefaultAnswer(int32_t buttons) {
  switch (buttons & 7) {
    case MsgBox::OKCancel: return MsgBox::ResultOK;
    case MsgBox::AbortRetryIgnore: return MsgBox::ResultAbort;
    case MsgBox::YesNoCancel:
    case MsgBox::YesNo: return MsgBox::ResultYes;
    case MsgBox::RetryCancel: return MsgBox::ResultRetry;
    default: return MsgBox::ResultOK;
  }
}

int32_t ShowMessage(const std::string& prompt, int32_t buttons, const std::string& title) {
  if (!g_hooks) return DefaultAnswer(buttons);
  return g_hooks->ShowMessage(prompt, buttons, title);
}

int32_t IAppHooks::DefaultSysColor(int index) {
  switch (index) {
    case 0: return 0xC8C8C8;   // scroll bar
    case 1: return 0x000000;   // desktop
    case 4: return 0xF0F0F0;   // menu
    case 5: return 0xFFFFFF;   // window
    case 6: return 0x646464;   // window frame
    case 7: return 0x000000;   // menu text
    case 8: return 0x000000;   // window text
    case 12: return 0xABABAB;  // application workspace
    case 13: return 0xD77800;  // highlight
    case 14: return 0xFFFFFF;  // highlighted text
    case 15: return 0xF0F0F0;  // button face
    case 16: return 0xA0A0A0;  // button shadow
    case 17: return 0x6D6D6D;  // grey text
    case 18: return 0x000000;  // button text
    case 20: return 0xFFFFFF;  // button highlight
    case 21: return 0x696969;  // dark shadow
    case 22: return 0xE3E3E3;  // light
    case 24: return 0xE1FFFF;  // tool tip
    default: return 0xFFFFFF;
  }
}
