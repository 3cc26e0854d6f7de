#include "platform/FileReplace.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FileReplace {

namespace {

constexpr std::string_view kTempMark = ".tmp";
constexpr size_t kHexDigits = 8;

std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string NameOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsUpperHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

std::string RandomHex() {
  static std::mt19937 rng{std::random_device{}()};
  static constexpr char digits[] = "0123456789ABCDEF";
  uint32_t v = rng();
  std::string s(kHexDigits, '0');
  for (size_t i = 0; i < kHexDigits; ++i) s[kHexDigits - 1 - i] = digits[(v >> (4 * i)) & 0xF];
  return s;
}

// Removes path when it is a temporary file of ours that no writer holds.
bool RemoveIfAbandoned(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  bool removed = false;
  struct stat held{}, named{};
  if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
    // Still the same file under that name: a writer that renamed it meanwhile has moved on.
    if (::lstat(path.c_str(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino)
      removed = ::unlink(path.c_str()) == 0;
  }
  ::close(fd);
  return removed;
}

// The folder is read in pieces into a buffer on the stack: every save looks for leftovers, and a
// directory stream's own buffer would be a large allocation each time.
int RemoveMatching(const std::string& folder, std::string_view fileName) {
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return 0;
  int removed = 0;
  alignas(dirent64) char buffer[4096];
  for (;;) {
    ssize_t n = ::getdents64(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    for (ssize_t at = 0; at < n;) {
      const auto* e = reinterpret_cast<const dirent64*>(buffer + at);
      at += e->d_reclen;
      if (IsTemporaryName(e->d_name, fileName) && RemoveIfAbandoned(folder + e->d_name)) ++removed;
    }
  }
  ::close(fd);
  return removed;
}

}  // namespace

std::string SaveTarget(const std::string& name) {
  std::string path = name;
  // A bound on the chain, as the system's own resolution has (ELOOP).
  for (int hop = 0; hop < 40; ++hop) {
    struct stat st{};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char buf[PATH_MAX];
    ssize_t n = ::readlink(path.c_str(), buf, sizeof buf - 1);
    if (n <= 0) return path;
    std::string next(buf, static_cast<size_t>(n));
    path = next.front() == '/' ? next : FolderOf(path) + next;
  }
  return path;
}

bool IsTemporaryName(std::string_view entry, std::string_view fileName) {
  const size_t tail = kTempMark.size() + kHexDigits;
  if (entry.size() < 2 + tail || entry.front() != '.') return false;
  std::string_view mark = entry.substr(entry.size() - tail, kTempMark.size());
  if (mark != kTempMark) return false;
  for (char c : entry.substr(entry.size() - kHexDigits))
    if (!IsUpperHex(c)) return false;
  std::string_view middle = entry.substr(1, entry.size() - 1 - tail);
  return fileName.empty() ? !middle.empty() : middle == fileName;
}

int CreateTemporary(const std::string& target, mode_t mode, std::string& tempName) {
  const std::string folder = FolderOf(target), name = NameOf(target);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string temp = folder + "." + name + std::string(kTempMark) + RandomHex();
    int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return -1;
    }
    struct stat st{};
    // A cleaner that took it between creation and lock has removed it: take another name.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &st) != 0 || st.st_nlink == 0) {
      ::close(fd);
      continue;
    }
    if (mode != 0 && ::fchmod(fd, mode) != 0) {
      int err = errno;
      Discard(fd, temp);
      errno = err;
      return -1;
    }
    tempName = temp;
    return fd;
  }
  errno = EEXIST;
  return -1;
}

int Commit(int fd, const std::string& tempName, const std::string& target) {
  int err = 0;
  if (::fsync(fd) != 0) err = errno;
  if (!err && ::rename(tempName.c_str(), target.c_str()) != 0) err = errno;
  if (err) {
    Discard(fd, tempName);
    return err;
  }
  // The rename itself lasts only once the folder is written; a failure here loses nothing now.
  std::string folder = FolderOf(target);
  int dfd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    (void)::fsync(dfd);
    ::close(dfd);
  }
  ::close(fd);  // the lock goes with it, after the temporary name is gone
  return 0;
}

void Discard(int fd, const std::string& tempName) {
  ::unlink(tempName.c_str());
  if (fd >= 0) ::close(fd);
}

int RemoveLeftovers(const std::string& target) { return RemoveMatching(FolderOf(target), NameOf(target)); }

int RemoveLeftoversIn(const std::string& folder) {
  std::string f = folder;
  if (!f.empty() && f.back() != '/') f += '/';
  return RemoveMatching(f, {});
}

}  // namespace FileReplace
