#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Error.h"

class clsFile;

// The tagged text block format shared by every persisting class: "<Tag Name", field lines
// "Key Value", nested blocks, "!Tag"; lines end in CR LF, reals with "." and Booleans as
// True/False. Writers go through the append buffer, readers through ReadLine.
namespace modVNAFuncs {

// The version every writer of this program puts on a versioned block.
constexpr const char* kFileVersion = "1.1";

// When line opens a block ("<Tag ..."), reads and drops lines up to the first line holding "!Tag"
// as a whole word; otherwise does nothing. The end of the file ends the skip quietly.
void SkipFileBlock(clsFile& file, std::string_view line);

void WriteBlockStart(clsFile& file, std::string_view tag, std::string_view name);
void WriteBlockEnd(clsFile& file, std::string_view tag);
void WriteVersion(clsFile& file);
void WriteText(clsFile& file, std::string_view key, std::string_view value);
void WriteInt(clsFile& file, std::string_view key, int64_t value);
void WriteReal(clsFile& file, std::string_view key, double value);
void WriteBool(clsFile& file, std::string_view key, bool value);
// One line of its own (a list element), CR LF appended.
void WriteLine(clsFile& file, std::string_view line);

// The words of a line split at single blanks.
std::vector<std::string> Words(std::string_view line);
std::string FirstWord(std::string_view line);
// The text behind the first blank (a text value, or the name on an opening line); empty if none.
std::string RestOfLine(std::string_view line);
// "<tag" as the line's first word.
bool IsBlockStart(std::string_view line, std::string_view tag);
// "!tag" as the line's first word.
bool IsBlockEnd(std::string_view line, std::string_view tag);
// Takes the version from a "FileVersion x" line; a version later than this program's raises
// "This file version x requires a later software version." with the block's source.
void CheckFileVersion(std::string_view line, std::string_view source);
// The error of a block of measured data cut short: "Unexpected End of File".
Error UnexpectedEndOfFile(std::string_view source);

}  // namespace modVNAFuncs
