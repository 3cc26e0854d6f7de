/*
 * Keeps a typed value field's value and converts it to and from display text using the DataType
 * table. Host values go through SetValue, which limits them, shows them and raises ValueChange.
 * Typed text goes through CommitText, which parses it, raises ValueChange and restores the old
 * value when cancelled, and check box clicks go through CheckClick the same way. ShowValue and
 * FormatValue end in UpdateStyle, which colours the text by whether the value equals DefaultValue.
 * Updating is set while the field writes Checked, so CheckClick ignores that echo. LayoutField
 * positions the parts and also sets TextBoxVisible.
 */
#include "widgets/TvpCore.h"

#include <cmath>
#include <limits>

#include "foundation/AppHooks.h"
#include "foundation/modHelpers.h"
#include "platform/Error.h"
#include "platform/Numeric.h"
#include "platform/PropertyBag.h"

namespace {

// The DataType table: limits, unit, entry scale and host sign extension.
constexpr TvpDataType kTypes[] = {
    {0, 1, "", 1, 0},                                 // 0 check box
    {-32768, 32767, "", 1, 16},                       // 1 16-bit hexadecimal word
    {-8388608, 8388607, "", 1, 24},                   // 2 24-bit hexadecimal
    {-2147483648.0, 2147483647.0, "", 1, 0},          // 3 32-bit number
    {-100, 100, "dB", 1, 16},                         // 4
    {-100, 0, "dBV", 1, 16},                          // 5
    {0, 10000, "ms", 1, 16},                          // 6
    {0, 1e10, "MHz", 1000000.0 / 10, 0},              // 7 counts 10 Hz steps
    {-100000, 100000, "dB", 1000, 0},                 // 8 thousandths
    {-100000, 100000, "dBm", 1000, 0},                // 9 thousandths
};

// Rounded to a 32-bit integer; a number beyond that range is limited to it first, so the
// rounding cannot overflow.
int32_t RoundToLong(double x) {
  if (x >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (x <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  const double r = RoundHalfEven(x);
  if (r >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(r);
}

double ToDouble(const TvpValue& v) {
  if (const auto* i = std::get_if<int32_t>(&v)) return *i;
  if (const auto* d = std::get_if<double>(&v)) return *d;
  // The empty value, and anything else that is not a number, reads as 0.
  return 0;
}

std::vector<std::string> SplitAt(const std::string& text, char sep) {
  std::vector<std::string> parts;
  // An empty text gives no parts, so ParseText rejects it; otherwise n separators give n + 1 parts
  // with empties kept: "1;;2" gives "1", "", "2".
  if (text.empty()) return parts;
  size_t start = 0;
  for (;;) {
    const size_t at = text.find(sep, start);
    parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) break;
    start = at + 1;
  }
  return parts;
}

}  // namespace

std::string NumberLocale::Format(double value) const {
  // With decimalSeparator ",", 1.5 becomes "1,5"; only the first "." is replaced.
  std::string text = DblToStr(value);
  if (decimalSeparator != ".") {
    const size_t at = text.find('.');
    if (at != std::string::npos) text.replace(at, 1, decimalSeparator);
  }
  return text;
}

bool NumberLocale::Parse(const std::string& text, double& value) const {
  std::string plain = text;
  if (decimalSeparator != ".") {
    // A "." is no decimal point in this locale: read as a number it would change the value.
    if (plain.find('.') != std::string::npos) return false;
    const size_t at = plain.find(decimalSeparator);
    // Only the first separator is turned into "."; a StrToDbl error or an infinite or not-a-number
    // result gives false.
    if (at != std::string::npos) plain.replace(at, decimalSeparator.size(), ".");
  }
  try {
    value = StrToDbl(plain);
  } catch (const Error&) {
    return false;
  }
  return std::isfinite(value);
}

const TvpDataType* TvpDataTypeRow(int32_t dataType) {
  if (dataType < 0 || dataType > 9) return nullptr;
  return &kTypes[dataType];
}

void TvpCore::SetValue(const TvpValue& value) {
  TvpValue old = m_value;
  m_value = CoerceValue(value);
  ShowValue();
  bool cancel = false;
  // The cancel flag is passed but never read.
  ValueChange(old, cancel);
}

void TvpCore::SetDataType(int32_t dataType) {
  m_dataType = dataType;
  if (const TvpDataType* row = TvpDataTypeRow(dataType)) {
    Min = row->min;
    Max = row->max;
  }
}

std::string TvpCore::UnitText() const {
  if (!m_unit.empty()) return m_unit;
  const TvpDataType* row = TvpDataTypeRow(m_dataType);
  return row ? row->unit : "";
}

void TvpCore::SetLocked(bool locked) {
  m_locked = locked;
  BoxBackColor = locked ? ButtonFace : WindowBackground;
}

std::string TvpCore::FormatScalar(double x) const {
  switch (m_dataType) {
    case 0:
      return RoundToLong(x) != 0 ? "1" : "0";
    case 1:
      // Masked to 16 bits, so -1 shows as FFFF.
      return HexStr(RoundToLong(x) & 0xFFFF, 4);
    case 2: {
      // Masked to 24 bits, written with HexStr at width 8, then split after its fourth character
      // into two groups.
      const std::string hex = HexStr(RoundToLong(x) & 0xFFFFFF, 8);
      return hex.substr(0, 4) + " " + hex.substr(4);
    }
    default: {
      const TvpDataType* row = TvpDataTypeRow(m_dataType);
      // Other types show the stored number divided by the type's scale: DataType 7 stored 14500000
      // shows 145, and DataType 8 stored -3500 shows -3.5.
      return Locale.Format(row && row->scale != 1 ? x / row->scale : x);
    }
  }
}

std::string TvpCore::FormatValue(const TvpValue& value) {
  std::string text;
  if (const auto* list = std::get_if<std::vector<double>>(&value)) {
    for (size_t i = 0; i < list->size(); ++i) {
      if (i) text += "; ";
      text += FormatScalar((*list)[i]);
    }
  } else {
    text = FormatScalar(ToDouble(value));
  }
  UpdateStyle();
  return text;
}

void TvpCore::ShowValue() {
  const auto* list = std::get_if<std::vector<double>>(&m_value);
  // For the check box type, an empty list leaves Checked as it is, and a list ticks by its first
  // element. Updating is raised so that the box's change is not taken as a click.
  if (m_dataType == 0 && (!list || !list->empty())) {
    Updating = true;
    Checked = (list ? (*list)[0] : ToDouble(m_value)) != 0;
    Updating = false;
  } else if (m_dataType != 0) {
    BoxText = FormatValue(m_value);
  }
  UpdateStyle();
}

void TvpCore::UpdateStyle() {
  // 0 (black) when the value equals DefaultValue or there is none, 255 (red in 0xBBGGRR)
  // otherwise, on whichever control is showing.
  const int32_t colour = IsDefault() ? 0 : 255;
  if (TextBoxVisible) TextColor = colour;
  else CaptionColor = colour;
  // This also clears an invalid-entry background left by CommitText.
  BoxBackColor = TextBackColor;
}

bool TvpCore::IsDefault() const {
  if (std::holds_alternative<std::monostate>(DefaultValue)) return true;
  return ValuesEqual(DefaultValue, m_value);
}

std::string TvpCore::GetParameterString() {
  return HexStr(ParameterID, 4) + " = " + FormatValue(m_value) + ";";
}

double TvpCore::ClampValue(double x) const {
  if (!std::isnan(x)) {
    const TvpDataType* row = TvpDataTypeRow(m_dataType);
    // Sign extension from the type's width: with 16 bits, 65535 has bit 15 set and becomes -1, and
    // 0x18000 becomes -32768. A number without that bit keeps its higher bits and is then limited
    // by Max.
    if (row && row->signBits) {
      auto bits = static_cast<uint32_t>(RoundToLong(x));
      const uint32_t sign = 1u << (row->signBits - 1);
      if (bits & sign) bits |= ~((sign << 1) - 1);
      x = static_cast<int32_t>(bits);
    }
  }
  if (std::isnan(x) || x < Min) return Min;
  if (x <= Max) return x;
  return Max;
}

TvpValue TvpCore::CoerceValue(const TvpValue& value) const {
  if (const auto* list = std::get_if<std::vector<double>>(&value)) {
    std::vector<double> out;
    out.reserve(list->size());
    for (double x : *list) out.push_back(ClampValue(x));
    return out;
  }
  return ClampValue(ToDouble(value));
}

bool TvpCore::ParseText(const std::string& text, TvpValue& value) const {
  // The text first passes through RemoveUnquotedSpaces and is then split at ";"; an empty result
  // fails.
  const std::vector<std::string> parts = SplitAt(RemoveUnquotedSpaces(text), ';');
  if (parts.empty()) return false;
  const TvpDataType* row = TvpDataTypeRow(m_dataType);
  const double scale = row ? row->scale : 1;
  auto read = [&](const std::string& part, double& x) {
    if (!Locale.Parse(part, x)) return false;
    x *= scale;
    // The typed number is scaled before the range check: for DataType 8, typed 150 becomes 150000,
    // above its limit of 100000, and is rejected.
    return Min <= x && x <= Max;
  };
  if (parts.size() == 1) {
    double x = 0;
    if (!read(text, x)) return false;
    value = x;
    return true;
  }
  std::vector<double> list;
  for (const std::string& part : parts) {
    double x = 0;
    if (!read(part, x)) return false;
    list.push_back(x);
  }
  value = std::move(list);
  return true;
}

bool TvpCore::CommitText() {
  TvpValue typed;
  // Invalid text marks the box and beeps; returning true keeps the focus in the box.
  if (!ParseText(BoxText, typed)) {
    BoxBackColor = InvalidBackground;
    Beep();
    return true;
  }
  // A list where lists are not allowed beeps without marking the box.
  if (ElementCount(typed) >= 2 && !AllowList) {
    Beep();
    return true;
  }
  if (ValuesEqual(typed, m_value)) return false;
  OldIsList = IsList;
  // The typed value is stored as parsed, since ParseText already kept every number within Min and
  // Max.
  IsList = ElementCount(typed) >= 2;
  TvpValue old = m_value;
  m_value = typed;
  bool cancel = false;
  ValueChange(old, cancel);
  // A cancelling handler gets the old value and list flag back, and CancelEdit redisplays the old
  // value.
  if (cancel) {
    m_value = old;
    IsList = OldIsList;
    CancelEdit();
  }
  return cancel;
}

void TvpCore::SetValueText(const std::string& text) {
  const std::string kept = BoxText;
  BoxText = text;
  // On cancel, the box returns to the text it had before this call.
  if (CommitText()) BoxText = kept;
}

void TvpCore::CheckClick(bool ticked) {
  if (Updating) return;
  Checked = ticked;
  TvpValue old = m_value;
  OldIsList = IsList;
  IsList = false;
  // A click always yields the integer 0 or 1, replacing any list.
  m_value = int32_t{ticked ? 1 : 0};
  if (ValuesEqual(old, m_value)) return;
  bool cancel = false;
  ValueChange(old, cancel);
  if (cancel) {
    m_value = old;
    IsList = OldIsList;
    Updating = true;
    const auto* list = std::get_if<std::vector<double>>(&old);
    // The box is set back from the old value under Updating, so this write is not taken as a new
    // click; an empty list unticks it.
    Checked = list ? (!list->empty() && (*list)[0] != 0) : ToDouble(old) != 0;
    Updating = false;
  }
}

TvpLayout TvpCore::LayoutField(float w, float h, float border, float boxHeight, float unitWidth,
                               float unitHeight) {
  TvpLayout l;
  // A field shorter than the box asks for an outer height of border + box + 2 gaps and lays out at
  // that inner height; a 285-twip box needs 345 inside.
  if (h < boxHeight) {
    l.resizeHeight = true;
    l.outerHeight = border + boxHeight + 2 * Gap;
    h = boxHeight + 2 * Gap;
  }
  l.checkVisible = m_dataType == 0;
  l.textVisible = !l.checkVisible;
  TextBoxVisible = l.textVisible;
  l.boxTop = (h - boxHeight) / 2;
  l.labelTop = l.boxTop + (boxHeight - unitHeight) / 2;
  // Bit 0 of ShowOptions shows the caption and bit 1 the unit; the default 3 shows both.
  const bool showCaption = (ShowOptions & 1) != 0, showUnit = (ShowOptions & 2) != 0;
  // Non-zero Align lays out left to right: unit, box, then the caption in the remaining width.
  if (Align != 0) {
    float x = Gap;
    if (showUnit) {
      l.unitVisible = true;
      l.unitRightJustified = true;
      l.unitLeft = Gap;
      x = Gap + unitWidth + Gap;
    }
    l.boxLeft = x;
    l.checkBoxAtRight = true;
    const float x2 = x + ValueWidth + Gap;
    if (showCaption) {
      const float cw = w - x2 - Gap;
      if (cw > 5) {
        l.captionVisible = true;
        l.captionLeft = x2;
        l.captionWidth = cw;
      }
    }
  } else {
    // Align 0 lays out right to left: w 3000, unit width 300 and ValueWidth 618 put the unit at
    // 2670 and the box at 2022, with a 1962-wide caption at 30.
    float x = w - Gap;
    if (showUnit) {
      l.unitVisible = true;
      l.unitLeft = x - unitWidth;
      x = l.unitLeft - Gap;
    }
    l.boxLeft = x - ValueWidth;
    if (showCaption) {
      const float cw = l.boxLeft - 2 * Gap;
      if (cw > 5) {
        l.captionVisible = true;
        l.captionRightJustified = true;
        l.captionWidth = cw;
        l.captionLeft = l.boxLeft - Gap - cw;
      }
    }
  }
  return l;
}

void TvpCore::InitProperties() {
  ShowOptions = 3;
  Align = 0;
  m_dataType = 1;
  Min = -32768;
  Max = 32767;
  m_value = int32_t{0};
  TextBackColor = BoxBackColor;
}

void TvpCore::ReadProperties(const PropertyBag& bag) {
  ParameterID = bag.ReadProperty<int32_t>("ParameterID", 0);
  ShowOptions = bag.ReadProperty<int32_t>("ShowOptions", 3);
  if (const PropertyBag::Value* v = bag.Find("DefaultValue")) {
    if (const auto* any = std::get_if<std::any>(v)) {
      // A stored std::any must hold a list of numbers; anything else raises Type mismatch.
      const auto* list = std::any_cast<std::vector<double>>(any);
      if (!list) throw Error::Runtime(RtErr::TypeMismatch, "uctTvpControl");
      DefaultValue = *list;
    } else if (const auto* i = std::get_if<int32_t>(v)) {
      DefaultValue = *i;
    } else {
      DefaultValue = bag.ReadProperty<double>("DefaultValue", 0);
    }
  } else {
    // With no stored default, DefaultValue stays empty, so every value counts as default.
    DefaultValue = std::monostate{};
  }
  ValueWidth = bag.ReadProperty<float>("ValueWidth", 618);
  // DataType is applied before Min and Max, so the stored limits override the type's.
  SetDataType(bag.ReadProperty<int32_t>("DataType", 1));
  Min = bag.ReadProperty<double>("Min", 32767);
  Max = bag.ReadProperty<double>("Max", -32768);
  Caption = bag.ReadProperty<std::string>("Caption", "uctTvpControl");
  BackColor = bag.ReadProperty<int32_t>("BackColor", WindowBackground);
  Align = bag.ReadProperty<int32_t>("Align", 0);
  m_unit = bag.ReadProperty<std::string>("Unit", "");
  SetLocked(bag.ReadProperty<bool>("Locked", false));
  Enabled = bag.ReadProperty<bool>("Enabled", true);
  AllowList = bag.ReadProperty<bool>("AllowList", false);
  // Read after Locked, so a locked field's normal box background is the button face.
  TextBackColor = BoxBackColor;
}

void TvpCore::WriteProperties(PropertyBag& bag) const {
  bag.WriteProperty<int32_t>("ParameterID", ParameterID, 0);
  bag.WriteProperty<int32_t>("ShowOptions", ShowOptions, 3);
  // DefaultValue is written by its kind, a list as std::any to match ReadProperties; with none,
  // the entry is removed.
  if (const auto* list = std::get_if<std::vector<double>>(&DefaultValue))
    bag.Set("DefaultValue", std::any(*list));
  else if (const auto* i = std::get_if<int32_t>(&DefaultValue))
    bag.Set("DefaultValue", *i);
  else if (const auto* d = std::get_if<double>(&DefaultValue))
    bag.Set("DefaultValue", *d);
  else
    bag.Remove("DefaultValue");
  bag.WriteProperty<float>("ValueWidth", ValueWidth, 618);
  bag.WriteProperty<int32_t>("DataType", m_dataType, 1);
  bag.WriteProperty<double>("Min", Min, 32767);
  bag.WriteProperty<double>("Max", Max, -32768);
  bag.WriteProperty<std::string>("Caption", Caption, "uctTvpControl");
  bag.WriteProperty<int32_t>("BackColor", BackColor, WindowBackground);
  bag.WriteProperty<int32_t>("Align", Align, 0);
  bag.WriteProperty<std::string>("Unit", m_unit, "");
  bag.WriteProperty<bool>("Locked", m_locked, false);
  bag.WriteProperty<bool>("AllowList", AllowList, false);
  bag.WriteProperty<bool>("Enabled", Enabled, true);
}

bool TvpCore::ValuesEqual(const TvpValue& a, const TvpValue& b) {
  // Counts are compared first; a number counts 0, so it never equals a list, even an empty one.
  if (ElementCount(a) != ElementCount(b)) return false;
  const auto* la = std::get_if<std::vector<double>>(&a);
  const auto* lb = std::get_if<std::vector<double>>(&b);
  if (la && lb) return *la == *lb;
  if (la || lb) return false;  // an empty list against a number
  // Numbers compare by value across kinds: integer 5 equals 5.0, and the empty value equals 0.
  return ToDouble(a) == ToDouble(b);
}

int32_t TvpCore::ElementCount(const TvpValue& v) {
  const auto* list = std::get_if<std::vector<double>>(&v);
  return list ? static_cast<int32_t>(list->size()) : 0;
}

void TvpCore::Beep() const {
  // There is no beep when no application hooks are installed.
  if (IAppHooks* hooks = AppHooks()) hooks->Beep();
}
