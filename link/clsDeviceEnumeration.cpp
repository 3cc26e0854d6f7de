/*
 * Lists the ports in the system's device list that match a setup class and optional USB id
 * filters, storing each as a clsDeviceInfo filled from the port's properties. The list is emptied
 * first, so a failed read of the device list leaves it empty.
 */
#include "link/clsDeviceEnumeration.h"

#include "link/modCLSID.h"
#include "platform/Error.h"
#include "platform/PortEnumerator.h"
#include "platform/Text.h"

namespace {

bool Passes(const clsDeviceEnumeration::IdFilter& filter, const std::string& id) {
  if (!filter) return true;
  for (const std::string& wanted : *filter)
    if (UCase(wanted) == id) return true;
  return false;
}

}  // namespace

void clsDeviceEnumeration::EnumDevices(int32_t flags, const std::string& clsIdString, const IdFilter& vid,
                                       const IdFilter& pid) {
  m_devices = DeviceList();
  Guid classGuid;
  if (!clsIdString.empty()) {
    classGuid = modCLSID::GuidFromString(clsIdString);
    // With a class text given, the class is always compared, whatever flags asked for.
    flags &= ~DeviceListFlags::AllClasses;
  }
  std::vector<PortDevice> ports;
  if (!EnumeratePorts(CurrentDeviceRoots(), ports)) throw Error(ObjectErrorBase, "", "Invalid Handle");

  for (const PortDevice& port : ports) {
    // Every device of the list is present; the class decides unless all classes were asked for.
    if (!(flags & DeviceListFlags::AllClasses) &&
        modCLSID::GuidFromString(port.Properties[DeviceProperty::ClassGuid]) != classGuid)
      continue;
    auto info = std::make_shared<clsDeviceInfo>();
    info->GetDeviceProperties(port);
    // Ports whose friendly name gives no COM number are dropped, but only after the record has
    // been filled.
    if (info->PortNumber == 0) continue;
    if (!Passes(vid, info->Vid)) continue;
    if (!Passes(pid, info->Pid)) continue;
    // Added without a key, so these devices are reached by position or through ItemByName.
    m_devices.Add(info);
  }
}

void clsDeviceEnumeration::Add(std::shared_ptr<clsDeviceInfo> device, std::string_view key) {
  m_devices.Add(std::move(device), key);
}

std::shared_ptr<clsDeviceInfo> clsDeviceEnumeration::ItemByName(std::string_view name) const {
  for (const auto& device : m_devices)
    if (device && IEquals(device->DeviceName(), name)) return device;
  return nullptr;
}
