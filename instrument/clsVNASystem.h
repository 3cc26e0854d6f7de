#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "instrument/clsVNAProtocol.h"
#include "platform/Event.h"

// Who and what the connected instrument is: hardware, USB descriptor, processor, fitted options,
// CPLD and firmware versions, read from its five identity records. It never sends: requests
// leave through SendPacket, which the command layer turns into messages.
class clsVNASystem {
 public:
  // Record sizes in bytes, each also the record's first field.
  static constexpr int32_t kDeviceInfoSize = 36;
  static constexpr int32_t kHardwareConfigSize = 148;
  static constexpr int32_t kUsbConfigSize = 112;
  static constexpr int32_t kVnaConfigSize = 64;
  static constexpr int32_t kFirmwareVersionSize = 24;
  static constexpr int32_t kTextWidth = 32;

  // Every number 0, every text empty.
  clsVNASystem() = default;

  // Numbers 0; Vendor, Product, Serial empty; UsbVendor, UsbProduct, UsbSerial "0"; the I/O
  // expander forgotten.
  void Clear();

  // Hardware configuration.
  int32_t HardwareVersion = 0;
  int32_t MinFirmwareVersion = 0;
  int32_t DeviceType = 0;  // 33 this analyser family, 49 the Quv instruments
  std::string Vendor;
  std::string Product;
  std::string Serial;
  int32_t HwoFLASH_A = 0;

  // Device information.
  int32_t CpuId = 0;
  int32_t CpuClock = 0;
  int32_t PartId = 0;
  int32_t BootVersion = 0;
  // The processor's unique serial, words 0..3; another index raises Subscript out of range.
  int32_t CpuSerial(int32_t index) const;
  void SetCpuSerial(int32_t index, int32_t value);

  // Instrument options.
  int32_t HwoCPLD_A = 0;
  int32_t HwoPORT_A = 0;  // fitted ports: bit 0 port 1, bit 1 port 2, bit 2 port 3
  int32_t HwoVCO_A = 0;
  int32_t HwoBIAS_A = 0;  // non-zero: bias supply fitted
  int32_t HwoBIAS_B = 0;
  int32_t HwoGEN_A = 0;
  int32_t HwoDET_A = 0;
  int32_t HwoSrate = 0;
  int32_t CpldVersion = 0;  // major bits 24..31, minor 16..23, build 0..15
  int32_t CpldMajor = 0;    // the parts of CpldVersion, set when the record is read
  int32_t CpldMinor = 0;
  int32_t CpldBuild = 0;

  // Firmware version.
  int32_t FwMajor = 0;  // bit 7 set: the bootloader runs
  int32_t FwMinor = 0;
  int32_t FwBuild = 0;
  int32_t FwMinHostMajor = 0;
  int32_t FwMinHostMinor = 0;

  // USB configuration.
  int32_t UsbVendorID = 0;
  int32_t UsbProductID = 0;
  int32_t UsbDeviceID = 0;
  std::string UsbVendor;
  std::string UsbProduct;
  std::string UsbSerial;

  // The serial port number the instrument was found on; set by the device scan only.
  int32_t ComportNumber = 0;

  bool IsBootloader() const { return (FwMajor & 128) != 0; }
  // -1, 0 or 1: the firmware against a version text "major.minor.build" (fewer parts compare
  // fewer fields; more are ignored). A bootloader compares by its version number. An empty text,
  // or a part that is no number, gives 0. Never raises.
  int32_t CompareFirmware(std::string_view val) const;

  // Put: sets the properties from the record at the start of data; fields past the end of a
  // shorter payload read as zero, bytes past the record are ignored, the size field is not
  // examined; a payload without a whole size field raises Subscript out of range and changes
  // nothing. Get: data becomes exactly the record.
  void PutHardwareConfig(const std::vector<uint8_t>& data);
  void GetHardwareConfig(std::vector<uint8_t>& data) const;
  void PutUsbConfig(const std::vector<uint8_t>& data);
  void GetUsbConfig(std::vector<uint8_t>& data) const;
  void PutDeviceInfo(const std::vector<uint8_t>& data);
  void GetDeviceInfo(std::vector<uint8_t>& data) const;
  void PutVnaConfig(const std::vector<uint8_t>& data);
  void GetVnaConfig(std::vector<uint8_t>& data) const;
  void PutFirmwareVersion(const std::vector<uint8_t>& data);
  void GetFirmwareVersion(std::vector<uint8_t>& data) const;

  // The PCA9554 I/O expander on one of the instrument's buses.
  void InstallPCA9554(int32_t busNumber, int32_t busAddress, int32_t readBits);
  void UninstallPCA9554();
  // Sends the value while an expander is installed; does nothing otherwise.
  void WritePCA9554(int32_t value);
  // The replies to the install (0x0014) and access (0x0015) commands.
  void HandleInstallPCA9554(int32_t command, int32_t action, int32_t channel, int32_t param1, int32_t param2,
                            int32_t length, const std::vector<uint8_t>& data);
  void HandleAccessPCA9554(int32_t command, int32_t action, int32_t channel, int32_t param1, int32_t param2,
                           int32_t length, const std::vector<uint8_t>& data);

  // A request for the command layer to send.
  VNAPacketEvent SendPacket;
  // The expander's handle and value as the instrument reported them.
  Event<int32_t, int32_t> PCA9554Status;

 private:
  std::array<int32_t, 4> m_cpuSerial{};
  int32_t m_pcaHandle = 0;
  int32_t m_pcaValue = 0;
};
