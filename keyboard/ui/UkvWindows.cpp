/*
 * Makes the alpha keyboard and the helper pad as shared pointers whose deleter calls deleteLater.
 * It keeps a weak reference to every window it made, so AnyOpen can ask which of them are still
 * loaded. Each window's UnloadEvent is wired to WindowClosed.
 */
#include "keyboard/ui/UkvWindows.h"

#include <algorithm>

#include "keyboard/ui/frmAlphaKeyboard.h"
#include "keyboard/ui/frmHelper.h"

namespace Kibrun {

namespace {
template <class W>
void DeleteLater(W* w) {
  w->deleteLater();
}
}  // namespace

std::shared_ptr<frmAlphaKeyboard> UkvWindows::NewAlphaKeyboard() {
  std::shared_ptr<frmAlphaKeyboard> w(new frmAlphaKeyboard(m_desktop), DeleteLater<frmAlphaKeyboard>);
  // Captures this, so the factory must outlive every window that can still raise UnloadEvent.
  w->UnloadEvent.Connect([this] {
    if (WindowClosed) WindowClosed();
  });
  Keep(w);
  return w;
}

std::shared_ptr<frmHelper> UkvWindows::NewHelperPad() {
  std::shared_ptr<frmHelper> w(new frmHelper(m_desktop), DeleteLater<frmHelper>);
  w->UnloadEvent.Connect([this] {
    if (WindowClosed) WindowClosed();
  });
  Keep(w);
  return w;
}

std::shared_ptr<IUkvKeyboard> UkvWindows::NewKeyboard() { return NewAlphaKeyboard(); }
std::shared_ptr<IUkvWindow> UkvWindows::NewHelper() { return NewHelperPad(); }

void UkvWindows::Keep(const std::shared_ptr<IUkvWindow>& w) {
  // Expired entries are pruned each time a window is made, so the list grows only with windows
  // that are still held.
  std::erase_if(m_windows, [](const std::weak_ptr<IUkvWindow>& x) { return x.expired(); });
  m_windows.push_back(w);
}

bool UkvWindows::AnyOpen() const {
  return std::any_of(m_windows.begin(), m_windows.end(), [](const std::weak_ptr<IUkvWindow>& w) {
    auto held = w.lock();
    // A window that is still held but unloaded does not count as open.
    return held && held->Loaded();
  });
}

}  // namespace Kibrun
