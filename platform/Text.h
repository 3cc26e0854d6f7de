#pragma once

#include <string>
#include <string_view>
#include <vector>

// Text is UTF-8 inside the program. Bytes from files or the wire that are not valid UTF-8 are
// taken as Latin-1 (one byte, one character), as files of the original platform were.
std::string BytesToText(std::string_view bytes);
// Latin-1 bytes (the instrument's wire text) to UTF-8 and back; characters above U+00FF become "?".
std::string Latin1ToUtf8(std::string_view bytes);
std::string Utf8ToLatin1(std::string_view text);

// ASCII-only letter case, as used for keys, tags and commands.
std::string UCase(std::string_view s);
std::string LCase(std::string_view s);
bool IEquals(std::string_view a, std::string_view b);

// Split as the original runtime did: an empty text gives no element; every delimiter separates,
// so two blanks in a row give an empty element.
std::vector<std::string> Split(std::string_view text, std::string_view delimiter = " ");
