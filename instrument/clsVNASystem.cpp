/*
 * Converts between the instrument's five fixed-size identity records and the fields of
 * clsVNASystem, and drives a PCA9554 I/O expander through command packets. Each Put reads
 * big-endian words and fixed-width texts from byte 4 on, and each Get writes the same fields in
 * the same order into a zeroed image that starts with the record size. A Put and its Get must
 * therefore list the fields identically. The expander's handle is known only once the install
 * reply arrives; until then writes are dropped. Both replies report the handle and value through
 * PCA9554Status.
 */
#include "instrument/clsVNASystem.h"

#include "instrument/modVNAFuncs.h"
#include "platform/Error.h"
#include "platform/Numeric.h"
#include "platform/Text.h"

using modVNAFuncs::GetFixedText;
using modVNAFuncs::GetLongBE;
using modVNAFuncs::PutFixedText;
using modVNAFuncs::PutLongBE;

namespace {

// A new record image: all zero, its size in the first field; pos stands behind the size.
std::vector<uint8_t> NewRecord(int32_t size, int32_t& pos) {
  // Bytes that no field writes stay zero. The VNA config writes nine words after the size, filling
  // bytes 0..39 of 64. The hardware record fills 116 of its 148 bytes. The USB, device-info and
  // firmware records are filled exactly.
  std::vector<uint8_t> image(static_cast<size_t>(size), 0);
  pos = 0;
  PutLongBE(image, pos, size);
  return image;
}

}  // namespace

void clsVNASystem::Clear() {
  // A default instance resets everything by whole-object assignment, including the private CPU
  // serial words, the expander handle and value, and ComportNumber.
  clsVNASystem cleared;
  cleared.UsbVendor = "0";
  cleared.UsbProduct = "0";
  cleared.UsbSerial = "0";
  *this = cleared;  // assigning an event keeps who listens to it
}

int32_t clsVNASystem::CpuSerial(int32_t index) const {
  // The check comes first so that a bad index raises the runtime error rather than indexing the
  // array.
  if (index < 0 || index > 3) throw Error::Runtime(RtErr::SubscriptOutOfRange, "clsVNASystem.CpuSerial");
  return m_cpuSerial[static_cast<size_t>(index)];
}

void clsVNASystem::SetCpuSerial(int32_t index, int32_t value) {
  if (index < 0 || index > 3) throw Error::Runtime(RtErr::SubscriptOutOfRange, "clsVNASystem.CpuSerial");
  m_cpuSerial[static_cast<size_t>(index)] = value;
}

int32_t clsVNASystem::CompareFirmware(std::string_view val) const {
  std::vector<std::string> parts = Split(val, ".");
  // Masking bit 7 lets a bootloader compare by its plain number, so FwMajor 0x81 compares as 1.
  const int32_t mine[3] = {FwMajor & ~128, FwMinor, FwBuild};
  try {
    for (size_t k = 0; k < parts.size() && k < 3; ++k) {
      // A non-numeric part raises inside CLng. Every earlier part was equal, so the catch returns
      // 0.
      int32_t theirs = CLng(parts[k]);
      if (mine[k] < theirs) return -1;
      if (mine[k] > theirs) return 1;
    }
  } catch (const Error&) {
    // A part that is no number ends the comparison undecided.
  }
  return 0;
}

void clsVNASystem::PutHardwareConfig(const std::vector<uint8_t>& payload) {
  // A short payload reads as zeros past its end; an unusable one raises before anything changes.
  const std::vector<uint8_t> data =
      modVNAFuncs::RecordImage(payload, kHardwareConfigSize, "clsVNASystem.PutHardwareConfig");
  // Reading starts at byte 4, behind the size word, and follows the record's field order exactly.
  int32_t pos = 4;  // the size field is not examined
  HardwareVersion = GetLongBE(data, pos);
  MinFirmwareVersion = GetLongBE(data, pos);
  DeviceType = GetLongBE(data, pos);
  Vendor = GetFixedText(data, pos, kTextWidth);
  Product = GetFixedText(data, pos, kTextWidth);
  Serial = GetFixedText(data, pos, kTextWidth);
  HwoFLASH_A = GetLongBE(data, pos);
}

void clsVNASystem::GetHardwareConfig(std::vector<uint8_t>& data) const {
  int32_t pos;
  std::vector<uint8_t> image = NewRecord(kHardwareConfigSize, pos);
  PutLongBE(image, pos, HardwareVersion);
  PutLongBE(image, pos, MinFirmwareVersion);
  PutLongBE(image, pos, DeviceType);
  PutFixedText(image, pos, Vendor, kTextWidth);
  PutFixedText(image, pos, Product, kTextWidth);
  PutFixedText(image, pos, Serial, kTextWidth);
  PutLongBE(image, pos, HwoFLASH_A);
  data = std::move(image);
}

void clsVNASystem::PutUsbConfig(const std::vector<uint8_t>& payload) {
  const std::vector<uint8_t> data =
      modVNAFuncs::RecordImage(payload, kUsbConfigSize, "clsVNASystem.PutUsbConfig");
  int32_t pos = 4;
  UsbVendorID = GetLongBE(data, pos);
  UsbProductID = GetLongBE(data, pos);
  UsbDeviceID = GetLongBE(data, pos);
  UsbVendor = GetFixedText(data, pos, kTextWidth);
  UsbProduct = GetFixedText(data, pos, kTextWidth);
  UsbSerial = GetFixedText(data, pos, kTextWidth);
}

void clsVNASystem::GetUsbConfig(std::vector<uint8_t>& data) const {
  int32_t pos;
  std::vector<uint8_t> image = NewRecord(kUsbConfigSize, pos);
  PutLongBE(image, pos, UsbVendorID);
  PutLongBE(image, pos, UsbProductID);
  PutLongBE(image, pos, UsbDeviceID);
  PutFixedText(image, pos, UsbVendor, kTextWidth);
  PutFixedText(image, pos, UsbProduct, kTextWidth);
  PutFixedText(image, pos, UsbSerial, kTextWidth);
  data = std::move(image);
}

void clsVNASystem::PutDeviceInfo(const std::vector<uint8_t>& payload) {
  const std::vector<uint8_t> data =
      modVNAFuncs::RecordImage(payload, kDeviceInfoSize, "clsVNASystem.PutDeviceInfo");
  int32_t pos = 4;
  CpuId = GetLongBE(data, pos);
  CpuClock = GetLongBE(data, pos);
  PartId = GetLongBE(data, pos);
  BootVersion = GetLongBE(data, pos);
  for (int32_t& w : m_cpuSerial) w = GetLongBE(data, pos);
}

void clsVNASystem::GetDeviceInfo(std::vector<uint8_t>& data) const {
  int32_t pos;
  std::vector<uint8_t> image = NewRecord(kDeviceInfoSize, pos);
  PutLongBE(image, pos, CpuId);
  PutLongBE(image, pos, CpuClock);
  PutLongBE(image, pos, PartId);
  PutLongBE(image, pos, BootVersion);
  for (int32_t w : m_cpuSerial) PutLongBE(image, pos, w);
  data = std::move(image);
}

void clsVNASystem::PutVnaConfig(const std::vector<uint8_t>& payload) {
  const std::vector<uint8_t> data =
      modVNAFuncs::RecordImage(payload, kVnaConfigSize, "clsVNASystem.PutVnaConfig");
  int32_t pos = 4;
  HwoCPLD_A = GetLongBE(data, pos);
  HwoPORT_A = GetLongBE(data, pos);
  HwoVCO_A = GetLongBE(data, pos);
  HwoBIAS_A = GetLongBE(data, pos);
  HwoBIAS_B = GetLongBE(data, pos);
  HwoGEN_A = GetLongBE(data, pos);
  HwoDET_A = GetLongBE(data, pos);
  CpldVersion = GetLongBE(data, pos);
  HwoSrate = GetLongBE(data, pos);
  // The split is done on an unsigned copy so that a set top bit cannot sign-extend into the major
  // field. For example, 0x01020003 gives major 1, minor 2 and build 3.
  uint32_t cpld = static_cast<uint32_t>(CpldVersion);
  CpldMajor = static_cast<int32_t>(cpld >> 24);
  CpldMinor = static_cast<int32_t>((cpld >> 16) & 0xFF);
  CpldBuild = static_cast<int32_t>(cpld & 0xFFFF);
}

void clsVNASystem::GetVnaConfig(std::vector<uint8_t>& data) const {
  int32_t pos;
  std::vector<uint8_t> image = NewRecord(kVnaConfigSize, pos);
  // This order must match the reads in PutVnaConfig.
  for (int32_t v : {HwoCPLD_A, HwoPORT_A, HwoVCO_A, HwoBIAS_A, HwoBIAS_B, HwoGEN_A, HwoDET_A, CpldVersion, HwoSrate})
    PutLongBE(image, pos, v);
  data = std::move(image);
}

void clsVNASystem::PutFirmwareVersion(const std::vector<uint8_t>& payload) {
  const std::vector<uint8_t> data =
      modVNAFuncs::RecordImage(payload, kFirmwareVersionSize, "clsVNASystem.PutFirmwareVersion");
  int32_t pos = 4;
  FwMajor = GetLongBE(data, pos);
  FwMinor = GetLongBE(data, pos);
  FwBuild = GetLongBE(data, pos);
  FwMinHostMajor = GetLongBE(data, pos);
  FwMinHostMinor = GetLongBE(data, pos);
}

void clsVNASystem::GetFirmwareVersion(std::vector<uint8_t>& data) const {
  int32_t pos;
  std::vector<uint8_t> image = NewRecord(kFirmwareVersionSize, pos);
  for (int32_t v : {FwMajor, FwMinor, FwBuild, FwMinHostMajor, FwMinHostMinor}) PutLongBE(image, pos, v);
  data = std::move(image);
}

namespace {
constexpr int32_t kCmdPcaInstall = 0x0014;
constexpr int32_t kCmdPcaAccess = 0x0015;
const std::vector<uint8_t> kNoData;
}  // namespace

void clsVNASystem::InstallPCA9554(int32_t busNumber, int32_t busAddress, int32_t readBits) {
  // Any earlier expander is released first. That clears m_pcaHandle, so writes are dropped until
  // the install reply supplies the new handle.
  UninstallPCA9554();
  SendPacket(kCmdPcaInstall, 3, busNumber, readBits, busAddress, 0, kNoData);
}

void clsVNASystem::UninstallPCA9554() {
  SendPacket(kCmdPcaInstall, 4, 0, 1, 0, 0, kNoData);
  m_pcaHandle = 0;
}

void clsVNASystem::WritePCA9554(int32_t value) {
  if (m_pcaHandle == 0) return;
  SendPacket(kCmdPcaAccess, 3, 0, m_pcaHandle, value, 0, kNoData);
}

void clsVNASystem::HandleInstallPCA9554(int32_t, int32_t action, int32_t, int32_t param1, int32_t, int32_t,
                                        const std::vector<uint8_t>&) {
  // Replies with bit 0 of action clear change nothing.
  if ((action & 1) == 0) return;
  m_pcaHandle = param1;
  // Status is reported before the write. The value held before the install is then sent again, so
  // the new expander takes it up.
  PCA9554Status(m_pcaHandle, m_pcaValue);
  if (m_pcaHandle != 0) WritePCA9554(m_pcaValue);
}

void clsVNASystem::HandleAccessPCA9554(int32_t, int32_t action, int32_t, int32_t, int32_t param2, int32_t,
                                       const std::vector<uint8_t>&) {
  if ((action & 1) == 0) return;
  // The access reply carries the value in param2. It is stored and reported together with the
  // current handle.
  m_pcaValue = param2;
  PCA9554Status(m_pcaHandle, m_pcaValue);
}
