#include "keyboard/clsUkv.h"

namespace Kibrun {

clsUkv::clsUkv(IUkvWindowFactory& windows) : m_windows(windows) {}

clsUkv::~clsUkv() {
  try {
    Release();
  } catch (...) {
  }
  *m_alive = false;
}

void clsUkv::SetScreenState(int32_t state) {
  if (state == m_screenState) return;
  switch (state) {
    case SS_None:
    case SS_Numeric:
      CloseForms();
      break;
    case SS_Helper: {
      CloseForms();
      m_helper = m_windows.NewHelper();
      m_helperSub = m_helper->UnloadEvent.Subscribe([this] { HelperUnloaded(); });
      auto keep = m_helper;
      keep->ShowNoActivate();
      break;
    }
    case SS_Alpha: {
      CloseForms();
      m_keyboard = m_windows.NewKeyboard();
      m_keyboardSub = m_keyboard->UnloadEvent.Subscribe([this] { KeyboardUnloaded(); });
      auto keep = m_keyboard;
      keep->ShowNoActivate();
      break;
    }
    default:
      break;
  }
  // Stored only after the windows changed: a nested change from an Unload handler comes first.
  // When that nested change already stored this value, it also announced it; once is enough.
  if (m_screenState == state) return;
  m_screenState = state;
  ScreenStateEvent.Raise(state);
}

void clsUkv::CloseForms() {
  // Local holds keep each window alive through its own Unload, whose handlers drop the member.
  if (auto keyboard = m_keyboard) {
    if (keyboard->Loaded()) keyboard->Unload();
    if (m_keyboard == keyboard) {
      m_keyboardSub.Reset();
      m_keyboard.reset();
    }
  }
  if (auto helper = m_helper) {
    if (helper->Loaded()) helper->Unload();
    if (m_helper == helper) {
      m_helperSub.Reset();
      m_helper.reset();
    }
  }
}

void clsUkv::KeyboardUnloaded() {
  if (m_screenState == SS_Alpha) SetScreenState(SS_None);
  m_keyboardSub.Reset();
  m_keyboard.reset();
}

void clsUkv::HelperUnloaded() {
  if (m_screenState == SS_Helper) SetScreenState(SS_None);
  m_helperSub.Reset();
  m_helper.reset();
}

void clsUkv::GetString(const std::string& caption, const std::string& val, IUkvKeyboard::Done done,
                       IUkvKeyboard::Failed failed) {
  SetScreenState(SS_None);
  // A second entry of the same client ends the first one (its window closes, cancelling it).
  CloseForms();
  auto keyboard = m_windows.NewKeyboard();
  m_keyboard = keyboard;
  m_keyboardSub = keyboard->UnloadEvent.Subscribe([this] { KeyboardUnloaded(); });
  m_entryOpen = true;
  m_entryKeyboard = keyboard.get();
  std::weak_ptr<bool> alive = m_alive;
  std::weak_ptr<IUkvKeyboard> weakKeyboard = keyboard;
  // The entry's window is closed and released when it ends, whichever way it ends.
  auto finish = [this, alive, weakKeyboard] {
    if (alive.expired()) return;
    auto kb = weakKeyboard.lock();
    if (kb && m_entryKeyboard == kb.get()) {
      m_entryOpen = false;
      m_entryKeyboard = nullptr;
    }
    if (kb && m_keyboard == kb) {
      m_keyboardSub.Reset();
      m_keyboard.reset();
      if (kb->Loaded()) kb->Unload();
    }
  };
  keyboard->GetString(
      caption, val,
      [finish, done](const std::string& text) {
        finish();
        if (done) done(text);
      },
      [finish, failed](const Error& error) {
        finish();
        if (failed) failed(error);
      });
}

void clsUkv::Release() {
  SetScreenState(SS_None);
  // An entry leaves the state at SS_None; its window closes here, which cancels it.
  CloseForms();
  m_entryOpen = false;
  m_entryKeyboard = nullptr;
}

}  // namespace Kibrun
