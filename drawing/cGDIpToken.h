#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/AppServices.h"

// What the token object asks of a user when the drawing system shuts down: release every object
// it made of it.
class IGdipTokenUser {
 public:
  virtual ~IGdipTokenUser() = default;
  virtual void Clear() = 0;
};

// The drawing system's start-up token. Drawing runs on Qt's GUI, so creating one finds it started
// when the program runs a GUI application; Token is then non-zero, else 0. Holders share it; when
// the last reference goes, every registered user still there is told to Clear, newest first, and
// the token becomes 0. The registry never keeps a user alive: users unregister before they end.
class cGDIpToken : public IGdipToken {
 public:
  cGDIpToken();
  ~cGDIpToken() override;
  cGDIpToken(const cGDIpToken&) = delete;
  cGDIpToken& operator=(const cGDIpToken&) = delete;

  int32_t Token() const override { return m_token; }
  // Registers user under its identity; nullptr is ignored; registering the same object twice
  // raises "This key is already associated with an element of this collection" (457).
  void AddUser(IGdipTokenUser* user);
  // Removes user; nothing before the first registration or for nullptr; an object never
  // registered raises Invalid procedure call or argument (5).
  void RemoveUser(IGdipTokenUser* user);
  // Registered users, oldest first (for tests).
  int32_t UserCount() const { return static_cast<int32_t>(m_users.size()); }

  // Whether a GUI application can start here: a platform plugin for the platform Qt would choose
  // (from -platform, QT_QPA_PLATFORM or the session) is installed and, for the desktop platforms,
  // a display to connect to is named. Call before creating the application.
  static bool PlatformAvailable(int argc, const char* const* argv);
  // Makes a platform that still fails to start end the program with the drawing system's message
  // instead of Qt's abort. Call before creating the application.
  static void ReportPlatformFailure();

 private:
  int32_t m_token = 0;
  bool m_registry = false;
  std::vector<std::pair<std::string, IGdipTokenUser*>> m_users;
};

// The program's token object (the start-up's GdipToken), created when there is none. nullptr when
// the program holds a token of another kind (a test's stand-in).
std::shared_ptr<cGDIpToken> ProgramGdipToken();
