/*
 * Splits a path into drive, folder, base and extension, and joins the four parts back together.
 * The folder keeps its separators, so JoinPath only has to concatenate.
 */
#include "foundation/modWindows.h"

namespace modWindows {

bool SplitPath(std::string_view path, std::string& drive, std::string& folder, std::string& base,
               std::string& extension) {
  std::string_view rest;
  // A UNC name's drive runs up to the separator after the server: "\\srv\share\a.txt" gives drive
  // "\\srv", folder "\share\", base "a" and extension "txt". With no further separator, the whole
  // path is the drive.
  if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\') {
    size_t p = path.find('\\', 2);
    if (p == std::string_view::npos) {
      drive = std::string(path);
      rest = {};
    } else {
      drive = std::string(path.substr(0, p));
      rest = path.substr(p);
    }
  } else if (path.size() >= 2 && path[1] == ':' &&
             ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'))) {
    // Only a letter and a colon make a drive: a colon elsewhere is part of a Linux name.
    drive = std::string(path.substr(0, 2));
    rest = path.substr(2);
  } else {
    drive.clear();
    rest = path;
  }
  size_t bs = rest.rfind('\\');
  size_t fs = rest.rfind('/');
  size_t s = std::string_view::npos;
  if (bs != std::string_view::npos && fs != std::string_view::npos) s = std::max(bs, fs);
  else if (bs != std::string_view::npos) s = bs;
  else s = fs;
  size_t d = rest.rfind('.');
  size_t nameStart = (s == std::string_view::npos) ? 0 : s + 1;
  folder = std::string(rest.substr(0, nameStart));
  // A dot before the last separator belongs to a folder, so "C:\a.b\c" has no extension. A name
  // that starts with a dot, ".cfg", gives an empty base and extension "cfg".
  if (d == std::string_view::npos || d < nameStart) {
    extension.clear();
    base = std::string(rest.substr(nameStart));
  } else {
    extension = std::string(rest.substr(d + 1));
    base = std::string(rest.substr(nameStart, d - nameStart));
  }
  return true;
}

std::string JoinPath(std::string_view drive, std::string_view folder, std::string_view base,
                     std::string_view extension) {
  std::string r;
  r.reserve(drive.size() + folder.size() + base.size() + extension.size() + 1);
  r.append(drive).append(folder).append(base);
  // A trailing dot, as in "a.", splits to an empty extension, so the dot is dropped when the parts
  // are joined back.
  if (!extension.empty()) r.append(".").append(extension);
  return r;
}

}  // namespace modWindows
