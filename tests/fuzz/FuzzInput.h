#pragma once

#include <cstdint>
#include <string>
#include <unistd.h>

// A fuzz input as a file: readers of the program take files, not buffers.
class FuzzInputFile {
 public:
  FuzzInputFile(const uint8_t* data, size_t size, const char* tag) {
    std::string tmpl = std::string("/tmp/torvan-fuzz-") + tag + "-XXXXXX";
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

  // Empty when the file could not be made.
  const std::string& Path() const { return m_path; }

 private:
  std::string m_path;
};
