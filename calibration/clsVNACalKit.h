#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calibration/clsVNACalElement.h"
#include "platform/Collection.h"

class clsFile;

// A named, ordered set of calibration standards: the elements of one physical kit, each under
// its Key (keys ignore letter case; positions from 1). The kit gives its elements its name and
// label, resamples them all onto one grid, and is saved as the "VNACalKit" block.
class clsVNACalKit {
 public:
  using Ptr = std::shared_ptr<clsVNACalKit>;
  using ElementList = Collection<clsVNACalElement::Ptr>;
  using DoubleArray = std::vector<double>;

  // One kit used on two ports; kept, saved and copied only.
  bool DualCalkit = false;

  ElementList& Elements() { return m_elements; }
  const ElementList& Elements() const { return m_elements; }
  void SetElements(ElementList elements) { m_elements = std::move(elements); }

  // A new kit with the same name, label and flag, and under the same keys in the same order each
  // element's own GetInterpolation (definition 1, the response on the grid in Data). An element
  // that cannot serve the grid is left out, so a caller looking it up finds none and takes the
  // ideal standard.
  Ptr GetInterpolation(double FStart, double FStop, int32_t FSteps,
                       const std::optional<DoubleArray>& ValueList = std::nullopt) const;
  // Writes the kit block under name; each element under its Name, SaveOptions passed on.
  void SaveToFile(clsFile& File, std::string_view name, int32_t SaveOptions) const;
  // Reads a kit block from the current line (its opening line may already be consumed) and
  // returns the opening line's name, or "". Reading replaces the whole content; a read that fails
  // leaves the kit as it was; the end of the file before "!VNACalKit" fails with "Unexpected End
  // of File".
  std::string ReadFromFile(clsFile& File);
  // Name, label, flag and a copy of every element under the source element's key; none empties.
  void CopyFrom(const clsVNACalKit* Val);
  Ptr GetCopy() const;

  const std::string& Name() const { return m_name; }
  // Also sets CalKitName of every element now in the kit.
  void SetName(std::string_view name);
  const std::string& Label() const { return m_label; }
  // Also sets CalKitLabel of every element now in the kit.
  void SetLabel(std::string_view label);

  // Appends the element itself under key (its Name when key is empty) and sets its Key; a key
  // already present raises the collection's duplicate-key error.
  void AddElement(clsVNACalElement::Ptr Element, std::string_view key = {});
  // The element under the key, or at the 1-based position; none when there is none.
  clsVNACalElement::Ptr Element(std::string_view key) const;
  clsVNACalElement::Ptr Element(int32_t index) const;

 private:
  void ResetKit();

  ElementList m_elements;
  std::string m_name;
  std::string m_label;
};
