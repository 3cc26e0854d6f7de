#pragma once

#include <cstdint>
#include <string>
#include <unistd.h>

// A fuzz input as a file: readers of the program take files, not buffers. Targets that write
// their input back pass a folder in memory (see MemoryFolder), where saving costs no disk sync.
class FuzzInputFile {
 public:
  FuzzInputFile(const uint8_t* data, size_t size, const char* tag, const char* folder = "/tmp") {
    std::string tmpl = std::string(folder) + "/torvan-fuzz-" + tag + "-XXXXXX";
    int fd = mkstemp(tmpl.data());
    if (fd < 0) return;
    size_t done = 0;
    while (done < size) {
      ssize_t n = write(fd, data + done, size - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    close(fd);
    m_path = tmpl;
  }
  ~FuzzInputFile() {
    if (!m_path.empty()) unlink(m_path.c_str());
  }
  FuzzInputFile(const FuzzInputFile&) = delete;
  FuzzInputFile& operator=(const FuzzInputFile&) = delete;

  // /dev/shm when the system has it, else /tmp.
  static const char* MemoryFolder() { return access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp"; }

  // Empty when the file could not be made.
  const std::string& Path() const { return m_path; }

 private:
  std::string m_path;
};
