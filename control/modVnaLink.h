#pragma once

#include <memory>

// The program-wide instrument link, started once at the program's start. Until the link stack
// exists the slot stays empty, and the shut-down finds nothing to disconnect.

// What the shut-down needs of the program-wide transport.
class IVnaTransport {
 public:
  virtual ~IVnaTransport() = default;
  virtual void Disconnect() = 0;
};

// The program-wide transport, or none.
std::shared_ptr<IVnaTransport>& VnaTransport();
// Creates the link stack and scans for instruments; does not connect.
void InitVnaLink();
// Disconnects the program-wide transport when there is one.
void DisconnectVnaLink();
