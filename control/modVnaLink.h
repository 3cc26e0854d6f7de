#pragma once

#include <memory>
#include <string>
#include <vector>

#include "instrument/ServiceKeys.h"
#include "instrument/clsVNASystem.h"
#include "platform/Collection.h"

class clsTransport;
class clsVNACommand;

// The program-wide instrument link, made once at the program's start and kept for its run: one
// transport on the instrument's serial port, the command object on its command channel, the
// instruments the last scan found, and the service keywords of the settings file. Nothing
// connects here; the connection is the caller's to make.

// The program-wide transport and command object; none before InitVnaLink.
std::shared_ptr<clsTransport> VnaTransport();
std::shared_ptr<clsVNACommand> VnaCommand();
// The instruments of the last scan, in the order found: Vendor, Product, Serial, HardwareVersion
// (the USB revision) and ComportNumber are filled.
const Collection<std::shared_ptr<clsVNASystem>>& FoundVnas();
// The last scan found an instrument, whose port the transport now uses.
bool VnaPortFound();
const ServiceKeys& VnaServiceKeys();

// Makes the link stack (a stack made before is released first): the transport, the command
// object on channel 400 (also the program-wide command object of the instrument layer), an empty
// list of found instruments and the service keys; then scans. Does not connect.
void InitVnaLink();
// Scans for instruments of the product ids (VnaProductIds, 0031 while the debug option is on);
// the first found sets its port number on the transport. A device list that cannot be read finds
// nothing (logged).
void ScanVnaPorts();
// Disconnects the program-wide transport when there is one.
void DisconnectVnaLink();
// Releases the link stack (before the event loop it runs on goes away, and between tests).
void ReleaseVnaLink();
