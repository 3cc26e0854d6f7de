#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Collection.h"
#include "platform/PortEnumerator.h"

// One enumerated device: its USB ids, serial number, COM number and the device properties.
class clsDeviceInfo {
 public:
  std::string ClsIdString;     // not filled
  int32_t DeviceInstance = 0;  // not filled
  int32_t Reserved = 0;        // not filled
  std::string Vendor;
  std::string ProductName;
  std::string Vid;   // USB vendor id, upper case ("FFFF")
  std::string Pid;   // USB product id, upper case ("0021")
  std::string Rev;   // revision ("0100")
  std::string Serial;
  std::string Class;
  std::string Bus;
  std::string Service;
  std::string FriendlyName;  // "USB Serial Device (COM5)"
  int32_t PortNumber = 0;    // from the friendly name; 0 when it has none
  std::string DevicePath;    // the device node behind PortNumber

  // The 31 property texts in id order, keyed by their display names.
  const Collection<std::string>& Properties() const { return m_properties; }
  // By display name, or by property id (position id + 1).
  std::string Property(std::string_view key) const { return m_properties.Item(key); }
  std::string Property(int32_t id) const { return m_properties.Item(id + 1); }

  // Vendor " - " ProductName " - " Serial.
  std::string DeviceName() const;
  // ProductName " - " Serial.
  std::string DeviceNameShort() const;

  // Fills the record from one port of the device list.
  void GetDeviceProperties(const PortDevice& device);

 private:
  Collection<std::string> m_properties;
};
