/*
 * Implements the kit. The setters copy the kit's name and label onto every element present, and
 * AddElement stamps each element's Key. GetInterpolation and CopyFrom rebuild the list one element
 * at a time under the source keys. SaveToFile and ReadFromFile write and parse the "VNACalKit"
 * block with its nested element blocks. ReadFromFile fills a local kit and assigns it to this
 * object only on the closing line, so an exception part-way leaves the kit unchanged.
 */
#include "calibration/clsVNACalKit.h"

#include "calibration/BlockKeys.h"
#include "foundation/clsFile.h"
#include "foundation/modVNAFuncs.h"
#include "platform/Numeric.h"

namespace {
constexpr const char* kTag = "VNACalKit";
constexpr const char* kSource = "VNA Cal Kit";
}  // namespace

void clsVNACalKit::ResetKit() {
  m_elements = ElementList();
  m_name.clear();
  m_label.clear();
  DualCalkit = false;
}

void clsVNACalKit::SetName(std::string_view name) {
  m_name = name;
  for (const clsVNACalElement::Ptr& e : m_elements)
    if (e) e->CalKitName = m_name;
}

void clsVNACalKit::SetLabel(std::string_view label) {
  m_label = label;
  for (const clsVNACalElement::Ptr& e : m_elements)
    if (e) e->CalKitLabel = m_label;
}

void clsVNACalKit::AddElement(clsVNACalElement::Ptr Element, std::string_view key) {
  if (!Element) throw Error::Runtime(RtErr::ObjectNotSet, "clsVNACalKit.AddElement");
  // An empty key falls back to the element's Name, so the generic standards are keyed "F-Open",
  // "M-Load" and so on.
  const std::string k(key.empty() ? std::string_view(Element->Name) : key);
  // The element goes into the list before its Key is set, so a duplicate key that makes Add raise
  // leaves the element's Key as it was.
  m_elements.Add(Element, k);
  Element->Key = k;
}

clsVNACalElement::Ptr clsVNACalKit::Element(std::string_view key) const {
  const int32_t i = m_elements.IndexOf(key);
  // IndexOf gives a 1-based position, and 0 or less means absent, so an unknown key yields none
  // instead of an error.
  return i > 0 ? m_elements.Item(i) : nullptr;
}

clsVNACalElement::Ptr clsVNACalKit::Element(int32_t index) const {
  if (index < 1 || index > m_elements.Count()) return nullptr;
  return m_elements.Item(index);
}

clsVNACalKit::Ptr clsVNACalKit::GetInterpolation(double FStart, double FStop, int32_t FSteps,
                                                 const std::optional<DoubleArray>& ValueList) const {
  auto r = std::make_shared<clsVNACalKit>();
  r->m_name = m_name;
  r->m_label = m_label;
  r->DualCalkit = DualCalkit;
  for (int32_t k = 1; k <= m_elements.Count(); ++k) {
    const clsVNACalElement::Ptr& e = m_elements.Item(k);
    if (!e) continue;
    clsVNACalElement::Ptr i = e->GetInterpolation(FStart, FStop, FSteps, ValueList);
    // The resampled copy keeps the source key even when its Name differs; AddElement then sets its
    // Key to match.
    if (i) r->AddElement(i, m_elements.KeyAt(k));
  }
  return r;
}

void clsVNACalKit::CopyFrom(const clsVNACalKit* Val) {
  if (!Val) {
    ResetKit();
    return;
  }
  // The copies keep the kit name and label they carry; the setters reach the old elements only.
  ElementList elements;
  for (int32_t k = 1; k <= Val->m_elements.Count(); ++k) {
    const clsVNACalElement::Ptr& e = Val->m_elements.Item(k);
    elements.Add(e ? e->GetCopy() : nullptr, Val->m_elements.KeyAt(k));
  }
  // The name and label are copied to locals before the setters run. This keeps them from reading
  // the source strings while m_name and m_label are assigned, which matters when Val is this kit.
  const std::string name = Val->m_name, label = Val->m_label;
  SetName(name);
  SetLabel(label);
  DualCalkit = Val->DualCalkit;
  m_elements = std::move(elements);
}

clsVNACalKit::Ptr clsVNACalKit::GetCopy() const {
  auto c = std::make_shared<clsVNACalKit>();
  c->CopyFrom(this);
  return c;
}

void clsVNACalKit::SaveToFile(clsFile& File, std::string_view name, int32_t SaveOptions) const {
  modVNAFuncs::WriteBlockStart(File, kTag, name);
  modVNAFuncs::WriteText(File, "Label", m_label);
  modVNAFuncs::WriteBool(File, "DualCalkit", DualCalkit);
  for (const clsVNACalElement::Ptr& e : m_elements)
    if (e) e->SaveToFile(File, e->Name, SaveOptions);
  modVNAFuncs::WriteBlockEnd(File, kTag);
}

std::string clsVNACalKit::ReadFromFile(clsFile& File) {
  enum Keys { kOpen, kLabel, kDual, kElement, kEnd };
  clsVNACalKit kit;
  std::string blockName;
  for (;;) {
    if (File.EndOfFile()) throw modVNAFuncs::UnexpectedEndOfFile(kSource);
    const std::string line = File.ReadLine();
    const std::string text = modVNAFuncs::RestOfLine(line);
    switch (BlockKeys::Match(line, {"VNACalKit ", "Label ", "DualCalkit ", "VNACalElement ", "!VNACalKit"})) {
      case kOpen:
        // When the caller has already consumed the opening line, this case never fires and the
        // returned name stays "".
        kit.SetName(text);
        blockName = text;
        break;
      case kLabel: kit.SetLabel(text); break;
      case kDual: {
        const std::vector<std::string> w = modVNAFuncs::Words(line);
        // A line without a second word reads as an empty string.
        kit.DualCalkit = CBool(w.size() > 1 ? w[1] : std::string());
        break;
      }
      case kElement: {
        auto e = std::make_shared<clsVNACalElement>();
        // The element's own opening line was consumed here, so its ReadFromFile returns "" and the
        // name comes from this line.
        e->ReadFromFile(File);
        e->Name = text;
        if (e->Key.empty()) e->Key = text;
        // Added directly, not through AddElement, so a Key read from the element block is kept.
        kit.m_elements.Add(e, e->Key);
        break;
      }
      case kEnd:
        *this = std::move(kit);
        return blockName;
      default:
        // Any other line is passed to SkipFileBlock as it stands.
        modVNAFuncs::SkipFileBlock(File, line);
        break;
    }
  }
}
