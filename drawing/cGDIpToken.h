#pragma once

#include <cstdint>

#include "foundation/AppServices.h"

// The drawing system's token: drawing runs on Qt's GUI, so creating one finds it started when the
// program runs a GUI application; Token is then non-zero, else 0.
class cGDIpToken : public IGdipToken {
 public:
  cGDIpToken();
  int32_t Token() const override { return m_token; }

  // Whether a GUI application can start here: a platform plugin for the platform Qt would choose
  // (from -platform, QT_QPA_PLATFORM or the session) is installed and, for the desktop platforms,
  // a display to connect to is named. Call before creating the application.
  static bool PlatformAvailable(int argc, const char* const* argv);
  // Makes a platform that still fails to start end the program with the drawing system's message
  // instead of Qt's abort. Call before creating the application.
  static void ReportPlatformFailure();

 private:
  int32_t m_token = 0;
};
