/*
 * Reads and writes the line-based block format. Every writer builds one complete line (a text, a
 * blank, a value and CR LF) and hands it to the file's append buffer as a single chunk. The
 * readers split, test and skip lines that ReadLine has delivered. IsBlockStart and IsBlockEnd
 * accept a tag only as the whole first word after "<" or "!", which matches what WriteBlockStart
 * and WriteBlockEnd produce.
 */
#include "foundation/modVNAFuncs.h"

#include "foundation/clsFile.h"
#include "foundation/modHelpers.h"
#include "platform/Numeric.h"
#include "platform/Text.h"

namespace modVNAFuncs {

void SkipFileBlock(clsFile& file, std::string_view line) {
  if (line.empty() || line[0] != '<') return;
  size_t blank = line.find(' ');
  // The tag is the text between "<" and the first blank, or the rest of the line when there is no
  // blank: "<Trace T1" gives "!Trace" as the end mark.
  std::string word(line.substr(1, blank == std::string_view::npos ? std::string_view::npos : blank - 1));
  std::string endMark = "!" + word;
  for (;;) {
    if (file.EndOfFile()) return;
    std::string l = file.ReadLine();
    // Only the first occurrence on each line is tested, and it may stand anywhere in the line.
    // "!TraceSet" does not end a "Trace" block, because a character other than a blank follows the
    // mark.
    size_t p = l.find(endMark);
    if (p == std::string::npos) continue;
    size_t after = p + endMark.size();
    if (after == l.size() || l[after] == ' ') return;
  }
}

namespace {
void Put(clsFile& file, std::string_view a, std::string_view b, std::string_view c = {}) {
  std::string s;
  s.reserve(a.size() + b.size() + c.size() + 2);
  s.append(a).append(b).append(c).append("\r\n");
  file.AppendChunk(s);
}
}  // namespace

void WriteBlockStart(clsFile& file, std::string_view tag, std::string_view name) {
  // An empty name still leaves the blank, giving "<tag ", which IsBlockStart accepts.
  std::string s = "<";
  s.append(tag).append(" ");
  Put(file, s, name);
}

void WriteBlockEnd(clsFile& file, std::string_view tag) { Put(file, "!", tag); }

void WriteVersion(clsFile& file) { Put(file, "FileVersion ", kFileVersion); }

void WriteText(clsFile& file, std::string_view key, std::string_view value) { Put(file, key, " ", value); }

void WriteInt(clsFile& file, std::string_view key, int64_t value) { Put(file, key, " ", std::to_string(value)); }

void WriteReal(clsFile& file, std::string_view key, double value) { Put(file, key, " ", DblToStr(value)); }

void WriteBool(clsFile& file, std::string_view key, bool value) { Put(file, key, " ", BoolStr(value)); }

void WriteLine(clsFile& file, std::string_view line) { Put(file, line, {}); }

std::vector<std::string> Words(std::string_view line) { return Split(line, " "); }

std::string FirstWord(std::string_view line) {
  size_t b = line.find(' ');
  return std::string(line.substr(0, b));
}

std::string RestOfLine(std::string_view line) {
  size_t b = line.find(' ');
  if (b == std::string_view::npos) return {};
  // Everything after the first blank is returned, further blanks included, so a text value
  // containing blanks comes back whole.
  return std::string(line.substr(b + 1));
}

bool IsBlockStart(std::string_view line, std::string_view tag) {
  if (line.size() < tag.size() + 1 || line[0] != '<' || line.substr(1, tag.size()) != tag) return false;
  // The tag must be followed by the line's end or a blank: "<Trace" and "<Trace x" match tag
  // "Trace", "<Traces" does not.
  return line.size() == tag.size() + 1 || line[tag.size() + 1] == ' ';
}

bool IsBlockEnd(std::string_view line, std::string_view tag) {
  if (line.size() < tag.size() + 1 || line[0] != '!' || line.substr(1, tag.size()) != tag) return false;
  return line.size() == tag.size() + 1 || line[tag.size() + 1] == ' ';
}

void CheckFileVersion(std::string_view line, std::string_view source) {
  auto w = Words(line);
  // A line without a version word compares an empty version.
  std::string version = w.size() > 1 ? w[1] : std::string();
  if (CompareVersion(kFileVersion, version) == 1)
    throw Error::Object(0, std::string(source),
                        "This file version " + version + " requires a later software version.");
}

Error UnexpectedEndOfFile(std::string_view source) {
  return Error::Object(0, std::string(source), "Unexpected End of File");
}

}  // namespace modVNAFuncs
