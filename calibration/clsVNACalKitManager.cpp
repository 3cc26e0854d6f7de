/*
 * Implements the manager. The constructor seeds six connector names and a "Generic" kit of nine
 * ideal standards. FindCalElement walks every kit and every element in list order, numbering
 * priorities downward, and returns a copy of the first element that Matches accepts. CopyFrom,
 * SaveToFile and ReadFromFile copy, write and parse both lists. ReadFromFile collects into local
 * lists and assigns them only after its loop, adding the defaults only when the closing line was
 * seen.
 */
#include "calibration/clsVNACalKitManager.h"

#include "calibration/BlockKeys.h"
#include "foundation/clsFile.h"
#include "foundation/modVNAFuncs.h"
#include "platform/Numeric.h"
#include "platform/Text.h"

namespace {

constexpr const char* kTag = "VNACalKitManager";
constexpr const char* kSource = "VNA CalKit";
constexpr const char* kGenericKit = "Generic";

bool Matches(const clsVNACalElement& e, int32_t type, double fMin, double fMax, std::string_view c1, int32_t g1,
             std::string_view c2, int32_t g2) {
  // A type below Open, such as None, never matches, and neither does an element of a different
  // type.
  if (type < CalElementType::Open || type != e.ElementType) return false;
  // Open, Short and Load compare only port 1, so the port-2 fields of a reflection standard never
  // matter.
  if (type <= CalElementType::Load) {
    if (c1 != e.PortConnector1 || g1 != e.PortGender1) return false;
  } else if (type == CalElementType::Through) {
    const bool direct = c1 == e.PortConnector1 && c2 == e.PortConnector2 && g1 == e.PortGender1 && g2 == e.PortGender2;
    // With the reversed test, a request for Male on port 1 and Female on port 2 matches "FM-Thru",
    // which is stored as Female then Male.
    const bool reversed =
        c1 == e.PortConnector2 && c2 == e.PortConnector1 && g1 == e.PortGender2 && g2 == e.PortGender1;
    if (!direct && !reversed) return false;
  } else {
    return false;
  }
  // An FMin or FMax of 0 sets no limit. Otherwise the element's band must cover the whole request:
  // an element limited to 3e9 Hz fails a request up to 6e9 Hz.
  if (e.FMin != 0 && e.FMin > fMin) return false;
  if (e.FMax != 0 && e.FMax < fMax) return false;
  return true;
}

}  // namespace

clsVNACalKitManager::clsVNACalKitManager() {
  AddDefaultConnectors();
  clsVNACalKit::Ptr kit = AddGenericCalKit();
  // The ideal kit is keyed by its Name, "Generic".
  m_kits.Add(kit, kit->Name());
}

void clsVNACalKitManager::AddDefaultConnectors() {
  // Each connector name is its own key.
  for (const char* c : {"Generic", "SMA", "UFL", "N", "3.5mm", "2.9mm"}) m_connectors.Add(c, c);
}

clsVNACalKit::Ptr clsVNACalKitManager::AddGenericCalKit() {
  struct Standard {
    const char* name;
    const char* label;
    int32_t type;
    int32_t gender1;
    int32_t gender2;
  };
  using namespace CalElementType;
  using namespace PortGender;
  // The reflection rows give gender2 as Female only to fill the field; Matches never reads it for
  // them.
  static constexpr Standard kStandards[] = {
      {"F-Open", "F-O", Open, Female, Female},          {"F-Short", "F-S", Short, Female, Female},
      {"F-Load", "F-L", Load, Female, Female},          {"M-Open", "M-O", Open, Male, Female},
      {"M-Short", "M-S", Short, Male, Female},          {"M-Load", "M-L", Load, Male, Female},
      {"FF-Thru", "FFT", Through, Female, Female},      {"MM-Thru", "MMT", Through, Male, Male},
      {"FM-Thru", "FMT", Through, Female, Male},
  };
  auto kit = std::make_shared<clsVNACalKit>();
  kit->SetName(kGenericKit);
  // The label is the first three letters upper-cased: "GEN".
  kit->SetLabel(UCase(std::string_view(kGenericKit).substr(0, 3)));
  for (const Standard& s : kStandards) {
    auto e = std::make_shared<clsVNACalElement>();
    e->Name = s.name;
    e->Label = s.label;
    e->ElementType = s.type;
    e->PortGender1 = s.gender1;
    e->PortGender2 = s.gender2;
    e->PortConnector1 = DefaultPortConnector;
    if (s.type == Through) e->PortConnector2 = DefaultPortConnector;
    e->CalKitName = kit->Name();
    e->CalKitLabel = kit->Label();
    // No key is passed, so each standard is keyed by its Name.
    kit->AddElement(e);
  }
  return kit;
}

clsVNACalKit::Ptr clsVNACalKitManager::CalKit(std::string_view name) const {
  const int32_t i = m_kits.IndexOf(name);
  return i > 0 ? m_kits.Item(i) : nullptr;
}

void clsVNACalKitManager::CopyFrom(const clsVNACalKitManager& Val) {
  ConnectorList connectors;
  // Both lists are built locally and assigned only at the end, so an exception while copying a kit
  // leaves this manager unchanged.
  for (const std::string& c : Val.m_connectors) connectors.Add(c, c);
  KitList kits;
  for (const clsVNACalKit::Ptr& k : Val.m_kits) {
    if (!k) continue;
    clsVNACalKit::Ptr c = k->GetCopy();
    // Null kits are skipped, and each copy is keyed by its own Name.
    kits.Add(c, c->Name());
  }
  Name = Val.Name;
  m_connectors = std::move(connectors);
  m_kits = std::move(kits);
}

clsVNACalKitManager::Ptr clsVNACalKitManager::GetCopy() const {
  auto c = std::make_shared<clsVNACalKitManager>();
  c->CopyFrom(*this);
  return c;
}

clsVNACalElement::Ptr clsVNACalKitManager::FindCalElement(int32_t ElementType, double FMin, double FMax,
                                                          std::string_view Connector1, int32_t Gender1,
                                                          std::string_view Connector2, int32_t Gender2) {
  // Numbering starts at the kit count and drops by one per element across all kits. With two kits
  // of 9 and 3 elements the priorities run 2, 1, 0 down to -9.
  int16_t p = NarrowI16(m_kits.Count());
  clsVNACalElement::Ptr best;
  for (const clsVNACalKit::Ptr& kit : m_kits) {
    if (!kit) continue;
    for (const clsVNACalElement::Ptr& e : kit->Elements()) {
      if (!e) continue;
      // The loop does not stop at the first match, so every element still receives its Priority.
      e->Priority = p;
      // The first candidate found carries the highest priority.
      if (!best && Matches(*e, ElementType, FMin, FMax, Connector1, Gender1, Connector2, Gender2)) best = e;
      p = SubI16(p, 1);
    }
  }
  // The caller gets a copy, so changing it leaves the kit's element untouched.
  return best ? best->GetCopy() : nullptr;
}

void clsVNACalKitManager::SaveToFile(clsFile& File, std::string_view name, int32_t SaveOptions) const {
  modVNAFuncs::WriteBlockStart(File, kTag, name);
  modVNAFuncs::WriteVersion(File);
  for (const std::string& c : m_connectors) modVNAFuncs::WriteText(File, "Connector", c);
  for (const clsVNACalKit::Ptr& k : m_kits)
    if (k) k->SaveToFile(File, k->Name(), SaveOptions);
  modVNAFuncs::WriteBlockEnd(File, kTag);
}

std::string clsVNACalKitManager::ReadFromFile(clsFile& File) {
  enum Keys { kOpen, kVersion, kConnector, kKit, kEnd };
  ConnectorList connectors;
  KitList kits;
  std::string blockName;
  bool closed = false;
  // Reaching the end of the file ends the loop quietly, unlike the kit and element readers, which
  // raise.
  while (!closed && !File.EndOfFile()) {
    const std::string line = File.ReadLine();
    const std::string text = modVNAFuncs::RestOfLine(line);
    switch (BlockKeys::Match(line, {"VNACalKitManager ", "FileVersion ", "Connector ", "VNACalKit ",
                                    "!VNACalKitManager"})) {
      case kOpen: blockName = text; break;
      case kVersion: {
        const std::vector<std::string> w = modVNAFuncs::Words(line);
        // A FileVersion line with no value is accepted without a check.
        if (w.size() > 1 && !w[1].empty()) modVNAFuncs::CheckFileVersion(line, kSource);
        break;
      }
      case kConnector:
        // Empty connector names are dropped.
        if (!text.empty()) connectors.Add(text, text);
        break;
      case kKit: {
        auto kit = std::make_shared<clsVNACalKit>();
        kit->ReadFromFile(File);
        // The kit's opening line was consumed here, so its ReadFromFile returns "". SetName then
        // gives the kit this line's name and copies it onto every element just read.
        kit->SetName(text);
        kits.Add(kit, kit->Name());
        break;
      }
      case kEnd:
        closed = true;
        break;
      default:
        modVNAFuncs::SkipFileBlock(File, line);
        break;
    }
  }
  // Both lists are replaced even when the file ended before the closing line.
  m_connectors = std::move(connectors);
  m_kits = std::move(kits);
  // Only a block closed properly gets the default connectors or the Generic kit back in place of
  // an empty list.
  if (closed) {
    if (m_connectors.Empty()) AddDefaultConnectors();
    if (m_kits.Empty()) {
      clsVNACalKit::Ptr kit = AddGenericCalKit();
      m_kits.Add(kit, kit->Name());
    }
  }
  return blockName;
}
