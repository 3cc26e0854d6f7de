/*
 * Fill turns a device list into the dialog's entries and preselection, and Choose turns the user's
 * pick back into a port number.
 */
#include "link/ComportChoice.h"

#include "platform/Numeric.h"

std::vector<std::string> VnaProductIds(bool debugMode) {
  std::vector<std::string> ids{"0021", "5101", "5100"};
  if (debugMode) ids.push_back("0031");
  return ids;
}

void ComportChoice::Fill(std::shared_ptr<clsDeviceEnumeration> devices, int32_t openedWith) {
  // Narrowed before any member changes, so an overflowing port leaves the previous list intact.
  const int16_t opened = NarrowI16(openedWith);
  m_devices = std::move(devices);
  m_entries.clear();
  m_preselected = -1;
  m_openedWith = opened;
  if (!m_devices) return;
  for (const auto& d : *m_devices) {
    if (m_preselected < 0 && d->PortNumber == opened) m_preselected = static_cast<int32_t>(m_entries.size());
    m_entries.push_back("COM" + std::to_string(d->PortNumber) + ": " + d->DeviceName());
  }
}

bool ComportChoice::Choose(bool confirmed, int32_t index, int32_t& portNumber) const {
  if (!confirmed || !m_devices || index < 0 || index >= m_devices->Count()) return false;
  // The device list is 1-based, so the 0-based entry index is shifted by one.
  portNumber = m_devices->Item(index + 1)->PortNumber;
  return true;
}
