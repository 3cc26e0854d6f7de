/*
 * Keeps the program's one link stack in a function-local static, built by InitVnaLink, torn down
 * by ReleaseVnaLink and handed out through the accessors. InitVnaLink releases any earlier stack,
 * wires a new command object to a new transport, makes it the program-wide command object, loads
 * the service keys and scans. ScanVnaPorts rebuilds the found list and points the transport at the
 * first instrument it lists.
 */
#include "control/modVnaLink.h"

#include "control/modVnaPorts.h"
#include "foundation/modMain.h"
#include "instrument/clsVNACommand.h"
#include "link/ComportChoice.h"
#include "link/clsTransport.h"
#include "platform/Error.h"
#include "platform/EventLoop.h"

namespace {

struct LinkStack {
  std::shared_ptr<clsTransport> transport;
  std::shared_ptr<clsVNACommand> command;
  Collection<std::shared_ptr<clsVNASystem>> found;
  bool portFound = false;
  ServiceKeys keys;
};

LinkStack& Stack() {
  static LinkStack stack;
  return stack;
}

// Reads the revision as hexadecimal and stops at the first non-hex character: "0100" gives 256 and
// "" gives 0. Text that does not start with a hex digit, or that is out of range, also gives 0
// instead of throwing.
int32_t Revision(const std::string& rev) {
  try {
    return rev.empty() ? 0 : static_cast<int32_t>(std::stol(rev, nullptr, 16));
  } catch (const std::exception&) {
    return 0;
  }
}

}  // namespace

std::shared_ptr<clsTransport> VnaTransport() { return Stack().transport; }
std::shared_ptr<clsVNACommand> VnaCommand() { return Stack().command; }
const Collection<std::shared_ptr<clsVNASystem>>& FoundVnas() { return Stack().found; }
bool VnaPortFound() { return Stack().portFound; }
const ServiceKeys& VnaServiceKeys() { return Stack().keys; }

void InitVnaLink() {
  ReleaseVnaLink();
  LinkStack& s = Stack();
  s.transport = std::make_shared<clsTransport>(EventLoop());
  s.command = std::make_shared<clsVNACommand>(EventLoop());
  s.command->InitTransport(s.transport);
  SetProgramVnaCommand(s.command);
  s.keys.LoadSettings();
  ScanVnaPorts();
}

void ScanVnaPorts() {
  LinkStack& s = Stack();
  // The list and flag are cleared first, so a scan that fails leaves no instrument from an earlier
  // scan.
  s.found.Clear();
  s.portFound = false;
  std::shared_ptr<clsDeviceEnumeration> devices;
  try {
    devices = modVnaPorts::ListVnaPorts(VnaProductIds(DebugModeOn()));
  } catch (const Error& e) {
    // No device list is no instrument: the program runs on without one.
    LogErrorReport(e.Number, e.Description, e.Source.empty() ? "modVnaLink.ScanVnaPorts" : e.Source);
    return;
  }
  for (const auto& d : *devices) {
    auto vna = std::make_shared<clsVNASystem>();
    vna->Vendor = d->Vendor;
    vna->Product = d->ProductName;
    vna->Serial = d->Serial;
    vna->HardwareVersion = Revision(d->Rev);
    vna->ComportNumber = d->PortNumber;
    s.found.Add(vna);
  }
  // Without a transport the found list is still filled, but no port is set and portFound stays
  // false.
  if (s.found.Count() > 0 && s.transport) {
    s.transport->SetComportNumber(s.found.Item(1)->ComportNumber);
    s.portFound = true;
  }
}

void DisconnectVnaLink() {
  if (auto t = Stack().transport) t->Disconnect();
}

void ReleaseVnaLink() {
  LinkStack& s = Stack();
  // The program-wide command is cleared only when it is this stack's, so one installed elsewhere
  // stays.
  if (ProgramVnaCommand() == s.command) SetProgramVnaCommand(nullptr);
  // The command object lets go of its channel before the transport goes.
  s.command.reset();
  s.transport.reset();
  s.found.Clear();
  s.portFound = false;
  s.keys = ServiceKeys();
}
