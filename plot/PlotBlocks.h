#pragma once

#include <string>
#include <string_view>

#include "platform/Error.h"

// What the three plot block readers share: a line is known by its first blank-separated word, and
// a value that does not convert becomes an error that names the reader and the line.
namespace PlotBlocks {

// The first blank-separated word of a line ("<Plot", "Index", "!Plot").
std::string_view KeyWord(std::string_view line);

// Runs convert; an Error it raises comes back with the reader's source and the line named.
template <class Fn>
auto Convert(std::string_view source, std::string_view line, Fn convert) -> decltype(convert()) {
  try {
    return convert();
  } catch (const Error& e) {
    throw Error(e.Number, std::string(source), e.Description + " in line \"" + std::string(line) + "\"");
  }
}

}  // namespace PlotBlocks
