/*
 * Fills one device record from one port of the device list: the raw property texts are copied
 * under their display names, then the named fields are derived from them and from the port's
 * instance id.
 */
#include "link/clsDeviceInfo.h"

#include "link/modDeviceEnumeration.h"

namespace {

// The instruments' own vendor id and the names of its products.
constexpr std::string_view kMakerVid = "FFFF";
constexpr std::string_view kMakerName = "Dovex";

std::string ProductNameOf(std::string_view pid) {
  if (pid == "0021") return "Zarit";
  if (pid == "0031") return "Mobek";
  if (pid == "5101") return "Tenuf";
  if (pid == "5100") return "Tenuh";
  return "Product";
}

}  // namespace

std::string clsDeviceInfo::DeviceName() const { return Vendor + " - " + ProductName + " - " + Serial; }

std::string clsDeviceInfo::DeviceNameShort() const { return ProductName + " - " + Serial; }

void clsDeviceInfo::GetDeviceProperties(const PortDevice& device) {
  using modDeviceEnumeration::DevicePropertyName;
  // Cleared first, so filling the same record again does not pile up entries. Each value is cut at
  // its first NUL; one without a NUL is kept whole.
  m_properties.Clear();
  for (int32_t id = 0; id < DeviceProperty::Count; ++id) {
    const std::string& value = device.Properties[static_cast<size_t>(id)];
    // Added in id order, which is why Property(id) finds a property at position id + 1.
    m_properties.Add(value.substr(0, value.find('\0')), DevicePropertyName(id));
  }
  Class = Property(DeviceProperty::Class);
  Bus = Property(DeviceProperty::EnumeratorName);
  Service = Property(DeviceProperty::Service);
  FriendlyName = Property(DeviceProperty::FriendlyName);

  std::string unused1, unused2;
  // Only Vid, Pid and Rev are kept from the hardware id; the other two parts are dropped.
  modDeviceEnumeration::ParseDeviceId(Property(DeviceProperty::HardwareId), Vid, Pid, Rev, unused1, unused2);
  PortNumber = modDeviceEnumeration::PortNumberFromName(FriendlyName);
  DevicePath = device.DevicePath;

  // For other vendors, Vendor and ProductName come from the manufacturer and location properties;
  // for this vendor id both are fixed names, with the product chosen by Pid and a generic name
  // when Pid is not known.
  if (Vid != kMakerVid) {
    Vendor = Property(DeviceProperty::Manufacturer);
    ProductName = Property(DeviceProperty::LocationInformation);
  } else {
    Vendor = kMakerName;
    ProductName = ProductNameOf(Pid);
  }

  std::string p1, p2, p3, p5;
  // Serial is the fourth part of the instance id; the others are dropped.
  modDeviceEnumeration::ParseDeviceId(device.InstanceId, p1, p2, p3, Serial, p5);
}
