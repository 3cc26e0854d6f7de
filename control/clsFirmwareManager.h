#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "control/clsVFWFile.h"

class clsVNASystem;

// What the firmware and instrument file manager decides, without its window: the device
// information rows, the enabling of its commands, the upload list and its instrument names, and
// the texts of the instrument file list. The window shows what this holds.
class clsFirmwareManager {
 public:
  // One row of the device information list.
  struct InfoRow {
    std::string Item;
    std::string Value;
    bool operator==(const InfoRow&) const = default;
  };
  struct DeviceInfo {
    std::string Caption;
    std::vector<InfoRow> Rows;
  };
  struct Enabling {
    bool SendFiles = false;
    bool SendFirmware = false;
    bool VNAControls = false;
    bool Format = false;
    bool SetSerial = false;
    bool operator==(const Enabling&) const = default;
  };

  // system null: not connected (or no command layer).
  static DeviceInfo BuildDeviceInfo(bool commandLayer, bool connected, const clsVNASystem* system);
  static Enabling BuildEnabling(bool connected, bool bootloader);
  // The bits 0..2 of the port word as "1 x 3".
  static std::string PortsText(int32_t portWord);

  // Instrument file list texts. Fields that are no hexadecimal number give an empty text.
  static std::string FatDateText(std::string_view hexDate);
  static std::string FatTimeText(std::string_view hexTime);
  // Hexadecimal text to a number; false when it is none.
  static bool ParseHex(std::string_view text, int64_t& value);
  // Digits grouped by "," in threes, whatever the locale ("###,###,##0").
  static std::string Grouped(int64_t value);
  // "n Files; s Bytes" CR LF "f bytes free"; sizes that are no number add nothing.
  static std::string FileStatsText(const std::vector<std::string>& hexSizes, int64_t freeSpace);
  // "Image" for VFW, "Properties" for CAL (any case), "DOCUMENT" otherwise.
  static std::string IconFor(std::string_view extension);

  // A name that Save may write inside its folder: not empty, not "." or "..", no "/", "\",
  // NUL or control character.
  static bool IsPlainFileName(std::string_view name);
  // The text Set Serial Nr may send: at most 32 bytes of printable Latin-1 (the text is UTF-8).
  static bool IsValidSerial(std::string_view text);

  // The upload list.
  struct UploadRow {
    std::string Key;  // full local name
    std::unique_ptr<clsVFWFile> File;
    int64_t Size = 0;
    bool Checked = true;
    bool Blue = false;
    // Column texts: "File", "Size", "Type", "Version", "Description", "MinHW", "MaxHW", "FW file".
    std::vector<std::string> Columns() const;
  };
  const std::vector<UploadRow>& UploadRows() const { return m_upload; }
  std::vector<UploadRow>& UploadRows() { return m_upload; }
  // Adds each readable file as a ticked row (a missing one is left out silently, a name already
  // on the list is skipped), then names every row for the instrument. Returns the count added.
  int32_t AddFiles(const std::vector<std::string>& names);
  void ClearUpload() { m_upload.clear(); }
  // VB/VF/VK/VC with a counter per family over the whole list, or the own file name.
  void AssignWriteFiles();

 private:
  std::vector<UploadRow> m_upload;
};
