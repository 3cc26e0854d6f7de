#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "instrument/ServiceKeys.h"
#include "instrument/clsVNASystem.h"
#include "platform/Collection.h"

class clsTransport;
class clsVNACommand;
class clsVNAControl;

// The program's one instrument link stack, made once at the start and kept for the program's run:
// the transport on the instrument's serial port, the command layer on its command channel, the
// connection state machine over it, the instruments the last scan found, and the service keywords
// of the settings file. Nothing connects here; the main window connects through MainVNAControl.

// None before InitVnaLink and after ReleaseVnaLink.
extern std::shared_ptr<clsTransport> MainTransport;
extern std::shared_ptr<clsVNACommand> MainVNACommand;
extern std::shared_ptr<clsVNAControl> MainVNAControl;
// The instruments of the last scan, in enumeration order, keyed by nothing: Vendor, Product,
// Serial, HardwareVersion (the USB revision read as a whole number; 0 when it is none) and
// ComportNumber are filled.
extern Collection<std::shared_ptr<clsVNASystem>> VNADevices;

// The device node the last scan found behind a COM number; "" when it found none there.
std::string VnaDevicePath(int32_t comportNumber);
const ServiceKeys& VnaServiceKeys();

// Builds the link stack (a stack built before is released first): the transport, the command layer
// on channel 400 (also the instrument layer's program-wide command object), the control with
// AutoLoad on, an empty device list and the service keys; then scans once and, when an instrument
// was found, sets its port on the transport. Does not connect.
void InitVnaLink();
// Scans the present serial ports of the instruments' vendor (product ids 0021, 5101, 5100, and
// 0031 while the debug option is on) into VNADevices and returns the COM number to use: the first
// instrument whose serial equals Serial exactly (letter case counts), or the first instrument when
// Serial is empty; 0 when there is none. A failing device is skipped; an enumeration that cannot be
// read raises to the caller.
int16_t ScanVnaDevices(const std::string& serial);
// The transport's COM number; one beyond 16 bits raises Overflow. 0 before InitVnaLink.
int16_t GetComportNumber();
// The COM number the transport opens at its next Connect, with the device node the last scan found
// behind it (else the node the number names). Nothing before InitVnaLink.
void SetComportNumber(int16_t port);
// SuspendSweep, HaltSweep, ResumeSweep of MainVNACommand; nothing before InitVnaLink.
void VnaSuspendSweep();
void VnaHaltSweep();
void VnaResumeSweep();

// Disconnects the program-wide transport when there is one.
void DisconnectVnaLink();
// Releases the link stack (before the event loop it runs on goes away, and between tests).
void ReleaseVnaLink();
