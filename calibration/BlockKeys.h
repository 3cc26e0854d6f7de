#pragma once

#include <cstddef>
#include <initializer_list>
#include <string_view>

// Key matching of the kit, element and kit-manager block readers. A line that begins with one of
// the keys (as written, with its trailing blank; an opening line after its "<") is taken by that
// key; only a line that begins with none is taken by the first key of the list that occurs
// anywhere in it. So a text value or a name that happens to hold another key
// ("TouchStoneFile /kits/Zr 50.s1p", "<VNACalKit SMA Connector Kit") still reads as its own line.
namespace BlockKeys {

// Position of the matching key in keys (0-based); keys.size() when none matches.
size_t Match(std::string_view line, std::initializer_list<std::string_view> keys);

}  // namespace BlockKeys
