#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "foundation/EntryKeys.h"

// What the free-typing keyboard sends, in the key-sending notation: named keys in braces, "+",
// "^" and "%" holding Shift, Ctrl and Alt for the key that follows, the notation's own characters
// in braces.
namespace Kibrun {

// The pieces of text between occurrences of delimiter, empty pieces left out; none for an empty
// delimiter.
std::vector<std::string> SplitWords(std::string_view text, std::string_view delimiter);

// A character the notation uses itself ("+", "^", "%", "~", "(", ")", "[", "]", "{", "}") enclosed
// in braces; any other text as it is.
std::string QuoteKey(std::string_view character);

// The latched modifiers' prefix ("+", then "^", then "%") before keys.
std::string KeyString(const AlphaKeys& keys, std::string_view text);

// The keys a key of the keyboard sends (with the prefix); after a letter, symbol or space key the
// caller releases the modifiers. Named keys: "{BS}", "{DEL}", "{HOME}", "{END}", "{LEFT}", "{RIGHT}",
// "{HOME}+{END}" (select all), "{HOME}+{END}{DEL}" (erase).
std::string LetterKeys(const AlphaKeys& keys, int index);
std::string SymbolKeys(const AlphaKeys& keys, int index);
std::string SpaceKeys(const AlphaKeys& keys);
std::string EditKeys(const AlphaKeys& keys, EditKey key);

}  // namespace Kibrun
