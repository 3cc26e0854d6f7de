#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "plot/clsTransform3D.h"

// One axis of the chart control: full and current (zoomed) range, grid divisions, the side its
// labels stand on, the engineering prefix and number format of its value texts, the room its
// labels need and a 3-D rotation of its own. No drawing and no file form.
//
// Value texts: value × UnitFactor with NrDecimals decimals in the user's locale; the prefix belongs
// to Dimension. The format follows the range only when SetDecimalFormat runs (the chart calls it
// after every zoom or scroll), the prefix only when AutoUnit is assigned.
class clsAxis {
 public:
  using Ptr = std::shared_ptr<clsAxis>;

  clsAxis();

  double Min = 0;
  double Max = 0;
  // Major grid divisions of the range; also the divisor of the step for automatic decimals.
  double MajorGrid = 10;
  double MinorGrid = 20;
  // The value the grid is aligned to.
  double GridOrigin = 0;
  bool NoZoom = false;
  // Label width in characters; 0 measures the texts; negative also keeps the room while hidden.
  int16_t FixWidth = 0;
  // Power of ten of the prefix, a multiple of 3 (0 = none).
  int32_t Unit = 0;
  // 10 to the power -Unit: applied to every value before it is written.
  double UnitFactor = 1;
  int16_t NrDecimals = 0;
  // The axis's own rotation in the three-dimensional chart; owned by the axis.
  std::shared_ptr<clsTransform3D> Transform;
  // The colour its user gave it (0x00BBGGRR).
  int32_t Color = 0;
  // Label side: 0 vertical at the left, 1 vertical at the right, 2 horizontal at the top,
  // 3 horizontal at the bottom, 4 no label room.
  int32_t Orientation = 0;
  bool Visible = true;
  std::string Key;
  // 1-based position in the chart's Axis collection.
  int16_t Index = 0;
  double CurrentMin = 0;
  double CurrentMax = 0;
  // Control units per axis unit, set by the chart's layout and zoom.
  double CurrentScale = 0;
  // The label area in control coordinates, set by the layout, read by the hit test.
  float Left = 0;
  float Top = 0;
  float Width = 0;
  float Height = 0;

  const std::string& Title() const { return m_title; }
  void SetTitle(std::string_view value) { m_title = value; }

  // Rotation angles in radians; each set stores its angle and then sets all three on Transform.
  double Phi() const { return m_phi; }
  void SetPhi(double value);
  double Theta() const { return m_theta; }
  void SetTheta(double value);
  double Psi() const { return m_psi; }
  void SetPsi(double value);

  // The prefix of Unit and the base unit text ("kHz"); the set stores the base text as given, so
  // assigning the get's text back doubles the prefix.
  std::string Dimension() const;
  void SetDimension(std::string_view value) { m_dimension = value; }

  std::string MinString() const { return FormatValue(CurrentMin); }
  std::string MaxString() const { return FormatValue(CurrentMax); }

  bool AutoDecimals() const { return m_autoDecimals; }
  // Stores the flag, then SetDecimalFormat.
  void SetAutoDecimals(bool value);
  bool AutoUnit() const { return m_autoUnit; }
  // Stores the flag, then takes the prefix from the current range, then SetDecimalFormat.
  void SetAutoUnit(bool value);

  // The power of ten (a multiple of 3) that brings a positive val into 1 ... 1000, and val so
  // scaled; val of 1, of 0 or below, or not finite stays and gives 0.
  int32_t GetUnit(double& val) const;
  // NrDecimals and the pattern: with AutoDecimals the decimals that write one major grid step of
  // the current range exactly (at most 15), else none.
  void SetDecimalFormat();
  // val × UnitFactor with NrDecimals decimals, halves away from zero, the user's decimal separator.
  std::string FormatValue(double val) const;
  // The same with the decimals of a step extraPrecision times finer; the axis's format stays.
  std::string FormatValueEx(double val, double extraPrecision) const;
  // The prefix of a power of ten: -15 "f", -12 "p", -9 "n", -6 "u", -3 "m", 0 "", 3 "k",
  // 6 "M", 9 "G", 12 "T"; any other value "".
  static std::string UnitString(int32_t val);
  // Room the labels need beside the chart on side orientation: characters for a vertical axis
  // (0, 1), text lines for a horizontal one (2, 3); 0 on other sides.
  float Space(int32_t orientation) const;
  // Room the end labels need past the chart's edge on side orientation, in the same units.
  float Margin(int32_t orientation) const;

 private:
  void UpdateUnit();
  // Decimals that write (CurrentMax - CurrentMin) × UnitFactor / divisions exactly; at most 15,
  // and 0 for an empty or not finite span or step.
  int16_t GridDecimals(double divisions) const;
  static double MaxOf(double a, double b) { return a > b ? a : b; }

  std::string m_title;
  std::string m_dimension;
  bool m_autoUnit = false;
  bool m_autoDecimals = true;
  double m_phi = 0;
  double m_theta = 0;
  double m_psi = 0;
  // "0" or "0." and NrDecimals zeros; kept as the decimals count it stands for.
  int16_t m_patternDecimals = 0;
};
