/*
 * Finds the running executable's folder and name, and the folder for its data files, on the first
 * query, and keeps them in one static Location that later queries reuse. Resolved reads
 * /proc/self/exe, takes the extension off the file name, lets ChooseDataFolder pick the data
 * folder, and makes that folder unless it is the program folder itself. SetAppLocation replaces
 * the kept values, or clears them so that the next query works them out again.
 */
#include "foundation/AppFolders.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Location {
  bool known = false;
  std::string program, name, data;
};

Location& Current() {
  static Location loc;
  return loc;
}

std::string WithSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

// Makes the folder and those above it; 0, or the errno of the part that could not be made.
int MakeFolders(const std::string& folder) {
  // Starting at 1 skips the root's own slash, so for "/a/b/" the parts "/a", "/a/b" and then
  // "/a/b/" are made in turn; a part that already exists is passed over.
  for (size_t p = 1; p <= folder.size(); ++p) {
    if (p == folder.size() || folder[p] == '/') {
      std::string part = folder.substr(0, p);
      if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return errno;
    }
  }
  struct stat st{};
  // EEXIST is also what a file of that name gives, so the end result is checked to be a folder.
  if (::stat(folder.c_str(), &st) != 0) return errno;
  return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

const Location& Resolved() {
  Location& loc = Current();
  if (loc.known) return loc;
  char buf[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  // When the link cannot be read, "./Torvan" stands in, which gives the folder "./" and the name
  // "Torvan".
  std::string exe = n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string("./Torvan");
  size_t slash = exe.rfind('/');
  loc.program = exe.substr(0, slash + 1);
  std::string file = exe.substr(slash + 1);
  size_t dot = file.rfind('.');
  // Only the last extension goes: "app.bin" gives "app". A leading dot keeps the whole name, so
  // ".hidden" stays ".hidden".
  loc.name = dot == std::string::npos || dot == 0 ? file : file.substr(0, dot);
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  loc.data = ChooseDataFolder(loc.program, ::access(loc.program.c_str(), W_OK) == 0, loc.name, xdg ? xdg : "",
                              home ? home : "");
  if (loc.data != loc.program) (void)MakeFolders(loc.data);  // failures are the start-up's to report
  loc.known = true;
  return loc;
}

}  // namespace

std::string ProgramFolder() { return Resolved().program; }
std::string ProgramName() { return Resolved().name; }
std::string DataFolder() { return Resolved().data; }

int MakeDataFolder() {
  const Location& loc = Resolved();
  return MakeFolders(loc.data);
}

std::string ChooseDataFolder(const std::string& programFolder, bool programFolderWritable,
                             const std::string& programName, const std::string& xdgConfigHome,
                             const std::string& home) {
  if (programFolderWritable) return WithSlash(programFolder);
  // Relative values of the variable are to be ignored, as the base directory rules say.
  std::string base = !xdgConfigHome.empty() && xdgConfigHome.front() == '/' ? xdgConfigHome
                     : !home.empty()                                         ? WithSlash(home) + ".config"
                                                                             : std::string("/tmp");
  return WithSlash(WithSlash(base) + programName);
}

void SetAppLocation(const std::string& programFolder, const std::string& programName, const std::string& dataFolder) {
  Location& loc = Current();
  if (programFolder.empty()) {
    // Clears known as well, so the next query resolves everything from the executable again.
    loc = Location{};
    return;
  }
  loc.program = WithSlash(programFolder);
  loc.name = programName;
  loc.data = dataFolder.empty() ? loc.program : WithSlash(dataFolder);
  loc.known = true;
}
