#pragma once

#include <string>
#include <string_view>

// Name splitting and joining for code that has a path but no file object.
namespace modWindows {

// Splits a path into drive ("C:" or "\\server"), folder (with its leading and trailing separator),
// base name and extension (without the dot). "/" and "\" both separate folders, so names stored
// by the original platform split as they did there. Always returns true.
bool SplitPath(std::string_view path, std::string& drive, std::string& folder, std::string& base,
               std::string& extension);
// drive + folder + base, then "." and the extension when it is not empty.
std::string JoinPath(std::string_view drive, std::string_view folder, std::string_view base,
                     std::string_view extension);

}  // namespace modWindows
