#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Settings files of the INI kind, read and written one key at a time with nothing cached (or a
// group of keys at a time through PrivateProfileEdit): "[Section]" lines followed by "Key=Value" lines; lines starting with ";" are comments.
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
// the old file whole (a symbolic link stays a link; its target is replaced). Returns false when
// the file could not be read or written, with the system's error number in errorNumber.
bool WritePrivateProfileString(std::string_view section, std::string_view key, std::string_view value,
                               const std::string& fileName, int* errorNumber = nullptr);

// A group of changes to one settings file: read once when made, changed in memory, written once
// by Commit, so that the file goes from its old content to its new content in one step. Reads
// through Get see the changes made so far.
class PrivateProfileEdit {
 public:
  explicit PrivateProfileEdit(std::string fileName);

  // As GetPrivateProfileString, from the content as changed so far.
  int32_t Get(std::string_view section, std::string_view key, std::string_view defaultValue, std::string& out,
              int32_t bufferSize) const;
  // As WritePrivateProfileString, in memory; false when the file could not be read or the key is empty.
  bool Set(std::string_view section, std::string_view key, std::string_view value);
  // Writes the changed content once; nothing when unchanged. False when it could not be written.
  bool Commit();
  bool Changed() const { return m_changed; }
  const std::string& FileName() const { return m_fileName; }
  // The system's error number of the failed read or write; 0 when none failed.
  int ErrorNumber() const { return m_error; }

 private:
  struct EditLine {
    std::string text;  // without its line end
    std::string end;   // "\r\n", "\n", or "" for a last line without one
    // What the text is, taken once: a section line (name), a key line (name and value), or other.
    enum Kind : uint8_t { Other, Section, Key } kind = Other;
    bool blank = true;
    // Where the name and the value lie in text.
    uint32_t nameAt = 0, nameLength = 0, valueAt = 0, valueLength = 0;
    std::string_view Name() const { return std::string_view(text).substr(nameAt, nameLength); }
    std::string_view Value() const { return std::string_view(text).substr(valueAt, valueLength); }
  };
  static EditLine MakeLine(std::string text, std::string end);
  std::string m_fileName;
  std::vector<EditLine> m_lines;
  std::string m_eol = "\n";  // the file's own line end, for lines added
  bool m_exists = false;
  bool m_changed = false;
  int m_error = 0;
};
