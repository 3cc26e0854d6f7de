#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "link/clsDeviceInfo.h"
#include "platform/Collection.h"

// Device list flags.
namespace DeviceListFlags {
constexpr int32_t Present = 2;
constexpr int32_t AllClasses = 4;
}  // namespace DeviceListFlags

// The devices of one setup class that have a COM port, optionally only those with given USB
// vendor and product ids. Never opens a port.
class clsDeviceEnumeration {
 public:
  // An id filter: absent (std::nullopt) passes every device, otherwise a device passes when one
  // of the ids, upper-cased, equals its id (an empty list passes none).
  using IdFilter = std::optional<std::vector<std::string>>;
  using DeviceList = Collection<std::shared_ptr<clsDeviceInfo>>;

  DeviceList& Devices() { return m_devices; }
  const DeviceList& Devices() const { return m_devices; }

  // Fills Devices anew, in enumeration order. A class text clears AllClasses from flags; a text
  // that does not parse lists nothing unless flags ask for all classes. Raises object error
  // base + 0 "Invalid Handle" when the device list cannot be read (Devices then stays empty).
  void EnumDevices(int32_t flags, const std::string& clsIdString = {}, const IdFilter& vid = std::nullopt,
                   const IdFilter& pid = std::nullopt);

  // Adds under the key when it is not empty.
  void Add(std::shared_ptr<clsDeviceInfo> device, std::string_view key = {});
  void Remove(int32_t index) { m_devices.Remove(index); }
  void Remove(std::string_view key) { m_devices.Remove(key); }
  const std::shared_ptr<clsDeviceInfo>& Item(int32_t index) const { return m_devices.Item(index); }
  const std::shared_ptr<clsDeviceInfo>& Item(std::string_view key) const { return m_devices.Item(key); }
  // The first device whose DeviceName equals the name ignoring case; nullptr when none does.
  std::shared_ptr<clsDeviceInfo> ItemByName(std::string_view name) const;
  int32_t Count() const { return m_devices.Count(); }

  // Walks the devices in order.
  DeviceList::const_iterator begin() const { return m_devices.begin(); }
  DeviceList::const_iterator end() const { return m_devices.end(); }

 private:
  DeviceList m_devices;
};
