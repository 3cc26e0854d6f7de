#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/Error.h"
#include "platform/Event.h"

// The keyboard server of the keyboard program: one object per client, each opening and closing
// its own alpha keyboard or helper pad, and running text entries on a fresh keyboard.
namespace Kibrun {

// The windows the server shows, by the client's number for them.
enum Ukv_ScreenStates : int32_t { SS_None = 0, SS_Helper = 1, SS_Numeric = 2, SS_Alpha = 3 };

// A cancelled text entry: the object-error base plus 1111.
constexpr int32_t OE_None = 0;
constexpr int32_t OE_Cancel = ObjectErrorBase + 1111;
// The source and description a cancelled entry carries; the source's spelling is what clients
// already compare against.
constexpr const char* kCancelSource = "frmAlpaKeyboard";
constexpr const char* kCancelDescription = "Canceled";

// A window of the program as the server drives it. Loaded is set at the end of loading and cleared
// on closing; UnloadEvent is the very last step of closing, after Loaded is cleared.
class IUkvWindow {
 public:
  virtual ~IUkvWindow() = default;
  virtual bool Loaded() const = 0;
  // Closes the window (raising UnloadEvent).
  virtual void Unload() = 0;
  // Loads the window when it is not loaded yet and shows it on top without taking the focus.
  virtual void ShowNoActivate() = 0;
  Event<> UnloadEvent;
};

// The alpha keyboard adds the text entry.
class IUkvKeyboard : public IUkvWindow {
 public:
  using Done = std::function<void(const std::string& text)>;
  using Failed = std::function<void(const Error& error)>;
  // Opens the entry with that caption and text, as a normal activating window. Exactly one of the
  // two is called once when the entry ends; a cancel, and closing the window while the entry is
  // open, fail with OE_Cancel.
  virtual void GetString(const std::string& caption, const std::string& val, Done done, Failed failed) = 0;
};

// Makes the windows: a fresh one each time.
class IUkvWindowFactory {
 public:
  virtual ~IUkvWindowFactory() = default;
  virtual std::shared_ptr<IUkvKeyboard> NewKeyboard() = 0;
  virtual std::shared_ptr<IUkvWindow> NewHelper() = 0;
};

class clsUkv {
 public:
  explicit clsUkv(IUkvWindowFactory& windows);
  // Releases (see Release).
  ~clsUkv();
  clsUkv(const clsUkv&) = delete;
  clsUkv& operator=(const clsUkv&) = delete;

  // Stored for the client only; any value is accepted.
  bool Visible = false;
  bool WindowOnTop = false;
  int32_t HwndOwner = 0;

  int32_t ScreenState() const { return m_screenState; }
  // A new value closes the open windows and opens the one of that state (none for SS_None,
  // SS_Numeric and values outside 0..3), then is stored and announced; the same value does nothing.
  void SetScreenState(int32_t state);

  // A modal entry on a fresh alpha keyboard, answered when it ends; the keyboard is closed and
  // released then, so the next entry gets a fresh one. Any open window closes first.
  void GetString(const std::string& caption, const std::string& val, IUkvKeyboard::Done done,
                 IUkvKeyboard::Failed failed);
  // Whether an entry is open.
  bool InEntry() const { return m_entryOpen; }

  // The client lets the object go: SS_None, closing its windows; an open entry is cancelled.
  void Release();

  // After every effective change of ScreenState, with the new value.
  Event<int32_t> ScreenStateEvent;

 private:
  void CloseForms();
  void KeyboardUnloaded();
  void HelperUnloaded();

  IUkvWindowFactory& m_windows;
  int32_t m_screenState = SS_None;
  std::shared_ptr<IUkvKeyboard> m_keyboard;
  std::shared_ptr<IUkvWindow> m_helper;
  Event<>::Subscription m_keyboardSub;
  Event<>::Subscription m_helperSub;
  bool m_entryOpen = false;
  const IUkvKeyboard* m_entryKeyboard = nullptr;  // identity only
  // Lets entry callbacks see that the object is gone.
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace Kibrun
