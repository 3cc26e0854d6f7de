#include "platform/PrivateProfile.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <climits>
#include <cstdlib>
#include <cstring>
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
  // Read straight into the text, sized by the file (one more byte shows its end).
  size_t have = 0;
  bytes.resize(st.st_size > 0 ? static_cast<size_t>(st.st_size) + 1 : 256);
  for (;;) {
    if (have == bytes.size()) bytes.resize(bytes.size() * 2);
    ssize_t n = ::read(fd, bytes.data() + have, bytes.size() - have);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      bytes.clear();
      errno = err;
      return false;
    }
    if (n == 0) break;
    have += static_cast<size_t>(n);
  }
  bytes.resize(have);
  ::close(fd);
  return true;
}

// The file's bytes after a leading UTF-8 byte order mark.
std::string_view WithoutMark(std::string_view bytes) {
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  return bytes;
}

// Hands each line to line(start, length, endLength) in order: its text without the line end
// ("\r\n", "\n", or nothing for a last line without one) as an offset into bytes. Stops when
// line returns false.
template <class Fn>
void ForEachLine(std::string_view bytes, Fn&& line) {
  size_t start = 0;
  const char* base = bytes.data();
  while (start < bytes.size()) {
    const void* found = std::memchr(base + start, '\n', bytes.size() - start);
    if (!found) {
      line(start, bytes.size() - start, size_t{0});
      return;
    }
    size_t lf = static_cast<size_t>(static_cast<const char*>(found) - base), stop = lf;
    if (stop > start && base[stop - 1] == '\r') --stop;
    if (!line(start, stop - start, lf + 1 - stop)) return;
    start = lf + 1;
  }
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

// Writes all of bytes; 0 or the errno.
int WriteAll(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += static_cast<size_t>(n);
  }
  return 0;
}

// Writes a fresh file beside the target (the file a link leads to) through write(fd), which
// returns 0 or an errno, and renames it over the target. Returns 0 or the errno of the step that
// failed.
template <class Write>
int ReplaceFile(const std::string& fileName, bool exists, Write&& write) {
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
  if (int err = write(fd)) {
    FileReplace::Discard(fd, temp);
    return err;
  }
  return FileReplace::Commit(fd, temp, target);
}

// The value of key in the first matching section of the file's bytes.
bool Lookup(const std::string& file, std::string_view section, std::string_view key, std::string_view& value) {
  std::string_view wantSection = Trim(section), wantKey = Trim(key);
  const std::string_view bytes = WithoutMark(file);
  bool inSection = false, seenSection = false, found = false;
  ForEachLine(bytes, [&](size_t at, size_t length, size_t) {
    const std::string_view text = bytes.substr(at, length);
    std::string_view name, k, v;
    if (SectionOf(text, name)) {
      if (seenSection && inSection) return false;  // only the first matching section counts
      inSection = IEquals(name, wantSection);
      seenSection = seenSection || inSection;
      return true;
    }
    if (!inSection || !KeyOf(text, k, v) || !IEquals(k, wantKey)) return true;
    if (v.size() >= 2 && v.front() == v.back() && (v.front() == '"' || v.front() == '\'')) v = v.substr(1, v.size() - 2);
    value = v;
    found = true;
    return false;
  });
  return found;
}

int32_t CopyValue(bool found, std::string_view value, std::string_view defaultValue, std::string& out,
                  int32_t bufferSize) {
  out.clear();
  if (bufferSize < 1) return 0;
  if (found) {
    // Plain ASCII that fits, the usual value, as it is: one character a byte.
    if (value.size() < static_cast<size_t>(bufferSize) &&
        std::all_of(value.begin(), value.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
      out.assign(value);
      return static_cast<int32_t>(value.size());
    }
    return CopyOut(BytesToText(value), out, bufferSize);
  }
  std::string_view d = defaultValue;
  while (!d.empty() && d.back() == ' ') d.remove_suffix(1);
  return CopyOut(d, out, bufferSize);
}

}  // namespace

int32_t GetPrivateProfileString(std::string_view section, std::string_view key, std::string_view defaultValue,
                                std::string& out, int32_t bufferSize, const std::string& fileName) {
  // One buffer for every single read of a thread, kept while small.
  thread_local std::string bytes;
  bool exists = false;
  std::string_view value;
  bool found = !fileName.empty() && ReadAll(fileName, bytes, exists) && exists && Lookup(bytes, section, key, value);
  int32_t n = CopyValue(found, value, defaultValue, out, bufferSize);
  if (bytes.capacity() > 65536) std::string().swap(bytes);
  return n;
}

bool WritePrivateProfileString(std::string_view section, std::string_view key, std::string_view value,
                               const std::string& fileName, int* errorNumber) {
  PrivateProfileEdit edit(fileName);
  bool ok = edit.Set(section, key, value) && edit.Commit();
  if (errorNumber) *errorNumber = ok ? 0 : edit.ErrorNumber();
  return ok;
}

PrivateProfileEdit::Spare& PrivateProfileEdit::SpareBuffers() {
  thread_local Spare spare;
  return spare;
}

PrivateProfileEdit::~PrivateProfileEdit() {
  // Kept while small; an unusually large file gives its memory back.
  constexpr size_t kKeepBytes = 65536;
  Spare& spare = SpareBuffers();
  if (m_text.capacity() <= kKeepBytes && m_text.capacity() > spare.text.capacity()) spare.text.swap(m_text);
  if (m_lines.capacity() * sizeof(EditLine) <= kKeepBytes && m_lines.capacity() > spare.lines.capacity())
    spare.lines.swap(m_lines);
}

PrivateProfileEdit::PrivateProfileEdit(std::string fileName) : m_fileName(std::move(fileName)) {
  Spare& spare = SpareBuffers();
  m_text.swap(spare.text);
  m_lines.swap(spare.lines);
  m_lines.clear();
  if (m_fileName.empty()) {
    m_error = ENOENT;
    return;
  }
  if (!ReadAll(m_fileName, m_text, m_exists)) {
    m_error = errno ? errno : EIO;
    m_text.clear();
    return;
  }
  if (WithoutMark(m_text).size() != m_text.size()) m_text.erase(0, 3);
  const std::string_view bytes = m_text;
  m_lines.reserve(static_cast<size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1);
  ForEachLine(bytes, [this](size_t at, size_t length, size_t endLength) {
    m_lines.push_back(MakeLine(at, length, endLength == 2 ? EditLine::CrLf : endLength == 1 ? EditLine::Lf : EditLine::NoEnd));
    return true;
  });
  m_eol = !m_lines.empty() && m_lines.front().end == EditLine::CrLf ? EditLine::CrLf : EditLine::Lf;
}

PrivateProfileEdit::EditLine PrivateProfileEdit::MakeLine(size_t at, size_t length, EditLine::End end) const {
  EditLine line;
  line.at = at;
  line.length = static_cast<uint32_t>(length);
  line.end = end;
  const std::string_view t = Text(line);
  auto offset = [&t](std::string_view part) { return static_cast<uint32_t>(part.data() - t.data()); };
  std::string_view name, k, v;
  if (SectionOf(t, name)) {
    line.kind = EditLine::Section;
    line.nameAt = offset(name);
    line.nameLength = static_cast<uint32_t>(name.size());
  } else if (KeyOf(t, k, v)) {
    line.kind = EditLine::Key;
    line.nameAt = offset(k);
    line.nameLength = static_cast<uint32_t>(k.size());
    line.valueAt = offset(v);
    line.valueLength = static_cast<uint32_t>(v.size());
  }
  line.blank = Trim(t).empty();
  return line;
}

PrivateProfileEdit::EditLine PrivateProfileEdit::AddLine(std::string_view text, EditLine::End end) {
  const size_t at = m_text.size();
  m_text.append(text);
  return MakeLine(at, text.size(), end);
}

int32_t PrivateProfileEdit::Get(std::string_view section, std::string_view key, std::string_view defaultValue,
                                std::string& out, int32_t bufferSize) const {
  std::string_view wantSection = Trim(section), wantKey = Trim(key), value;
  bool inSection = false, seenSection = false, found = false;
  for (const EditLine& line : m_lines) {
    if (line.kind == EditLine::Section) {
      if (seenSection && inSection) break;  // only the first matching section counts
      inSection = line.nameLength == wantSection.size() && IEquals(Name(line), wantSection);
      seenSection = seenSection || inSection;
      continue;
    }
    // The length first: most keys differ in it, and it costs no look at the text.
    if (!inSection || line.kind != EditLine::Key || line.nameLength != wantKey.size() || !IEquals(Name(line), wantKey))
      continue;
    std::string_view v = Value(line);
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
  // Where the key goes: its own line, or after the last entry of its section.
  ptrdiff_t replace = -1, insertAfter = -1;
  bool inSection = false, found = false;
  for (size_t i = 0; i < m_lines.size(); ++i) {
    const EditLine& line = m_lines[i];
    if (line.kind == EditLine::Section) {
      if (found && inSection) break;
      inSection = line.nameLength == wantSection.size() && IEquals(Name(line), wantSection);
      if (inSection) {
        found = true;
        insertAfter = static_cast<ptrdiff_t>(i);
      }
      continue;
    }
    if (!inSection) continue;
    if (line.kind == EditLine::Key && line.nameLength == wantKey.size() && IEquals(Name(line), wantKey)) {
      replace = static_cast<ptrdiff_t>(i);
      break;
    }
    if (!line.blank) insertAfter = static_cast<ptrdiff_t>(i);
  }
  // The key's new line, appended to the text and taken from there (the views above may be gone).
  const size_t at = m_text.size();
  m_text.reserve(at + wantKey.size() + 1 + value.size() + wantSection.size() + 2);
  m_text.append(wantKey);
  m_text += '=';
  m_text.append(value);
  const size_t length = m_text.size() - at;
  // A rewritten file ends every line, the last one too.
  if (!m_lines.empty() && m_lines.back().end == EditLine::NoEnd) m_lines.back().end = m_eol;
  if (replace >= 0) {
    EditLine& line = m_lines[static_cast<size_t>(replace)];
    line = MakeLine(at, length, line.end);
  } else if (found) {
    m_lines.insert(m_lines.begin() + insertAfter + 1, MakeLine(at, length, m_eol));
  } else {
    const EditLine keyLine = MakeLine(at, length, m_eol);
    if (!m_lines.empty() && !m_lines.back().blank) m_lines.push_back(AddLine("", m_eol));
    m_text += '[';
    m_text.append(wantSection);
    m_text += ']';
    m_lines.push_back(MakeLine(at + length, wantSection.size() + 2, m_eol));
    m_lines.push_back(keyLine);
  }
  m_changed = true;
  return true;
}

bool PrivateProfileEdit::Commit() {
  if (m_error) return false;
  if (!m_changed) return true;
  m_error = ReplaceFile(m_fileName, m_exists, [this](int fd) {
    // The lines go out through a buffer on the stack: a settings file in a few writes, with no
    // copy of the whole file made first.
    char buffer[4096];
    size_t used = 0;
    auto put = [&](std::string_view part) {
      if (used + part.size() > sizeof buffer) {
        if (int err = WriteAll(fd, std::string_view(buffer, used))) return err;
        used = 0;
        if (part.size() > sizeof buffer) return WriteAll(fd, part);
      }
      std::memcpy(buffer + used, part.data(), part.size());
      used += part.size();
      return 0;
    };
    for (const EditLine& line : m_lines) {
      int err = put(Text(line));
      if (!err && line.end != EditLine::NoEnd) err = put(line.end == EditLine::CrLf ? "\r\n" : "\n");
      if (err) return err;
    }
    return WriteAll(fd, std::string_view(buffer, used));
  });
  if (m_error) return false;
  m_exists = true;
  m_changed = false;
  return true;
}
