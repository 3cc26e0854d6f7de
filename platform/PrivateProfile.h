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
  ~PrivateProfileEdit();
  PrivateProfileEdit(const PrivateProfileEdit&) = delete;
  PrivateProfileEdit& operator=(const PrivateProfileEdit&) = delete;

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
  // A line of the file: where its text lies in m_text, its end, and what it is, taken once: a
  // section line (name), a key line (name and value), or other. Lines set or added have their text
  // appended to m_text, so a whole file needs no more than one buffer.
  struct EditLine {
    size_t at = 0;
    uint32_t length = 0;
    enum End : uint8_t { NoEnd, Lf, CrLf } end = NoEnd;  // "" only for a last line without one
    enum Kind : uint8_t { Other, Section, Key } kind = Other;
    bool blank = true;
    // Where the name and the value lie in the line's text.
    uint32_t nameAt = 0, nameLength = 0, valueAt = 0, valueLength = 0;
  };
  std::string_view Text(const EditLine& line) const { return std::string_view(m_text).substr(line.at, line.length); }
  std::string_view Name(const EditLine& line) const { return Text(line).substr(line.nameAt, line.nameLength); }
  std::string_view Value(const EditLine& line) const { return Text(line).substr(line.valueAt, line.valueLength); }
  // The line whose text is m_text from at on, length long.
  EditLine MakeLine(size_t at, size_t length, EditLine::End end) const;
  // Appends text to m_text as the text of a line.
  EditLine AddLine(std::string_view text, EditLine::End end);
  // The buffers of the thread's last finished edit, so that reading and saving the same file again
  // and again does not cost fresh memory each time.
  struct Spare {
    std::string text;
    std::vector<EditLine> lines;
  };
  static Spare& SpareBuffers();
  std::string m_fileName;
  std::string m_text;
  std::vector<EditLine> m_lines;
  EditLine::End m_eol = EditLine::Lf;  // the file's own line end, for lines added
  bool m_exists = false;
  bool m_changed = false;
  int m_error = 0;
};
