/*
 * Cuts a block line's key word; a line with no blank is its own key word.
 */
#include "plot/PlotBlocks.h"

namespace PlotBlocks {

std::string_view KeyWord(std::string_view line) { return line.substr(0, line.find(' ')); }

}  // namespace PlotBlocks
