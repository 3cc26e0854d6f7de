#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/clsIQ.h"
#include "data/clsIQData.h"

class clsFile;

// Element types of a calibration standard.
namespace CalElementType {
constexpr int32_t None = 0;
constexpr int32_t Open = 1;
constexpr int32_t Short = 2;
constexpr int32_t Load = 3;
constexpr int32_t Through = 4;
}  // namespace CalElementType

// Genders of a port or a standard's connector, and the connector every port has at first.
namespace PortGender {
constexpr int32_t Female = 0;
constexpr int32_t Male = 1;
constexpr int32_t Neutral = 2;
constexpr std::array<const char*, 3> Names = {"Female", "Male", "Neutral"};
}  // namespace PortGender
constexpr const char* DefaultPortConnector = "Generic";

// One calibration standard (open, short, load or through): the connector and gender of each
// port, the band in which it may be used, and its actual response, either as a coefficient model
// (offset delay, the fringe capacitance of an open or the inductance of a short as a cubic in
// frequency, the impedance of a load) or as S-parameter data held in Data. Reflection standards
// use only the port-1 fields. Saved as the "VNACalElement" block (versioned).
class clsVNACalElement {
 public:
  using Ptr = std::shared_ptr<clsVNACalElement>;
  using DoubleArray = std::vector<double>;

  std::string Name;         // "F-Open"
  std::string Label;        // "F-O"
  std::string Key;          // key in its kit's element list
  std::string Serial;       // serial number of the physical standard
  std::string CalKitName;   // kept in step by the kit
  std::string CalKitLabel;  // kept in step by the kit
  int32_t ElementType = CalElementType::None;
  int32_t PortGender1 = PortGender::Female;
  int32_t PortGender2 = PortGender::Female;  // through only
  std::string PortConnector1 = DefaultPortConnector;
  std::string PortConnector2 = DefaultPortConnector;  // through only
  // Usable band in Hz; 0 or less is no limit.
  double FMin = 0;
  double FMax = 0;
  // Rank written by the kit manager's search; never saved.
  int16_t Priority = 0;
  // Reference impedance stored with the element; the coefficient model always works in 50 ohm.
  std::optional<clsIQ> Zo;
  // 0 coefficient model, 1 S-parameter data in Data.
  int32_t ElementDefinition = 0;
  // One-way offset delay in ps.
  double DelayPs = 0;
  // Offset loss in GOhm/s; kept and saved, not used by the model.
  double Conductance = 2.2;
  // Load impedance in ohm.
  double Zr = 50;
  double Zi = 0;
  // Open: C0..C3 in 1e-15 F, 1e-27 F/Hz, 1e-36 F/Hz², 1e-45 F/Hz³.
  // Short: L0..L3 in 1e-12 H, 1e-24 H/Hz, 1e-33 H/Hz², 1e-42 H/Hz³.
  double Term0 = 0;
  double Term1 = 0;
  double Term2 = 0;
  double Term3 = 0;
  std::string TouchstoneFile;
  // S-parameter data (definition 1); in a copy made by GetInterpolation, the response on its grid.
  clsIQData::Ptr Data;

  // A copy of definition 1 whose Data holds the actual response on FSteps + 1 frequencies from
  // FStart to FStop (Hz), or on ValueList; none when the element cannot serve that grid (outside
  // its band, no data, an unknown definition, a model grid without start, stop or steps).
  Ptr GetInterpolation(double FStart, double FStop, int32_t FSteps,
                       const std::optional<DoubleArray>& ValueList = std::nullopt) const;
  // Writes the element block under name; SaveOptions goes to the nested data block unchanged.
  void SaveToFile(clsFile& File, std::string_view name, int32_t SaveOptions) const;
  // Reads an element block from the current line (its opening line may already be consumed) and
  // returns the opening line's name, or "". A read that fails leaves the element as it was; the
  // end of the file before "!VNACalElement" fails with "Unexpected End of File".
  std::string ReadFromFile(clsFile& File);
  // Every field, Priority included; Zo and Data as copies. None resets to the defaults.
  void CopyFrom(const clsVNACalElement* Val);
  Ptr GetCopy() const;

 private:
  void InitElement();
  // The coefficient model on the grid, in a 50 ohm system; the element itself stays unchanged.
  clsIQData::Ptr CalculateResponse(double FStart, double FStop, int32_t FSteps,
                                   const std::optional<DoubleArray>& ValueList) const;

  std::string m_fileVersion;
};
