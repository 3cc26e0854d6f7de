#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Settings files of the INI kind, read and written one key at a time with nothing cached:
// "[Section]" lines followed by "Key=Value" lines; lines starting with ";" are comments.
// Section and key names ignore letter case (ASCII) and surrounding blanks; the first matching
// section and the first matching key in it win. Files written by other programs may end lines in
// CR LF or LF; bytes that are not UTF-8 read as Latin-1.

// Copies the value of key in section into out and returns the number of characters copied. The
// value loses its surrounding blanks and tabs, then one pair of matching surrounding quotes
// (" or '). A missing file, section or key gives defaultValue without its trailing blanks. At
// most bufferSize - 1 characters come back (a longer text is cut); bufferSize < 1 gives nothing.
int32_t GetPrivateProfileString(std::string_view section, std::string_view key, std::string_view defaultValue,
                                std::string& out, int32_t bufferSize, const std::string& fileName);

// Sets key in section to value, adding the key at the end of its section, the section at the end
// of the file and the file itself when missing; every other line stays as it was. The file is
// written under a temporary name in its folder and renamed into place, so a failed write leaves
// the old file whole. Returns false when the file could not be read or written.
bool WritePrivateProfileString(std::string_view section, std::string_view key, std::string_view value,
                               const std::string& fileName);
