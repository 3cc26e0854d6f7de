/*
 * Holds the bookkeeping for one file read. StartRead resets the counters and empties the buffer.
 * HandleReadData places each reply's bytes at their offset relative to FileOffset and advances
 * BytesRead and Eof. TakeData hands over exactly BytesRead bytes.
 */
#include "instrument/clsVNACommandFile.h"

#include <algorithm>

void clsVNACommandFile::StartRead(const std::string& file, int32_t offset, int32_t length) {
  FileName = file;
  FileOffset = offset;
  BytesToRead = length;
  BytesRead = 0;
  CurrentReadSize = 0;
  Eof = false;
  // The buffer grows with the bytes that arrive: a large request sizes nothing in advance.
  m_buffer.clear();
}

bool clsVNACommandFile::HandleReadData(int32_t length, int32_t offset, const std::vector<uint8_t>& data,
                                       int32_t dataOffset) {
  const int64_t rel = int64_t{offset} - FileOffset;
  if (rel < 0) return false;
  int64_t n = length;
  // Clamps the piece to what the read still wants: with BytesToRead 100, BytesRead 90 and length
  // 20, n becomes 10.
  if (int64_t{BytesRead} + length > BytesToRead) n = int64_t{BytesToRead} - BytesRead;
  if (n <= 0) {
    Eof = true;
    return true;
  }
  if (rel + n > BytesToRead) return false;
  // A reply never gives more bytes than it carries.
  if (dataOffset < 0 || int64_t{dataOffset} + n > static_cast<int64_t>(data.size())) return false;
  if (static_cast<int64_t>(m_buffer.size()) < rel + n) m_buffer.resize(static_cast<size_t>(rel + n), 0);
  std::copy_n(data.begin() + dataOffset, static_cast<size_t>(n), m_buffer.begin() + static_cast<std::ptrdiff_t>(rel));
  BytesRead += static_cast<int32_t>(n);
  // The read continues only after a full piece while bytes are still wanted: with CurrentReadSize
  // 2000, a piece of 1500 ends it.
  Eof = !(n >= CurrentReadSize && BytesRead < BytesToRead);
  return true;
}

std::vector<uint8_t> clsVNACommandFile::TakeData() {
  std::vector<uint8_t> out = std::move(m_buffer);
  m_buffer.clear();
  // The buffer is sized by the highest offset written, so it is cut or padded to the byte count.
  out.resize(static_cast<size_t>(BytesRead), 0);
  return out;
}
