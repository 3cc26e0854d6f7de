/*
 * Builds enumerations of the present serial ports of the instruments' vendor, filtered by product
 * id. Scan runs one enumeration over the ports device class. The list overload runs one scan per
 * id and appends every device to a single result.
 */
#include "control/modVnaPorts.h"

#include "link/modCLSID.h"

namespace modVnaPorts {

namespace {

constexpr const char* kVendorId = "FFFF";

std::shared_ptr<clsDeviceEnumeration> Scan(const clsDeviceEnumeration::IdFilter& pid) {
  auto result = std::make_shared<clsDeviceEnumeration>();
  const std::string& ports = modCLSID::DeviceClasses().Item("DEVCLASS_PORTS")->ClsIdString;
  result->EnumDevices(DeviceListFlags::Present, ports, std::vector<std::string>{kVendorId}, pid);
  return result;
}

}  // namespace

// No product filter at all.
std::shared_ptr<clsDeviceEnumeration> ListVnaPorts() { return Scan(std::nullopt); }

std::shared_ptr<clsDeviceEnumeration> ListVnaPorts(const std::string& productId) {
  return Scan(std::vector<std::string>{productId});
}

std::shared_ptr<clsDeviceEnumeration> ListVnaPorts(const std::vector<std::string>& productIds) {
  auto result = std::make_shared<clsDeviceEnumeration>();
  for (const std::string& id : productIds) {
    const auto found = ListVnaPorts(id);
    for (const auto& device : *found) result->Add(device);
  }
  return result;
}

}  // namespace modVnaPorts
