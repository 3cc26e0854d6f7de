#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "link/clsDeviceEnumeration.h"

// The instruments' USB product ids in the order they are listed: "0021", "5101", "5100", and
// "0031" behind them in debug mode.
std::vector<std::string> VnaProductIds(bool debugMode);

// What the port selection dialog lists and returns, apart from its window: one entry per
// instrument, "COM" + port number + ": " + its name, in the order of the device list.
class ComportChoice {
 public:
  // Takes the devices (none lists nothing) and the port the dialog opens with, which preselects
  // the first entry on that port. A port number outside 16 bits raises Overflow.
  void Fill(std::shared_ptr<clsDeviceEnumeration> devices, int32_t openedWith);

  const std::vector<std::string>& Entries() const { return m_entries; }
  // 0-based index of the preselected entry; -1 when none is on the port opened with.
  int32_t Preselected() const { return m_preselected; }
  int16_t OpenedWith() const { return m_openedWith; }
  // After the dialog: true, with portNumber the port of the entry at index, when the user
  // confirmed and index names an entry; false, portNumber unchanged, otherwise.
  bool Choose(bool confirmed, int32_t index, int32_t& portNumber) const;

 private:
  std::shared_ptr<clsDeviceEnumeration> m_devices;
  std::vector<std::string> m_entries;
  int32_t m_preselected = -1;
  int16_t m_openedWith = 0;
};
