#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One read of an instrument file in progress: what it wants, what has arrived, and the size of the
// request now outstanding. The data are placed by their file offset; BytesRead counts bytes in
// the order they arrive.
class clsVNACommandFile {
 public:
  std::string FileName;         // also its key among the reads in progress (letter case ignored)
  int32_t BytesToRead = 0;      // the most bytes this read delivers
  int32_t BytesRead = 0;        // received so far
  int32_t FileOffset = 0;       // where the read starts in the file
  int32_t CurrentReadSize = 0;  // bytes asked for by the request outstanding
  bool Eof = false;             // the read has ended (EOF itself is a macro of the C library)
  // Restarts after the instrument asked for smaller pieces (bounded by the command layer).
  int32_t Retries = 0;
  // Loop time (ms) when the outstanding request went out.
  uint32_t RequestedAtMs = 0;

  // The bytes received so far, placed by file offset (grown as they arrive, never beyond
  // BytesToRead).
  const std::vector<uint8_t>& Data() const { return m_buffer; }

  // Starts a read of at most length bytes from offset.
  void StartRead(const std::string& file, int32_t offset, int32_t length);
  // Takes one reply: length bytes at file offset, found in data from dataOffset on. False when
  // they do not fit the read (before its start, past its end, or more than data holds); True
  // otherwise, with Eof set when the read has ended (a short piece, nothing more, or all read).
  bool HandleReadData(int32_t length, int32_t offset, const std::vector<uint8_t>& data, int32_t dataOffset);
  // The bytes read, exactly BytesRead of them.
  std::vector<uint8_t> TakeData();

 private:
  std::vector<uint8_t> m_buffer;
};
