#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "calibration/clsVNACalKit.h"
#include "platform/Collection.h"

class clsFile;

// The program's one store of calibration kits and connector names. Kits are searched in list
// order (the first kit has the highest priority) for the standard a port needs. Saved in the kit
// file as the "VNACalKitManager" block (versioned).
class clsVNACalKitManager {
 public:
  using Ptr = std::shared_ptr<clsVNACalKitManager>;
  using ConnectorList = Collection<std::string>;
  using KitList = Collection<clsVNACalKit::Ptr>;

  // The six default connectors and the ideal kit "Generic".
  clsVNACalKitManager();

  // Writes the manager block under name; each kit under its Name, SaveOptions passed on.
  void SaveToFile(clsFile& File, std::string_view name, int32_t SaveOptions) const;
  // Replaces both lists by a manager block's content and returns its opening line's name (""
  // when none was read). The closing line adds the defaults to an empty list; the end of the
  // file before it ends quietly with what was read and no defaults. A read that fails leaves the
  // manager as it was.
  std::string ReadFromFile(clsFile& File);
  // Name, the connector names and a copy of every kit, in order.
  void CopyFrom(const clsVNACalKitManager& Val);
  Ptr GetCopy() const;

  // The live lists: connector names under themselves, kits under their Name.
  ConnectorList& Connectors() { return m_connectors; }
  const ConnectorList& Connectors() const { return m_connectors; }
  KitList& CalKits() { return m_kits; }
  const KitList& CalKits() const { return m_kits; }
  // The kit under the name, or none.
  clsVNACalKit::Ptr CalKit(std::string_view name) const;

  std::string Name;

  // A copy of the first element, in kit order and element order, of the type whose band covers
  // FMin..FMax (Hz) and whose port(s) have the connector and gender asked for; a through matches
  // either way round. None when nothing matches. Writes Priority on every element it visits.
  clsVNACalElement::Ptr FindCalElement(int32_t ElementType, double FMin, double FMax, std::string_view Connector1,
                                       int32_t Gender1, std::string_view Connector2 = {}, int32_t Gender2 = 0);

 private:
  void AddDefaultConnectors();
  static clsVNACalKit::Ptr AddGenericCalKit();

  ConnectorList m_connectors;
  KitList m_kits;
};
