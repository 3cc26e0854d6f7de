#include "control/modVNACom.h"

#include <map>

#include "control/clsVNAControl.h"
#include "control/modVnaPorts.h"
#include "foundation/modMain.h"
#include "instrument/clsVNACommand.h"
#include "link/ComportChoice.h"
#include "link/clsTransport.h"
#include "platform/Error.h"
#include "platform/EventLoop.h"
#include "platform/Numeric.h"

std::shared_ptr<clsTransport> MainTransport;
std::shared_ptr<clsVNACommand> MainVNACommand;
std::shared_ptr<clsVNAControl> MainVNAControl;
Collection<std::shared_ptr<clsVNASystem>> VNADevices;

namespace {

ServiceKeys& Keys() {
  static ServiceKeys keys;
  return keys;
}

// The device node of each COM number the last scan found.
std::map<int32_t, std::string>& DevicePaths() {
  static std::map<int32_t, std::string> paths;
  return paths;
}

}  // namespace

std::string VnaDevicePath(int32_t comportNumber) {
  const auto it = DevicePaths().find(comportNumber);
  return it == DevicePaths().end() ? std::string() : it->second;
}

const ServiceKeys& VnaServiceKeys() { return Keys(); }

void InitVnaLink() {
  ReleaseVnaLink();
  MainTransport = std::make_shared<clsTransport>(EventLoop());
  MainVNACommand = std::make_shared<clsVNACommand>(EventLoop());
  MainVNACommand->InitTransport(MainTransport);
  SetProgramVnaCommand(MainVNACommand);
  MainVNAControl = std::make_shared<clsVNAControl>(EventLoop());
  MainVNAControl->SetAutoLoad(true);
  MainVNAControl->SetVNACommand(MainVNACommand);
  VNADevices.Clear();
  Keys().LoadSettings();
  int16_t port = 0;
  try {
    port = ScanVnaDevices("");
  } catch (const Error& e) {
    // No device list is no instrument: the program runs on without one.
    LogErrorReport(e.Number, e.Description, e.Source.empty() ? "modVNACom.InitVnaLink" : e.Source);
  }
  if (port != 0) SetComportNumber(port);
}

int16_t ScanVnaDevices(const std::string& serial) {
  const auto devices = modVnaPorts::ListVnaPorts(VnaProductIds(DebugModeOn()));
  while (VNADevices.Count() > 0) VNADevices.Remove(VNADevices.Count());
  DevicePaths().clear();
  if (!devices) return 0;
  for (const auto& d : *devices) {
    auto vna = std::make_shared<clsVNASystem>();
    // A device whose properties cannot all be read is listed with what could be.
    try {
      vna->Vendor = d->Vendor;
      vna->Product = d->ProductName;
      vna->Serial = d->Serial;
      vna->ComportNumber = d->PortNumber;
      if (d->PortNumber != 0 && !DevicePaths().contains(d->PortNumber)) DevicePaths()[d->PortNumber] = d->DevicePath;
      vna->HardwareVersion = CLng(d->Rev);
    } catch (const Error&) {
    }
    VNADevices.Add(vna);
  }
  if (VNADevices.Count() == 0) return 0;
  if (serial.empty()) return NarrowI16(VNADevices.Item(1)->ComportNumber);
  for (const auto& vna : VNADevices)
    if (vna->Serial == serial) return NarrowI16(vna->ComportNumber);
  return 0;
}

int16_t GetComportNumber() { return MainTransport ? NarrowI16(MainTransport->ComportNumber()) : int16_t{0}; }

void SetComportNumber(int16_t port) {
  if (!MainTransport) return;
  MainTransport->SetComportNumber(port);
  // The node the scan saw behind the number; a number the scan did not see names its own node.
  MainTransport->SetDevicePath(VnaDevicePath(port));
}

void VnaSuspendSweep() {
  if (MainVNACommand) MainVNACommand->SuspendSweep();
}

void VnaHaltSweep() {
  if (MainVNACommand) MainVNACommand->HaltSweep();
}

void VnaResumeSweep() {
  if (MainVNACommand) MainVNACommand->ResumeSweep();
}

void DisconnectVnaLink() {
  if (MainTransport) MainTransport->Disconnect();
}

void ReleaseVnaLink() {
  if (ProgramVnaCommand() == MainVNACommand) SetProgramVnaCommand(nullptr);
  // The control lets go of the command layer, and the command layer of its channel, before the
  // transport goes.
  if (MainVNAControl) MainVNAControl->SetVNACommand(nullptr);
  MainVNAControl.reset();
  MainVNACommand.reset();
  MainTransport.reset();
  VNADevices.Clear();
  DevicePaths().clear();
  Keys() = ServiceKeys();
}
