#include "control/modVnaLink.h"

std::shared_ptr<IVnaTransport>& VnaTransport() {
  static std::shared_ptr<IVnaTransport> transport;
  return transport;
}

void InitVnaLink() {}

void DisconnectVnaLink() {
  if (auto t = VnaTransport()) t->Disconnect();
}
