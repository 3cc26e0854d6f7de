#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class clsFile;

// The 80-byte big-endian header of a firmware image file (".VFW") and the name the file gets in
// the instrument's store. Only the header is read; the image behind it goes to the instrument
// as it is.
class clsVFWFile {
 public:
  static constexpr int32_t HeaderSize = 80;

  clsVFWFile();
  ~clsVFWFile();
  clsVFWFile(const clsVFWFile&) = delete;
  clsVFWFile& operator=(const clsVFWFile&) = delete;

  std::string Description;
  int16_t ImageType = 0;
  uint8_t ImageVersionMajor = 0;
  uint8_t ImageVersionMinor = 0;
  int16_t ImageVersionBuild = 0;
  int32_t imageOffset = 0;
  int32_t ImageSize = 0;
  int32_t ImageChecksum = 0;
  int16_t DeviceType = 0;
  int16_t MinHardwareVersion = 0;
  int16_t MaxHardwareVersion = 0;
  int16_t EncryptionType = 0;
  std::string WriteFile;

  // The local file, created on first use.
  clsFile& File();

  std::string FileName();
  // Closes an open file of the file object; reads nothing.
  void SetFileName(std::string_view value);
  std::string ImageTypeString() const;
  // major "." minor (2 digits) "." build (3 digits): 1, 5, 12 give "1.05.012"; a negative
  // build puts its sign before the padded digits ("-001").
  std::string ImageVersionString() const;

  // False for an empty name or a file that cannot be opened or read; a file shorter than the
  // header reads as type 0 ("None"). Never raises.
  bool ReadDiskHeader();
  // Takes the fields from the first 80 bytes of data; fewer bytes change nothing.
  void ImportHeader(const std::vector<uint8_t>& data);

 private:
  std::unique_ptr<clsFile> m_file;
  std::array<int32_t, 4> m_headerWords{};
};
