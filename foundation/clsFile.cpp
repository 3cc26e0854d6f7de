/*
 * Wraps one POSIX file descriptor behind name parts that are joined into a full name only when it
 * is read. FOpen either opens the file itself or, for CREATE_ALWAYS and TRUNCATE_EXISTING, a
 * temporary file next to the target, which FClose commits through FileReplace and FDiscard drops.
 * Bytes go out directly through FWrite, or are gathered by AppendChunk and written at the end of
 * the file by WriteAppendBuffer. The first failed write is kept in m_writeFailure, and later
 * writes and the close raise it again. ReadLine keeps its own 64 KiB block state apart from the
 * descriptor position that FRead, GetChunk and FSeek use, and Spawn starts programs and keeps a
 * watcher on the last one.
 */
#include "foundation/clsFile.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <utility>

#include "foundation/modHelpers.h"
#include "foundation/modWindows.h"
#include "platform/Error.h"
#include "platform/FileReplace.h"
#include "platform/StartedProgram.h"
#include "platform/Text.h"

// Passed to posix_spawn so each started program gets this process's environment.
extern char** environ;

namespace {

// The buffer is written out only once it holds more than this; 9,998 buffered characters plus a
// 5-character chunk make 10,003 and trigger a write.
constexpr size_t kAppendLimit = 10000;
// Each ReadLine block holds at most this many bytes.
constexpr int64_t kReadBlock = 65536;

[[noreturn]] void NotOpen(const char* source) { throw Error::Object(203, source, "File not open"); }
[[noreturn]] void SysError(const char* source, int err) { throw Error::System(err, source); }

// A failed system call on a named file: the system's error with the file's name in front of its text.
Error FileError(const char* source, int err, const std::string& name) {
  Error e = Error::System(err, source);
  // With an empty name the system's error is returned as it is, with no ": " prefix.
  if (name.empty()) return e;
  return Error(e.Number, e.Source, name + ": " + e.Description);
}

int OpenFlags(uint32_t access) {
  // Neither bit set falls back to read-only; GENERIC_READ | GENERIC_WRITE (0xC0000000) gives
  // O_RDWR.
  bool r = (access & GENERIC_READ) != 0, w = (access & GENERIC_WRITE) != 0;
  if (r && w) return O_RDWR;
  if (w) return O_WRONLY;
  return O_RDONLY;
}

int OpenPlain(const std::string& name, int flags) {
  // O_CLOEXEC keeps the descriptor out of programs started by Spawn; mode 0666, less the umask,
  // only counts when O_CREAT creates the file.
  int fd = ::open(name.c_str(), flags | O_CLOEXEC, 0666);
  if (fd < 0) return -1;
  struct stat st{};
  // A folder can be opened read-only on POSIX, so fstat catches it here and it fails with EISDIR,
  // both for FileExists and for FOpen.
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    errno = EISDIR;
    return -1;
  }
  return fd;
}

// Splits a parameter text into words at blanks; double quotes group words and are removed.
std::vector<std::string> SplitParameters(std::string_view params) {
  std::vector<std::string> words;
  std::string cur;
  bool inQuotes = false, have = false;
  // A quote also marks a word as present, so `a "b c" d` gives a, b c and d, and `""` alone gives
  // one empty word.
  for (char c : params) {
    if (c == '"') {
      inQuotes = !inQuotes;
      have = true;
    } else if ((c == ' ' || c == '\t') && !inQuotes) {
      if (have) words.push_back(cur);
      cur.clear();
      have = false;
    } else {
      cur += c;
      have = true;
    }
  }
  if (have) words.push_back(cur);
  return words;
}

timespec ToTimespec(DateValue d) {
  timespec ts{};
  // Whole seconds only; tv_nsec stays 0.
  ts.tv_sec = UnixFromDate(d);
  return ts;
}

}  // namespace

clsFile::clsFile() = default;

clsFile::~clsFile() {
  // A destructor must not throw, so a failing close or discard is swallowed here.
  try {
    // A save abandoned by an exception, or one whose writing failed, must not replace the previous file.
    if (!m_tempName.empty() && (std::uncaught_exceptions() > m_uncaughtAtOpen || m_writeFailure)) FDiscard();
    else FClose();
  } catch (...) {
  }
}

void clsFile::RebuildName() {
  // The part setters only set m_partsChanged; name and title are joined here on the next read, so
  // several setters in a row cost one join.
  if (!m_partsChanged) return;
  m_fullName = modWindows::JoinPath(m_drive, m_folder, m_base, m_extension);
  m_title = modWindows::JoinPath("", "", m_base, m_extension);
  m_partsChanged = false;
}

std::string clsFile::FileName() {
  RebuildName();
  return m_fullName;
}

void clsFile::SetFileName(std::string_view value) {
  // Every name setter closes first, so renaming an open file commits or closes it under the old
  // name.
  FClose();
  m_fullName = std::string(value);
  // The full name is kept as given and its parts split from it, so no rebuild is needed
  // afterwards.
  modWindows::SplitPath(value, m_drive, m_folder, m_base, m_extension);
  m_title = modWindows::JoinPath("", "", m_base, m_extension);
  m_partsChanged = false;
}

std::string clsFile::FileTitle() {
  RebuildName();
  return m_title;
}

void clsFile::SetFileTitle(std::string_view value) {
  FClose();
  std::string d, f;
  // Only base and extension come from value; its drive and folder go to the locals and are
  // dropped, so the file keeps its own path.
  modWindows::SplitPath(value, d, f, m_base, m_extension);
  m_partsChanged = true;
}

void clsFile::SetFileBase(std::string_view value) {
  FClose();
  m_base = std::string(value);
  m_partsChanged = true;
}

void clsFile::SetFilePath(std::string_view value) {
  FClose();
  std::string v(value);
  // A path written with backslashes (stored by the original platform) keeps its own separator.
  if (!v.empty() && v.back() != '/' && v.back() != '\\')
    v += (v.find('\\') != std::string::npos && v.find('/') == std::string::npos) ? '\\' : '/';
  // Only drive and folder are taken. "C:\data" gets "\", "/home/x" gets "/", and a value that uses
  // both separators gets "/"; base and extension stay as they were.
  std::string b, e;
  modWindows::SplitPath(v, m_drive, m_folder, b, e);
  m_partsChanged = true;
}

void clsFile::SetFileExtension(std::string_view value) {
  FClose();
  m_extension = std::string(value);
  m_partsChanged = true;
}

bool clsFile::FileExists() {
  std::string name = FileName();
  // Existence here means the file opens for reading, so a file without read permission counts as
  // absent.
  if (name.empty()) return false;
  int fd = OpenPlain(name, O_RDONLY);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

std::string clsFile::FilterName(std::string_view name) {
  std::string r(name);
  for (char& c : r)
    if (std::strchr("/\\:.*?<>|\"", c) && c != '\0') c = '-';
  return r;
}

void clsFile::FOpen(uint32_t accessMode, int32_t createMode) {
  constexpr const char* src = "clsFile.FOpen";
  // Opening an open object raises 202, so the existing handle is never lost.
  if (m_fd != -1) throw Error::Object(202, src, "File already open");
  std::string name = FileName();
  // An empty name fails as ENOENT before any open is tried.
  if (name.empty()) SysError(src, ENOENT);
  int flags = OpenFlags(accessMode);
  bool viaTemp = false;
  // CREATE_NEW fails with EEXIST when the file exists, OPEN_ALWAYS creates a missing file,
  // TRUNCATE_EXISTING requires the file and then writes through a temporary like CREATE_ALWAYS,
  // and any other value opens an existing file only.
  switch (createMode) {
    case CREATE_NEW: flags |= O_CREAT | O_EXCL; break;
    case CREATE_ALWAYS: viaTemp = true; break;
    case OPEN_ALWAYS: flags |= O_CREAT; break;
    case TRUNCATE_EXISTING: {
      struct stat st{};
      if (::stat(name.c_str(), &st) != 0) throw FileError(src, errno, name);
      viaTemp = true;
      break;
    }
    case OPEN_EXISTING:
    default: break;
  }
  int fd = -1;
  if (viaTemp) {
    // A linked file stays a link: its target is what gets replaced.
    std::string target = FileReplace::SaveTarget(name);
    struct stat st{};
    bool exists = ::stat(target.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) throw FileError(src, EISDIR, name);
    FileReplace::RemoveLeftovers(target);
    std::string temp;
    // The temporary file gets the existing target's permission bits, including setuid, setgid and
    // sticky (07777), or 0 when the target does not exist yet.
    fd = FileReplace::CreateTemporary(target, exists ? (st.st_mode & 07777) : 0, temp);
    if (fd < 0) throw FileError(src, errno, name);
    m_tempName = temp;
    m_targetName = target;
  } else {
    fd = OpenPlain(name, flags);
    if (fd < 0) throw FileError(src, errno, name);
  }
  // m_moveToEnd makes the first buffered write seek to the end. m_uncaughtAtOpen lets the
  // destructor tell an exception that began after the open from one already in flight.
  m_fd = fd;
  m_accessMode = accessMode;
  m_endOfFile = false;
  m_moveToEnd = true;
  m_crSeen = false;
  m_writeFailure.reset();
  m_uncaughtAtOpen = std::uncaught_exceptions();
}

void clsFile::WriteFailed(const char* source, int err) {
  // When writing through a temporary file, the error names the real target rather than the
  // temporary name.
  Error e = FileError(source, err, m_targetName.empty() ? FileName() : m_targetName);
  m_writeFailure = e;
  throw e;
}

void clsFile::WriteAppendBuffer() {
  if (m_appendBuffer.empty()) return;
  constexpr const char* src = "clsFile.PutChunk";
  if (m_fd == -1) NotOpen(src);
  // Nothing more is written once a write has failed; the stored error is raised again.
  if (m_writeFailure) throw *m_writeFailure;
  // FOpen, FSeek, GetChunk and FFlush set m_moveToEnd, so buffered text always lands at the end
  // even after the pointer moved. It is cleared afterwards, so later flushes continue where the
  // last one stopped.
  if (m_moveToEnd) {
    if (::lseek(m_fd, 0, SEEK_END) < 0) WriteFailed("clsFile.FSeek", errno);
  }
  m_moveToEnd = false;
  size_t done = 0;
  while (done < m_appendBuffer.size()) {
    ssize_t n = ::write(m_fd, m_appendBuffer.data() + done, m_appendBuffer.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Keep what was not written, so nothing of the text is lost.
      int err = errno;
      m_appendBuffer.erase(0, done);
      WriteFailed(src, err);
    }
    done += static_cast<size_t>(n);
  }
  m_appendBuffer.clear();
}

void clsFile::FClose() {
  if (m_fd == -1) return;
  constexpr const char* src = "clsFile.FClose";
  // Temp and target are moved out first, so a later destructor or close cannot commit or discard
  // the same temporary file again.
  const std::string temp = std::move(m_tempName), target = std::move(m_targetName);
  m_tempName.clear();
  m_targetName.clear();
  std::optional<Error> failure;
  try {
    WriteAppendBuffer();
  } catch (const Error& e) {
    failure = e;
  }
  // A failure from an earlier write counts even when the buffer was empty.
  if (!failure && m_writeFailure) failure = m_writeFailure;
  const int fd = m_fd;
  m_appendBuffer.clear();
  m_writeFailure.reset();
  // The object is closed before anything below can throw.
  ResetClosed();
  // After a failed write the object is failed: what was written goes, and the close says why.
  if (failure) {
    if (!temp.empty()) FileReplace::Discard(fd, temp);
    else ::close(fd);
    // The error keeps its number and text but reports FClose as its source.
    throw Error(failure->Number, src, failure->Description);
  }
  if (temp.empty()) {
    // EINTR from close is not treated as a failure.
    if (::close(fd) != 0 && errno != EINTR) throw FileError(src, errno, FileName());
    return;
  }
  // Commit returns 0 on success or an errno value, which names the file in the raised error.
  if (int err = FileReplace::Commit(fd, temp, target)) throw FileError(src, err, FileName());
}

void clsFile::FDiscard() {
  if (m_fd == -1) return;
  // A plain file with no failure closes normally, which writes the buffer and may raise. Otherwise
  // the temporary file or the handle goes, the buffered text is dropped, and nothing is raised.
  if (m_tempName.empty() && !m_writeFailure) {
    FClose();
    return;
  }
  if (!m_tempName.empty()) FileReplace::Discard(m_fd, m_tempName);
  else ::close(m_fd);
  m_tempName.clear();
  m_targetName.clear();
  m_appendBuffer.clear();
  m_writeFailure.reset();
  ResetClosed();
}

void clsFile::ResetClosed() {
  m_fd = -1;
  m_accessMode = 0;
  m_endOfFile = false;
  m_block.clear();
  m_fileLength = 0;
  m_blockPos = 0;
  m_consumed = 0;
}

void clsFile::FFlush() {
  if (m_fd == -1) return;
  WriteAppendBuffer();
  if (m_writeFailure) throw *m_writeFailure;
  // EINVAL, from descriptors that cannot be synced, is ignored. m_moveToEnd makes the next
  // buffered write seek to the end again.
  if (::fsync(m_fd) != 0 && errno != EINVAL) WriteFailed("clsFile.FFlush", errno);
  m_moveToEnd = true;
}

void clsFile::OpenForCall(bool& opened) {
  // Opens read-only only when closed, and reports that through opened so the caller closes again
  // afterwards.
  opened = false;
  if (m_fd == -1) {
    FOpen(GENERIC_READ, OPEN_EXISTING);
    opened = true;
  }
}

int64_t clsFile::FileSize() {
  bool opened;
  OpenForCall(opened);
  struct stat st{};
  // While writing through a temporary file, this is the size of the temporary file, not of the old
  // one.
  if (::fstat(m_fd, &st) != 0) throw FileError("clsFile.FileSize", errno, FileName());
  if (opened) FClose();
  return static_cast<int64_t>(st.st_size);
}

void clsFile::FDelete() {
  // Closing first commits pending writes before the unlink; a file that does not exist, or cannot
  // be read, is left without error.
  FClose();
  if (!FileExists()) return;
  if (::unlink(FileName().c_str()) != 0) throw FileError("clsFile.FDelete", errno, FileName());
}

void clsFile::GetTimeStamp(DateValue* creation, DateValue* lastAccess, DateValue* lastWrite) {
  constexpr const char* src = "clsFile.GetTimeStamp";
  bool opened;
  OpenForCall(opened);
  struct statx sx{};
  // With AT_EMPTY_PATH and an empty path, statx reads the open descriptor. File systems without a
  // birth time leave STATX_BTIME out of stx_mask, and the last write stands in for it.
  if (::statx(m_fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) throw FileError(src, errno, FileName());
  auto born = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime.tv_sec : sx.stx_mtime.tv_sec;
  if (creation) *creation = DateFromUnix(static_cast<std::time_t>(born));
  if (lastAccess) *lastAccess = DateFromUnix(static_cast<std::time_t>(sx.stx_atime.tv_sec));
  if (lastWrite) *lastWrite = DateFromUnix(static_cast<std::time_t>(sx.stx_mtime.tv_sec));
  if (opened) FClose();
}

void clsFile::SetTimeStamp(DateValue created, DateValue lastAccess, DateValue lastWrite) {
  constexpr const char* src = "clsFile.SetTimeStamp";
  if (created == 0) throw Error::Object(200, src, "No time specified");
  // Zeros take the value before: (d, 0, 0) sets both times to d, and (d, a, 0) sets the last write
  // to a.
  if (lastAccess == 0) lastAccess = created;
  if (lastWrite == 0) lastWrite = lastAccess;
  bool opened = false;
  if (m_fd == -1) {
    FOpen(GENERIC_WRITE, OPEN_EXISTING);
    opened = true;
  } else if (m_accessMode != GENERIC_WRITE) {
    throw Error::Object(201, src, "File open with wrong access mode");
  }
  // futimens takes the last access first and the last write second.
  timespec times[2] = {ToTimespec(lastAccess), ToTimespec(lastWrite)};
  if (::futimens(m_fd, times) != 0) throw FileError(src, errno, FileName());
  if (opened) FClose();
}

int64_t clsFile::FSeek(int32_t seekMethod, int64_t distance) {
  constexpr const char* src = "clsFile.FSeek";
  // Set before the checks, so even a failed seek sends the next buffered write to the end.
  m_moveToEnd = true;
  if (m_fd == -1) NotOpen(src);
  // A negative distance is refused, so FILE_CURRENT and FILE_END only move forward. An unknown
  // method counts as FILE_BEGIN.
  if (distance < 0) throw FileError(src, EINVAL, FileName());
  int whence = seekMethod == FILE_END ? SEEK_END : seekMethod == FILE_CURRENT ? SEEK_CUR : SEEK_SET;
  off_t r = ::lseek(m_fd, static_cast<off_t>(distance), whence);
  if (r < 0) throw FileError(src, errno, FileName());
  return static_cast<int64_t>(r);
}

bool clsFile::FillBlock() {
  // Reads no further than the length FileSize gave at the first ReadLine. A 100,000-byte file
  // gives blocks of 65,536 and 34,464 bytes, and a third call finds n = 0 and returns false.
  int64_t n = std::min(kReadBlock, m_fileLength - m_consumed);
  if (n <= 0) {
    m_block.clear();
    return false;
  }
  m_block.resize(static_cast<size_t>(n));
  size_t got = 0;
  while (got < static_cast<size_t>(n)) {
    ssize_t r = ::read(m_fd, m_block.data() + got, static_cast<size_t>(n) - got);
    if (r < 0) {
      if (errno == EINTR) continue;
      throw FileError("clsFile.ReadLine", errno, FileName());
    }
    // A file that shrank since its length was taken ends the block early at the real end.
    if (r == 0) break;
    got += static_cast<size_t>(r);
  }
  m_block.resize(got);
  m_blockPos = 0;
  // Positions found in the old block mean nothing in the new one.
  m_nextCrKnown = false;
  m_consumed += static_cast<int64_t>(got);
  return got > 0;
}

namespace {

// The bytes of a line made text in place; a line of plain ASCII, the usual content of data files,
// stays as it is.
void LineText(std::string& line) {
  const char* p = line.data();
  const size_t n = line.size();
  size_t k = 0;
  uint64_t high = 0;  // the top bits of eight bytes at a time, in four independent chains
  uint64_t h1 = 0, h2 = 0, h3 = 0;
  // ORing whole words keeps the top bit of every byte that had it. memcpy avoids unaligned reads,
  // and since all eight byte lanes are tested, byte order does not matter.
  for (; k + 32 <= n; k += 32) {
    uint64_t w[4];
    std::memcpy(w, p + k, sizeof w);
    high |= w[0];
    h1 |= w[1];
    h2 |= w[2];
    h3 |= w[3];
  }
  high |= h1 | h2 | h3;
  for (; k + 8 <= n; k += 8) {
    uint64_t w;
    std::memcpy(&w, p + k, sizeof w);
    high |= w;
  }
  for (; k < n; ++k) high |= static_cast<unsigned char>(p[k]);
  // 0x80 in each lane tests the top bit of every byte; only then does the line go through
  // BytesToText.
  if ((high & 0x8080808080808080ULL) != 0) line = BytesToText(line);
}

}  // namespace

std::string clsFile::ReadLine() {
  std::string line;
  ReadLineInto(line);
  return line;
}

void clsFile::ReadLineInto(std::string& line) {
  if (m_fd == -1) NotOpen("clsFile.ReadLine");
  m_endOfFile = false;
  line.clear();
  // Copies the span into line without any of its LFs.
  auto appendNoLf = [&line](const char* p, size_t len) {
    const char* end = p + len;
    while (p < end) {
      const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
      if (!lf) {
        line.append(p, end);
        return;
      }
      line.append(p, lf);
      p = lf + 1;
    }
  };
  // A length of 0 means reading has not started, since ResetClosed sets it. An empty file returns
  // an empty line with EndOfFile true, and does so again on every call.
  if (m_fileLength == 0) {
    m_fileLength = FileSize();
    m_consumed = 0;
    if (!FillBlock()) {
      m_endOfFile = true;
      return;
    }
  }
  for (;;) {
    const char* base = m_block.data();
    size_t len = m_block.size();
    // The position is clamped, so an empty block left at the end searches nothing.
    size_t pos = std::min(m_blockPos, len);
    // The first CR at or after pos. A search that found none, or found one not yet passed, still
    // holds for the rest of the block, so every byte of a block is searched once.
    if (!m_nextCrKnown || m_nextCr < pos || m_nextCr > len) {
      const char* found = static_cast<const char*>(std::memchr(base + pos, '\r', len - pos));
      m_nextCr = found ? static_cast<size_t>(found - base) : len;
      m_nextCrKnown = true;
    }
    if (m_nextCr < len) {
      const size_t cr = m_nextCr;
      // From the first CR on, a lone LF no longer ends lines for the rest of the file.
      // "a\r\nb\r\n" gives "a", then "b", the LF after each CR being skipped at the start of the
      // next line.
      m_crSeen = true;
      // The LF of a CR LF pair leads the next line: passed over before the search for others.
      if (pos < cr && base[pos] == '\n') ++pos;
      appendNoLf(base + pos, cr - pos);
      m_blockPos = cr + 1;
      LineText(line);
      return;
    }
    // Before any CR, an LF ends the line: "a\nb" gives "a", then "b" with EndOfFile true.
    if (!m_crSeen) {
      const char* lf = static_cast<const char*>(std::memchr(base + pos, '\n', len - pos));
      if (lf) {
        line.append(base + pos, lf);
        m_blockPos = static_cast<size_t>(lf - base) + 1;
        LineText(line);
        return;
      }
    }
    // With no line end in the rest of the block, the rest joins line and the next block continues
    // it, so a line, or a CR LF pair, may span blocks.
    appendNoLf(base + pos, len - pos);
    m_blockPos = len;
    // At the end of the data, the text collected so far is the last line. A call after that
    // returns an empty line with EndOfFile true.
    if (!FillBlock()) {
      m_blockPos = 0;
      m_endOfFile = true;
      LineText(line);
      return;
    }
  }
}

int32_t clsFile::FRead(int32_t bytesToRead, uint8_t* buffer) {
  constexpr const char* src = "clsFile.FRead";
  if (m_fd == -1) NotOpen(src);
  // A count of zero or less reads nothing. Otherwise reading stops at the end of the file and
  // returns fewer bytes, from the descriptor position and not from ReadLine's block.
  if (bytesToRead <= 0) return 0;
  size_t got = 0;
  while (got < static_cast<size_t>(bytesToRead)) {
    ssize_t r = ::read(m_fd, buffer + got, static_cast<size_t>(bytesToRead) - got);
    if (r < 0) {
      if (errno == EINTR) continue;
      throw FileError(src, errno, FileName());
    }
    if (r == 0) break;
    got += static_cast<size_t>(r);
  }
  return static_cast<int32_t>(got);
}

int32_t clsFile::FRead(int32_t bytesToRead, std::vector<uint8_t>& buffer) {
  // The count is capped at the vector's size, so 100 bytes asked of a 64-byte vector reads at most
  // 64.
  if (bytesToRead > static_cast<int32_t>(buffer.size())) bytesToRead = static_cast<int32_t>(buffer.size());
  return FRead(bytesToRead, buffer.data());
}

int32_t clsFile::FWrite(int32_t bytesToWrite, const uint8_t* buffer) {
  constexpr const char* src = "clsFile.FWrite";
  if (m_fd == -1) NotOpen(src);
  // Bytes go straight out at the current position; text still in the append buffer is written
  // later, so it comes after these bytes.
  if (m_writeFailure) throw *m_writeFailure;
  if (bytesToWrite <= 0) return 0;
  size_t done = 0;
  while (done < static_cast<size_t>(bytesToWrite)) {
    ssize_t r = ::write(m_fd, buffer + done, static_cast<size_t>(bytesToWrite) - done);
    if (r < 0) {
      if (errno == EINTR) continue;
      WriteFailed(src, errno);
    }
    done += static_cast<size_t>(r);
  }
  return static_cast<int32_t>(done);
}

int32_t clsFile::FWrite(int32_t bytesToWrite, const std::vector<uint8_t>& buffer) {
  if (bytesToWrite > static_cast<int32_t>(buffer.size())) bytesToWrite = static_cast<int32_t>(buffer.size());
  return FWrite(bytesToWrite, buffer.data());
}

std::string clsFile::GetChunk(int64_t offset, int32_t bytesToRead) {
  constexpr const char* src = "clsFile.GetChunk";
  if (m_fd == -1) NotOpen(src);
  m_moveToEnd = true;
  // The seek is absolute, and m_moveToEnd sends later buffered text back to the end.
  if (offset < 0 || ::lseek(m_fd, static_cast<off_t>(offset), SEEK_SET) < 0)
    throw FileError(src, offset < 0 ? EINVAL : errno, FileName());
  // A count of zero or less gives an empty string after the seek; near the end of the file fewer
  // bytes come back.
  std::string s(bytesToRead > 0 ? static_cast<size_t>(bytesToRead) : 0, '\0');
  size_t got = 0;
  while (got < s.size()) {
    ssize_t r = ::read(m_fd, s.data() + got, s.size() - got);
    if (r < 0) {
      if (errno == EINTR) continue;
      throw FileError(src, errno, FileName());
    }
    if (r == 0) break;
    got += static_cast<size_t>(r);
  }
  s.resize(got);
  return s;
}

void clsFile::AppendChunk(std::string_view chunk) {
  m_appendBuffer.append(chunk);
  // Smaller amounts stay in memory until a later chunk, FFlush or FClose writes them.
  if (m_appendBuffer.size() > kAppendLimit) WriteAppendBuffer();
}

std::string clsFile::TempPath() const {
  const char* t = std::getenv("TMPDIR");
  // TMPDIR when it is set and not empty, else /tmp; a value of 1024 characters or more raises 205.
  std::string p = (t && *t) ? t : "/tmp";
  if (p.size() >= 1024) throw Error::Object(205, "clsFile.TempPath", "Buffer too small");
  if (p.back() != '/') p += '/';
  return p;
}

void clsFile::Spawn(const std::vector<std::string>& argv, const std::string& workDir, bool searchPath,
                    const char* source, bool objectErrorOnFailure) {
  std::vector<char*> args;
  // The pointers stay valid while argv lives, which covers the spawn. The const_cast only fits the
  // char* array that posix_spawn takes.
  for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  if (!workDir.empty()) posix_spawn_file_actions_addchdir_np(&fa, workDir.c_str());
  pid_t pid = 0;
  // With searchPath, posix_spawnp looks args[0] up in PATH; without it, args[0] is used as a path.
  // The working folder is changed in the child before exec.
  int rc = searchPath ? posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ)
                      : posix_spawn(&pid, args[0], &fa, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) {
    // Name the program that could not be started, and why.
    if (objectErrorOnFailure)
      throw Error::Object(204, source, std::string("Kan applicatie niet openen.") + "\r\n" +
                                           FileError(source, rc, argv[0]).Description);
    throw FileError(source, rc, argv[0]);
  }
  // glibc reports a failed chdir or exec in the child as the result of the spawn itself.
  m_pid = static_cast<int32_t>(pid);
  // Each start replaces m_pid and m_program, so only the last program can be waited for.
  m_program = StartedProgram::Watch(pid);
}

void clsFile::FOpenApplication(int32_t, std::string_view parameters, std::string_view workDir) {
  // The window handle is not used. The file's own name is the program, not looked up in PATH.
  std::vector<std::string> argv{FileName()};
  for (auto& w : SplitParameters(parameters)) argv.push_back(w);
  std::string dir = workDir.empty() ? FilePath() : std::string(workDir);
  Spawn(argv, dir, false, "clsFile.FOpenApplication", false);
}

bool clsFile::WaitForInputIdle(int32_t milliseconds) {
  if (!m_program) return false;
  // Ended meanwhile: it never came to wait for input.
  return !m_program->WaitEnd(std::chrono::milliseconds(std::clamp(milliseconds, 0, 100)));
}

void clsFile::FOpenFileApplication(int32_t, std::string_view appName, std::string_view parameters) {
  std::vector<std::string> argv;
  if (!appName.empty()) {
    argv.emplace_back(appName);
    argv.push_back(FileName());
    for (auto& w : SplitParameters(parameters)) argv.push_back(w);
  } else {
    // The desktop's handler takes the file alone; it refuses anything more.
    argv.emplace_back("xdg-open");
    argv.push_back(FileName());
  }
  // The program is looked up in PATH, the file's folder is the working folder, and a failure
  // raises +204.
  Spawn(argv, FilePath(), true, "clsFile.FOpenApplication", true);
}

void clsFile::ShowApp(int32_t) {}
