#include "platform/PrivateProfile.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/FileReplace.h"
#include "platform/Text.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && (IsBlank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// The whole file; false when it exists but cannot be read. A missing file reads as empty.
bool ReadAll(const std::string& name, std::string& bytes, bool& exists) {
  bytes.clear();
  exists = false;
  int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR;
  struct stat st{};
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    int err = S_ISDIR(st.st_mode) ? EISDIR : errno;
    ::close(fd);
    errno = err;
    return false;
  }
  exists = true;
  char buf[16384];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      errno = err;
      return false;
    }
    if (n == 0) break;
    bytes.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return true;
}

struct Line {
  std::string_view text;  // without its line end
  std::string_view end;   // "\r\n", "\n" or "" for a last line without one
};

std::vector<Line> SplitLines(std::string_view bytes) {
  std::vector<Line> lines;
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  size_t start = 0;
  while (start < bytes.size()) {
    size_t lf = bytes.find('\n', start);
    if (lf == std::string_view::npos) {
      lines.push_back({bytes.substr(start), {}});
      break;
    }
    size_t stop = lf;
    if (stop > start && bytes[stop - 1] == '\r') --stop;
    lines.push_back({bytes.substr(start, stop - start), bytes.substr(stop, lf + 1 - stop)});
    start = lf + 1;
  }
  return lines;
}

// The section named by a "[...]" line, or false for other lines.
bool SectionOf(std::string_view line, std::string_view& name) {
  std::string_view t = Trim(line);
  if (t.empty() || t.front() != '[') return false;
  t.remove_prefix(1);
  size_t close = t.find(']');
  name = Trim(close == std::string_view::npos ? t : t.substr(0, close));
  return true;
}

// The key and value of a "key=value" line; false for comments and lines without "=".
bool KeyOf(std::string_view line, std::string_view& key, std::string_view& value) {
  std::string_view t = Trim(line);
  if (t.empty() || t.front() == ';') return false;
  size_t eq = t.find('=');
  if (eq == std::string_view::npos) return false;
  key = Trim(t.substr(0, eq));
  value = Trim(t.substr(eq + 1));
  return true;
}

// The first count characters of UTF-8 text (whole characters only).
std::string FirstChars(std::string_view text, size_t count) {
  size_t i = 0, chars = 0;
  while (i < text.size() && chars < count) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 1;
    i = std::min(text.size(), i + n);
    ++chars;
  }
  return std::string(text.substr(0, i));
}

int32_t CopyOut(std::string_view text, std::string& out, int32_t bufferSize) {
  out = FirstChars(text, static_cast<size_t>(bufferSize - 1));
  int32_t chars = 0;
  for (unsigned char c : out)
    if ((c & 0xC0) != 0x80) ++chars;
  return chars;
}

// Writes bytes to a fresh file beside the target (the file a link leads to) and renames it over
// the target. Returns 0 or the errno of the step that failed.
int ReplaceFile(const std::string& fileName, const std::string& bytes, bool exists) {
  const std::string target = FileReplace::SaveTarget(fileName);
  FileReplace::RemoveLeftovers(target);
  mode_t mode = 0;
  if (exists) {
    struct stat st{};
    if (::stat(target.c_str(), &st) == 0) mode = st.st_mode & 07777;
  }
  std::string temp;
  int fd = FileReplace::CreateTemporary(target, mode, temp);
  if (fd < 0) return errno ? errno : EIO;
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      FileReplace::Discard(fd, temp);
      return err;
    }
    done += static_cast<size_t>(n);
  }
  return FileReplace::Commit(fd, temp, target);
}

// The value of key in the first matching section of the file's bytes.
bool Lookup(const std::string& bytes, std::string_view section, std::string_view key, std::string_view& value) {
  std::string_view wantSection = Trim(section), wantKey = Trim(key);
  bool inSection = false, seenSection = false;
  for (const Line& line : SplitLines(bytes)) {
    std::string_view name, k, v;
    if (SectionOf(line.text, name)) {
      if (seenSection && inSection) break;  // only the first matching section counts
      inSection = IEquals(name, wantSection);
      seenSection = seenSection || inSection;
      continue;
    }
    if (!inSection || !KeyOf(line.text, k, v) || !IEquals(k, wantKey)) continue;
    if (v.size() >= 2 && v.front() == v.back() && (v.front() == '"' || v.front() == '\'')) v = v.substr(1, v.size() - 2);
    value = v;
    return true;
  }
  return false;
}

int32_t CopyValue(bool found, std::string_view value, std::string_view defaultValue, std::string& out,
                  int32_t bufferSize) {
  out.clear();
  if (bufferSize < 1) return 0;
  if (found) return CopyOut(BytesToText(value), out, bufferSize);
  std::string_view d = defaultValue;
  while (!d.empty() && d.back() == ' ') d.remove_suffix(1);
  return CopyOut(d, out, bufferSize);
}

}  // namespace

int32_t GetPrivateProfileString(std::string_view section, std::string_view key, std::string_view defaultValue,
                                std::string& out, int32_t bufferSize, const std::string& fileName) {
  std::string bytes;
  bool exists = false;
  std::string_view value;
  bool found = !fileName.empty() && ReadAll(fileName, bytes, exists) && exists && Lookup(bytes, section, key, value);
  return CopyValue(found, value, defaultValue, out, bufferSize);
}

bool WritePrivateProfileString(std::string_view section, std::string_view key, std::string_view value,
                               const std::string& fileName, int* errorNumber) {
  PrivateProfileEdit edit(fileName);
  bool ok = edit.Set(section, key, value) && edit.Commit();
  if (errorNumber) *errorNumber = ok ? 0 : edit.ErrorNumber();
  return ok;
}

PrivateProfileEdit::PrivateProfileEdit(std::string fileName) : m_fileName(std::move(fileName)) {
  std::string bytes;
  if (m_fileName.empty()) {
    m_error = ENOENT;
    return;
  }
  if (!ReadAll(m_fileName, bytes, m_exists)) {
    m_error = errno ? errno : EIO;
    return;
  }
  for (const Line& line : SplitLines(bytes)) m_lines.push_back(MakeLine(std::string(line.text), std::string(line.end)));
  m_eol = !m_lines.empty() && m_lines.front().end == "\r\n" ? "\r\n" : "\n";
}

PrivateProfileEdit::EditLine PrivateProfileEdit::MakeLine(std::string text, std::string end) {
  EditLine line;
  line.text = std::move(text);
  line.end = std::move(end);
  const std::string_view t = line.text;
  auto at = [&t](std::string_view part) { return static_cast<uint32_t>(part.data() - t.data()); };
  std::string_view name, k, v;
  if (SectionOf(t, name)) {
    line.kind = EditLine::Section;
    line.nameAt = at(name);
    line.nameLength = static_cast<uint32_t>(name.size());
  } else if (KeyOf(t, k, v)) {
    line.kind = EditLine::Key;
    line.nameAt = at(k);
    line.nameLength = static_cast<uint32_t>(k.size());
    line.valueAt = at(v);
    line.valueLength = static_cast<uint32_t>(v.size());
  }
  line.blank = Trim(t).empty();
  return line;
}

int32_t PrivateProfileEdit::Get(std::string_view section, std::string_view key, std::string_view defaultValue,
                                std::string& out, int32_t bufferSize) const {
  std::string_view wantSection = Trim(section), wantKey = Trim(key), value;
  bool inSection = false, seenSection = false, found = false;
  for (const EditLine& line : m_lines) {
    if (line.kind == EditLine::Section) {
      if (seenSection && inSection) break;  // only the first matching section counts
      inSection = IEquals(line.Name(), wantSection);
      seenSection = seenSection || inSection;
      continue;
    }
    if (!inSection || line.kind != EditLine::Key || !IEquals(line.Name(), wantKey)) continue;
    std::string_view v = line.Value();
    if (v.size() >= 2 && v.front() == v.back() && (v.front() == '"' || v.front() == '\'')) v = v.substr(1, v.size() - 2);
    value = v;
    found = true;
    break;
  }
  return CopyValue(found, value, defaultValue, out, bufferSize);
}

bool PrivateProfileEdit::Set(std::string_view section, std::string_view key, std::string_view value) {
  if (m_error) return false;
  std::string_view wantSection = Trim(section), wantKey = Trim(key);
  if (wantKey.empty()) {
    m_error = EINVAL;
    return false;
  }
  std::string newLine = std::string(wantKey) + "=" + std::string(value);
  // Where the key goes: its own line, or after the last entry of its section.
  ptrdiff_t replace = -1, insertAfter = -1;
  bool inSection = false, found = false;
  for (size_t i = 0; i < m_lines.size(); ++i) {
    const EditLine& line = m_lines[i];
    if (line.kind == EditLine::Section) {
      if (found && inSection) break;
      inSection = IEquals(line.Name(), wantSection);
      if (inSection) {
        found = true;
        insertAfter = static_cast<ptrdiff_t>(i);
      }
      continue;
    }
    if (!inSection) continue;
    if (line.kind == EditLine::Key && IEquals(line.Name(), wantKey)) {
      replace = static_cast<ptrdiff_t>(i);
      break;
    }
    if (!line.blank) insertAfter = static_cast<ptrdiff_t>(i);
  }
  // A rewritten file ends every line, the last one too.
  if (!m_lines.empty() && m_lines.back().end.empty()) m_lines.back().end = m_eol;
  if (replace >= 0) {
    EditLine& line = m_lines[static_cast<size_t>(replace)];
    line = MakeLine(std::move(newLine), std::move(line.end));
  } else if (found) {
    m_lines.insert(m_lines.begin() + insertAfter + 1, MakeLine(std::move(newLine), m_eol));
  } else {
    if (!m_lines.empty() && !m_lines.back().blank) m_lines.push_back(MakeLine("", m_eol));
    m_lines.push_back(MakeLine("[" + std::string(wantSection) + "]", m_eol));
    m_lines.push_back(MakeLine(std::move(newLine), m_eol));
  }
  m_changed = true;
  return true;
}

bool PrivateProfileEdit::Commit() {
  if (m_error) return false;
  if (!m_changed) return true;
  std::string bytes;
  size_t size = 0;
  for (const EditLine& line : m_lines) size += line.text.size() + line.end.size();
  bytes.reserve(size);
  for (const EditLine& line : m_lines) {
    bytes += line.text;
    bytes += line.end;
  }
  m_error = ReplaceFile(m_fileName, bytes, m_exists);
  if (m_error) return false;
  m_exists = true;
  m_changed = false;
  return true;
}
