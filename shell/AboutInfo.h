#pragma once

#include <cstdint>
#include <string>

// What the about box shows of the program: its version and the maker's copyright line and web
// address, all build settings (the project version, TORVAN_COPYRIGHT and TORVAN_WEBSITE in
// shell/CMakeLists.txt).
struct AboutInfo {
  int32_t Major = 0;
  int32_t Minor = 0;
  int32_t Revision = 0;
  std::string Copyright;
  // Opened in the desktop's browser when the address or the logo is clicked; empty: no address.
  std::string Website;
};

// The build's settings.
AboutInfo BuildAboutInfo();

// "Version " major "." minor "." revision, the revision with at least three digits:
// Version 2.5.007.
std::string VersionLine(const AboutInfo& info);
