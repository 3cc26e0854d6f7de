/*
 * Decodes the fixed-size header at the start of a firmware image file into the object's public
 * fields, and gives text forms of the image type and version. ReadDiskHeader opens the file
 * through the lazily created clsFile, reads HeaderSize bytes and passes them to ImportHeader only
 * when the full header arrived. ImportHeader reads big-endian fields at fixed offsets, and it
 * clears the description and header words when the type is zero or out of range.
 */
#include "control/clsVFWFile.h"

#include <cstdio>

#include "foundation/clsFile.h"
#include "platform/Text.h"

namespace {

// The byte at `at` is the most significant; the caller keeps at + 1 inside the data.
int16_t BigEndian16(const std::vector<uint8_t>& d, size_t at) {
  return static_cast<int16_t>(static_cast<uint16_t>((d[at] << 8) | d[at + 1]));
}

int32_t BigEndian32(const std::vector<uint8_t>& d, size_t at) {
  uint32_t v = (uint32_t{d[at]} << 24) | (uint32_t{d[at + 1]} << 16) | (uint32_t{d[at + 2]} << 8) | d[at + 3];
  return static_cast<int32_t>(v);
}

// Decimal with the digits padded by leading zeros to width; a minus sign goes in front of the
// padding ("-001"), as a "000" number format writes a negative value.
std::string Padded(int32_t value, int width) {
  char buf[24];
  long long v = value;
  std::snprintf(buf, sizeof buf, "%s%0*lld", v < 0 ? "-" : "", width, v < 0 ? -v : v);
  return buf;
}

}  // namespace

clsVFWFile::clsVFWFile() = default;
clsVFWFile::~clsVFWFile() = default;

clsFile& clsVFWFile::File() {
  // Created on first use, so FileName, SetFileName and ReadDiskHeader all share one clsFile.
  if (!m_file) m_file = std::make_unique<clsFile>();
  return *m_file;
}

std::string clsVFWFile::FileName() { return File().FileName(); }

void clsVFWFile::SetFileName(std::string_view value) { File().SetFileName(value); }

std::string clsVFWFile::ImageTypeString() const {
  switch (ImageType) {
    case 0: return "None";
    case 1: return "Boot";
    case 2: return "App";
    case 3:
    case 4:
    case 5: return "Control";
    case 6: return "CPLD";
    default: return "Unknown";
  }
}

std::string clsVFWFile::ImageVersionString() const {
  // Major 2, minor 5 and build 7 give "2.05.007".
  return std::to_string(ImageVersionMajor) + "." + Padded(ImageVersionMinor, 2) + "." + Padded(ImageVersionBuild, 3);
}

bool clsVFWFile::ReadDiskHeader() {
  if (FileName().empty()) return false;
  ImageType = 0;
  clsFile& f = File();
  bool ok = false;
  try {
    f.FOpen(GENERIC_READ, OPEN_EXISTING);
    std::vector<uint8_t> buffer(HeaderSize);
    int32_t got = f.FRead(HeaderSize, buffer.data());
    // A short read still returns true, with ImageType left at 0 from above.
    if (got == HeaderSize) ImportHeader(buffer);
    ok = true;
  } catch (...) {
    ok = false;
  }
  // The close runs even after a failed read, and a failing close makes the result false.
  try {
    if (f.IsOpen()) f.FClose();
  } catch (...) {
    ok = false;
  }
  return ok;
}

void clsVFWFile::ImportHeader(const std::vector<uint8_t>& data) {
  // Shorter data leaves every field as it was.
  if (data.size() < static_cast<size_t>(HeaderSize)) return;
  // The description is at most 32 bytes and stops at the first NUL.
  size_t len = 0;
  while (len < 32 && data[len] != 0) ++len;
  // The description is 8-bit text, read as Latin-1 like the instrument's wire text.
  Description = Latin1ToUtf8(std::string_view(reinterpret_cast<const char*>(data.data()), len));
  for (size_t i = 0; i < 4; ++i) m_headerWords[i] = BigEndian32(data, 32 + 4 * i);
  ImageType = BigEndian16(data, 48);
  // Out-of-range types count as none, so the rest of the header is ignored.
  if (ImageType < 0 || ImageType > 6) ImageType = 0;
  if (ImageType == 0) {
    Description.clear();
    m_headerWords = {};
    return;
  }
  // Major and minor are single bytes, 0 to 255.
  ImageVersionMajor = data[52];
  ImageVersionMinor = data[53];
  ImageVersionBuild = BigEndian16(data, 54);
  imageOffset = BigEndian32(data, 56);
  ImageSize = BigEndian32(data, 60);
  ImageChecksum = BigEndian32(data, 64);
  DeviceType = BigEndian16(data, 68);
  MinHardwareVersion = BigEndian16(data, 70);
  MaxHardwareVersion = BigEndian16(data, 72);
  EncryptionType = BigEndian16(data, 74);
}
