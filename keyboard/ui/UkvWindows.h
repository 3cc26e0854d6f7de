#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QPointer>

#include "keyboard/clsUkv.h"
#include "keyboard/Desktop.h"

namespace Kibrun {

class frmAlphaKeyboard;
class frmHelper;

// Makes the program's windows on one desktop. A window is deleted on the event loop once its last
// holder lets it go, so that a window dropped inside its own handlers outlives them.
class UkvWindows : public IUkvWindowFactory {
 public:
  explicit UkvWindows(IDesktop& desktop) : m_desktop(desktop) {}

  std::shared_ptr<IUkvKeyboard> NewKeyboard() override;
  std::shared_ptr<IUkvWindow> NewHelper() override;
  std::shared_ptr<frmAlphaKeyboard> NewAlphaKeyboard();
  std::shared_ptr<frmHelper> NewHelperPad();

  // Whether a window of the program is loaded.
  bool AnyOpen() const;
  // After any window closed.
  std::function<void()> WindowClosed;

 private:
  void Keep(const std::shared_ptr<IUkvWindow>& w);

  IDesktop& m_desktop;
  std::vector<std::weak_ptr<IUkvWindow>> m_windows;
};

}  // namespace Kibrun
