/*
 * Fills AboutInfo from build definitions, using zero version numbers and empty text where the
 * build gives none, and formats the version line.
 */
#include "shell/AboutInfo.h"

#include <cstdio>

#ifndef TORVAN_VERSION_MAJOR
#define TORVAN_VERSION_MAJOR 0
#define TORVAN_VERSION_MINOR 0
#define TORVAN_VERSION_PATCH 0
#endif
#ifndef TORVAN_COPYRIGHT
#define TORVAN_COPYRIGHT ""
#endif
#ifndef TORVAN_WEBSITE
#define TORVAN_WEBSITE ""
#endif

AboutInfo BuildAboutInfo() {
  AboutInfo info;
  info.Major = TORVAN_VERSION_MAJOR;
  info.Minor = TORVAN_VERSION_MINOR;
  info.Revision = TORVAN_VERSION_PATCH;
  info.Copyright = TORVAN_COPYRIGHT;
  info.Website = TORVAN_WEBSITE;
  return info;
}

std::string VersionLine(const AboutInfo& info) {
  char revision[16];
  // Zero-padded to three digits: 7 gives 007, and 1234 stays 1234.
  std::snprintf(revision, sizeof revision, "%03d", info.Revision);
  return "Version " + std::to_string(info.Major) + "." + std::to_string(info.Minor) + "." + revision;
}
