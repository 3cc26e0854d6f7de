#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "platform/Event.h"

class PropertyBag;

// A field's value: empty, an integer (after creation and check box clicks), a number, or a list
// of numbers (index 0 first).
using TvpValue = std::variant<std::monostate, int32_t, double, std::vector<double>>;

// Number texts in the user's form: the general format with its decimal separator, and the
// conversion back, so a displayed text typed back gives the same value.
struct NumberLocale {
  std::string decimalSeparator = ".";
  std::string Format(double value) const;
  // False when the text (blanks around it allowed) is not a number.
  bool Parse(const std::string& text, double& value) const;
};

// One row of the DataType table.
struct TvpDataType {
  double min, max;
  const char* unit;
  // Stored value = typed number x scale; shown number = stored / scale.
  double scale;
  // Host values are sign-extended from this many bits (0: not at all).
  int signBits;
};
// The row of a DataType 0 to 9, or nullptr for any other.
const TvpDataType* TvpDataTypeRow(int32_t dataType);

// Where the field's parts go, in twips inside the field.
struct TvpLayout {
  bool resizeHeight = false;
  float outerHeight = 0;  // the field's new outer height, when resizeHeight
  bool checkVisible = false, textVisible = true;
  float boxTop = 0, labelTop = 0, boxLeft = 0;
  bool checkBoxAtRight = false;  // the check box shows its box at the right (anchored left)
  bool unitVisible = false, unitRightJustified = false;
  float unitLeft = 0;
  bool captionVisible = false, captionRightJustified = false;
  float captionLeft = 0, captionWidth = 0;
};

// The typed value field without its controls: value, limits and display of its DataType, typed
// text checked and committed, the check box rule, colours, layout and stored settings.
// Colours are OLE colours (0xBBGGRR, 0x800000nn system colours).
class TvpCore {
 public:
  static constexpr int32_t WindowBackground = static_cast<int32_t>(0x80000005u);
  static constexpr int32_t ButtonFace = static_cast<int32_t>(0x8000000Fu);
  static constexpr int32_t InvalidBackground = 0x8080FF;  // RGB(255, 128, 128)
  static constexpr float Gap = 30;                        // twips

  NumberLocale Locale;

  // Stored settings and plain fields.
  int32_t ParameterID = 0;
  int32_t ShowOptions = 3;
  TvpValue DefaultValue;
  float ValueWidth = 618;
  double Min = -32768, Max = 32767;
  std::string Caption;
  int32_t BackColor = WindowBackground;
  int32_t Align = 0;
  bool Enabled = true;
  bool AllowList = false;
  bool IsList = false, OldIsList = false;
  int32_t TextBackColor = WindowBackground;
  std::string TTT;

  // What the controls show; the Qt field copies these after each call.
  std::string BoxText;
  bool Checked = false;
  int32_t BoxBackColor = WindowBackground;
  int32_t TextColor = 0;     // on the value box while the text box shows
  int32_t CaptionColor = 0;  // on the caption while the check box shows
  bool TextBoxVisible = true;

  // Raised after Value took its new value; Cancel undoes a typed entry or a click.
  Event<TvpValue&, bool&> ValueChange;

  const TvpValue& Value() const { return m_value; }
  // A host value: coerced and limited, shown, ValueChange raised even when unchanged; Cancel ignored.
  void SetValue(const TvpValue& value);

  int32_t DataType() const { return m_dataType; }
  // For 0 to 9 also resets Min and Max to the type's limits.
  void SetDataType(int32_t dataType);
  const std::string& Unit() const { return m_unit; }
  void SetUnit(const std::string& unit) { m_unit = unit; }
  // The explicit unit, or the DataType's.
  std::string UnitText() const;
  bool Locked() const { return m_locked; }
  void SetLocked(bool locked);

  std::string FormatScalar(double x) const;
  // Display text of any value; refreshes the colours.
  std::string FormatValue(const TvpValue& value);
  void ShowValue();
  void CancelEdit() { ShowValue(); }
  void UpdateStyle();
  bool IsDefault() const;
  std::string GetParameterString();

  // Limits a host number: the type's sign extension, then Min and Max (not a number gives Min).
  double ClampValue(double x) const;
  // Typed text to a value; false when invalid. Never clamped.
  bool ParseText(const std::string& text, TvpValue& value) const;
  // Checks and commits BoxText; true when the validation is cancelled (the focus stays).
  bool CommitText();
  // The ValueText setter: commits text, putting the old text back when cancelled.
  void SetValueText(const std::string& text);
  // A user click on the check box, now ticked or not; ignored while the field writes the box.
  void CheckClick(bool ticked);
  bool Updating = false;
  // Any key but Enter and Escape in the value box.
  void KeyTyped() { BoxBackColor = TextBackColor; }

  // The layout for a field of inner size w x h (twips), whose border adds border to the height,
  // with a value box boxHeight high and a unit label of the given size.
  TvpLayout LayoutField(float w, float h, float border, float boxHeight, float unitWidth,
                        float unitHeight);

  // First placement on a form, and the stored settings in their orders.
  void InitProperties();
  void ReadProperties(const PropertyBag& bag);
  void WriteProperties(PropertyBag& bag) const;

  static bool ValuesEqual(const TvpValue& a, const TvpValue& b);
  static int32_t ElementCount(const TvpValue& v);

 private:
  TvpValue CoerceValue(const TvpValue& value) const;
  void Beep() const;

  TvpValue m_value = int32_t{0};
  int32_t m_dataType = 1;
  std::string m_unit;
  bool m_locked = false;
};
