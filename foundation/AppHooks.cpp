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
