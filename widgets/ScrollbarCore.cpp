/*
 * A scroll bar's state and behaviour without a window. It holds and stores the properties and lays
 * out the arrows, track and thumb along the bar in scale units. It converts between thumb position
 * and value whichever of Min and Max is larger. MouseMessage turns window messages into scale
 * units and dispatches them to the Bar handlers. Those handlers hit-test the parts and step, jump
 * or drag the value through SetValueCore, which raises Change or Scroll and moves the thumb. While
 * m_raisingEvent is set, mouse moves and timer ticks are ignored. The auto-repeat timer belongs to
 * the event loop and is stopped before the bar goes.
 */
#include "widgets/ScrollbarCore.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/Numeric.h"
#include "platform/PropertyBag.h"
#include "platform/Error.h"

namespace {

// The bounds are 64-bit so sums of two 32-bit values can be clamped before narrowing.
constexpr int64_t kLongMin = std::numeric_limits<int32_t>::min();
constexpr int64_t kLongMax = std::numeric_limits<int32_t>::max();

// Step and wheel results are kept inside the 32-bit range instead of wrapping.
int32_t Saturate(int64_t v) { return static_cast<int32_t>(std::clamp(v, kLongMin, kLongMax)); }
// Rounds half to even, then saturates. The negated test also sends NaN to the minimum, and 3e9
// becomes the 32-bit maximum.
int32_t SaturateRound(double v) {
  const double r = RoundHalfEven(v);
  if (!(r >= static_cast<double>(kLongMin))) return static_cast<int32_t>(kLongMin);
  if (r > static_cast<double>(kLongMax)) return static_cast<int32_t>(kLongMax);
  return static_cast<int32_t>(r);
}

// v less the remainder of its rounded value by the rounded pixel: the whole pixels of v. Where a
// pixel is under one unit (rounds to 0) v stays as it is.
float AlignToPixels(float v, float pixel) {
  // For example, v = 37.4 with a 15-twip pixel: 37 % 15 = 7, giving 30.4. For negative v the
  // remainder keeps its sign, so -37.4 gives -30.4.
  const double p = RoundHalfEven(pixel);
  if (p < 1) return v;
  const int64_t r = static_cast<int64_t>(RoundHalfEven(v)) % static_cast<int64_t>(p);
  return static_cast<float>(v - static_cast<float>(r));
}

}  // namespace

// The loop is held by reference and must outlive the bar, which starts its timers.
ScrollbarCore::ScrollbarCore(IEventLoop& loop) : m_loop(loop) {}

// Stops the repeat timer so its callback, which captures this, cannot run after destruction.
ScrollbarCore::~ScrollbarCore() { StopRepeat(); }

void ScrollbarCore::SetPixelSize(float pixelWidth, float pixelHeight) {
  m_pixelWidth = pixelWidth;
  m_pixelHeight = pixelHeight;
  // The minimum thumb is 12 pixels and each arrow 16, in scale units along the bar. At 15 twips a
  // pixel that is 180 and 240.
  m_minThumbLength = 12 * AlongPixel();
  m_arrowLength = 16 * AlongPixel();
}

void ScrollbarCore::Resize(float scaleWidth, float scaleHeight) {
  m_scaleWidth = scaleWidth;
  m_scaleHeight = scaleHeight;
  // Layout also repaints.
  Layout();
}

// Properties ------------------------------------------------------------------------------------

void ScrollbarCore::SetShowValues(bool value) {
  m_showValues = value;
  // The labels are only rebuilt when values are turned on; SetMin and SetMax refresh the Min and
  // Max labels only while they show.
  if (value) {
    RenewLabel(m_min, m_minText);
    RenewLabel(m_max, m_maxText);
    RenewLabel(m_value, m_valueText);
  }
  Repaint();
  Notify("ShowValues");
}

void ScrollbarCore::SetBarColor(int32_t value) {
  m_barColor = value;
  Repaint();
  Notify("BarColor");
}

void ScrollbarCore::SetBarForeColor(int32_t value) {
  m_barForeColor = value;
  Repaint();
  Notify("BarForeColor");
}

void ScrollbarCore::SetBackColor(int32_t value) {
  m_backColor = value;
  Repaint();
  Notify("BackColor");
}

void ScrollbarCore::SetForeColor(int32_t value) {
  m_foreColor = value;
  Repaint();
  Notify("ForeColor");
}

void ScrollbarCore::SetEnabled(bool value) {
  m_enabled = value;
  Repaint();
  Notify("Enabled");
}

void ScrollbarCore::SetOrientation(int32_t value) {
  m_orientation = value;
  // The pixel along the bar depends on the orientation, so the pixel-based lengths are recomputed
  // before laying out.
  m_minThumbLength = 12 * AlongPixel();
  m_arrowLength = 16 * AlongPixel();
  Layout();
  Repaint();
  Notify("Orientation");
}

void ScrollbarCore::SetValue(int32_t value) {
  // SetValue raises Change rather than Scroll. The value is passed on as given.
  SetValueCore(value, false);
  Notify("Value");
}

void ScrollbarCore::SetMin(int32_t value) {
  m_min = value;
  if (m_showValues) {
    RenewLabel(m_min, m_minText);
    RenewLabel(m_max, m_maxText);
  }
  // The value is unchanged, so SetValueCore returns at once; only Notify("Value") follows. The
  // thumb is placed afresh by Layout.
  SetValue(m_value);
  Layout();
  Repaint();
  Notify("Min");
}

void ScrollbarCore::SetMax(int32_t value) {
  m_max = value;
  if (m_showValues) {
    RenewLabel(m_min, m_minText);
    RenewLabel(m_max, m_maxText);
  }
  SetValue(m_value);
  Layout();
  Repaint();
  Notify("Max");
}

void ScrollbarCore::SetSmallChange(int32_t value) {
  // Zero or negative values become 1, so a step always moves the value.
  m_smallChange = std::max(value, int32_t{1});
  Notify("SmallChange");
}

void ScrollbarCore::SetLargeChange(int32_t value) {
  m_largeChange = std::max(value, int32_t{1});
  Layout();
  Repaint();
  Notify("LargeChange");
}

void ScrollbarCore::RenewLabel(int32_t& value, std::string& text) {
  // The text starts as the decimal value; the host's FormatValue handler may replace it.
  text = std::to_string(value);
  FormatValue(value, text);
}

// Geometry --------------------------------------------------------------------------------------

void ScrollbarCore::Layout() {
  const float length = Length();
  const float tooShort = 2 * m_arrowLength + m_minThumbLength;
  // If the bar cannot hold both arrows and the smallest thumb, the arrows share the length and
  // there is no thumb. For example, length 500 against 240 + 240 + 180 gives arrows of 240 and a
  // track of 20; length 200 gives arrows of 100 and no track.
  if (tooShort >= length) {
    m_trackStart = std::min(length / 2, m_arrowLength);
    m_trackLength = length - 2 * m_trackStart;
    m_thumbLength = 0;
  } else {
    m_trackStart = m_arrowLength;
    m_trackLength = length - 2 * m_trackStart;
    // The thumb is to the track as LargeChange is to the range plus LargeChange. For example, Min
    // 0, Max 100, LargeChange 10 and a 3000 track give 272.7, aligned to 269.7. The 64-bit
    // difference cannot overflow, and the denominator is capped at the 32-bit maximum.
    const int64_t range = std::llabs(static_cast<int64_t>(m_max) - m_min) + m_largeChange;
    const double denominator = static_cast<double>(std::min(range, kLongMax));
    m_thumbLength = static_cast<float>(std::fabs(static_cast<double>(m_trackLength) * m_largeChange) / denominator);
    m_thumbLength = AlignToPixels(m_thumbLength, AlongPixel());
  }
  // A thumb shorter than the minimum is lengthened to it, while zero stays as no thumb.
  if (m_thumbLength > 0 && m_thumbLength < m_minThumbLength) m_thumbLength = m_minThumbLength;
  m_thumbPos = ThumbPosFromValue(m_value);
  Repaint();
}

float ScrollbarCore::ThumbPosFromValue(int32_t value) const {
  // Without a thumb, or with Min equal to Max, the thumb sits at the start.
  if (m_thumbLength == 0 || m_max == m_min) return 0;
  const float span = m_trackLength - m_thumbLength;
  double pos;
  if (m_max > m_min) {
    pos = span * (static_cast<double>(value) - m_min) / (static_cast<double>(m_max) - m_min);
  } else {
    // In both branches Min is at the track's start and Max at its end. For example, with Min 100
    // and Max 0, value 100 gives 0 and value 0 gives the full span.
    pos = span - span * (static_cast<double>(value) - m_max) / (static_cast<double>(m_min) - m_max);
  }
  float p = static_cast<float>(pos);
  // Values outside the range keep the thumb inside the track.
  if (pos < 0) p = 0;
  else if (pos > span) p = span;
  return AlignToPixels(p, AlongPixel());
}

int32_t ScrollbarCore::ValueAtAlong(double p) const {
  // This is the inverse of ThumbPosFromValue, with p measured from the track start. Its callers
  // first rule out a missing thumb and Min equal to Max.
  const double span = static_cast<double>(m_trackLength - m_thumbLength);
  double v;
  if (m_max > m_min) {
    v = p * (static_cast<double>(m_max) - m_min) / span + m_min;
  } else {
    // Here p = 0 gives Min and p = span gives Max, matching the falling branch of
    // ThumbPosFromValue.
    v = -(p - span) * (static_cast<double>(m_min) - m_max) / span + m_max;
  }
  return SaturateRound(v);
}

int32_t ScrollbarCore::ValueAtPoint(float x, float y) const {
  if (m_thumbLength == 0 || m_max == m_min) return 0;
  const float along = Vertical() ? y : x;
  // The pointer's position along the bar is treated as the thumb's leading edge.
  return ValueAtAlong(static_cast<double>(along - m_trackStart));
}

int32_t ScrollbarCore::ClampToRange(int32_t value) const {
  // The bounds are ordered first because Min may exceed Max.
  return std::clamp(value, std::min(m_min, m_max), std::max(m_min, m_max));
}

int32_t ScrollbarCore::HitTest(float x, float y, int32_t pressedPart) const {
  const float across = Vertical() ? x : y;
  const float a = Vertical() ? y : x;
  const float breadth = Breadth();
  // While the thumb is held, the pointer counts as on it anywhere along the bar within a wide band
  // across it. For example, breadth 255 gives -510 to 765.
  if (pressedPart == PartThumb) return across >= -2 * breadth && across <= 3 * breadth ? PartThumb : PartNone;
  if (across < 0 || across >= breadth) return PartNone;
  if (a < 0) return PartNone;
  if (a < m_trackStart) return PartTopLeftArrow;
  // Without a thumb there are no track parts, and everything past the start arrow up to Length is
  // the end arrow.
  if (m_thumbLength > 0) {
    if (a < static_cast<float>(m_trackStart + m_thumbPos)) return PartTrackBefore;
    if (a < static_cast<float>(m_trackStart + m_thumbPos + m_thumbLength)) return PartThumb;
    if (a < static_cast<float>(m_trackStart + m_trackLength)) return PartTrackAfter;
  }
  return a < Length() ? PartBottomRightArrow : PartNone;
}

// Value changes ---------------------------------------------------------------------------------

void ScrollbarCore::SetValueCore(int32_t value, bool isScroll) {
  if (value == m_value) return;
  // The previous value is kept so that leaving the thumb during a drag can return to it.
  m_oldValue = m_value;
  m_value = value;
  if (!m_noEvents) {
    // The flag covers the host's handler so that moves and timer ticks arriving meanwhile are
    // ignored. On an exception it is cleared before the exception goes on.
    m_raisingEvent = true;
    try {
      if (isScroll) Scroll();
      else Change();
    } catch (...) {
      m_raisingEvent = false;
      throw;
    }
    m_raisingEvent = false;
  }
  // The thumb moves after the event, and the track is drawn pressed while the thumb is the part
  // under the press.
  const float pos = ThumbPosFromValue(m_value);
  if (pos != m_thumbPos) {
    m_thumbPos = pos;
    Redraw(BarArea::Track, m_currentPart == PartThumb);
  }
}

void ScrollbarCore::Step(int32_t part) {
  // The end arrow and the track after the thumb move the value towards Max. For example, with Min
  // 100 and Max 0, value 50 becomes 49.
  const bool rising = m_max > m_min;
  int64_t v = m_value;
  switch (part) {
    case PartBottomRightArrow: v += rising ? m_smallChange : -int64_t{m_smallChange}; break;
    case PartTopLeftArrow: v += rising ? -int64_t{m_smallChange} : m_smallChange; break;
    case PartTrackAfter: v += rising ? m_largeChange : -int64_t{m_largeChange}; break;
    case PartTrackBefore: v += rising ? -int64_t{m_largeChange} : m_largeChange; break;
    default: return;
  }
  // The sum is worked in 64 bits and saturated. For example, the 32-bit maximum less 5, plus 10,
  // stays at the maximum.
  SetValue(Saturate(v));
}

void ScrollbarCore::JumpToPoint(float x, float y) {
  if (m_thumbLength == 0 || m_max == m_min) return;
  // A jump raises Change, not Scroll.
  SetValueCore(ValueAtPoint(x, y), false);
}

void ScrollbarCore::DragThumbBy(float& dX, float& dY) {
  if (m_thumbLength == 0 || m_max == m_min) return;
  float& along = Vertical() ? dY : dX;
  // The value at the thumb's new position is applied with Scroll. The delta is then replaced by
  // how far the thumb really moved from the position of m_dragValue. For example, a 20-twip move
  // that snaps to 15 returns 15, leaving 5 for the next move.
  const int32_t value = ValueAtAlong(static_cast<double>(m_thumbPos + along));
  const float dragPos = ThumbPosFromValue(m_dragValue);
  SetValueCore(value, true);
  along = ThumbPosFromValue(m_value) - dragPos;
}

void ScrollbarCore::RaisePartClick(int32_t part) {
  // A part click is never raised inside another host event. The handler gets a copy of the part,
  // and its exceptions are swallowed so the flag is always cleared.
  if (m_raisingEvent) return;
  m_raisingEvent = true;
  try {
    int32_t hit = part;
    PartClick(hit);
  } catch (...) {
    // what the host's handling raised does not stop the bar
  }
  m_raisingEvent = false;
}

// Mouse -----------------------------------------------------------------------------------------

void ScrollbarCore::MouseMessage(Message message, int32_t keys, int16_t delta, int32_t xPixels, int32_t yPixels) {
  // The window hook's key flags: 1 left, 2 right, 4 Shift, 8 Ctrl, 0x10 middle.
  int32_t button = 0, shift = 0;
  // Only left, right and middle, Shift and Ctrl are carried; any other bit is dropped.
  if (keys & 0x1) button |= LeftButton;
  if (keys & 0x2) button |= RightButton;
  if (keys & 0x10) button |= MiddleButton;
  if (keys & 0x4) shift |= ShiftMask;
  if (keys & 0x8) shift |= CtrlMask;
  // Pixels become scale units through the pixel size.
  const float x = static_cast<float>(xPixels) * m_pixelWidth;
  const float y = static_cast<float>(yPixels) * m_pixelHeight;
  switch (message) {
    case Message::Move: BarMouseMove(button, shift, x, y); break;
    case Message::LeftDown:
      // A left press with Shift or Ctrl takes the same path as a right press.
      if (shift != 0) BarAltMouseDown(button, shift, x, y);
      else BarMouseDown(button, shift, x, y);
      break;
    case Message::LeftUp: BarMouseUp(button, shift, x, y); break;
    // A double click is handled as another press, so fast clicks still step.
    case Message::LeftDoubleClick: BarMouseDown(button, shift, x, y); break;
    case Message::RightDown: BarAltMouseDown(button, shift, x, y); break;
    case Message::Wheel: Wheel(delta); break;
    case Message::Other: break;
  }
}

void ScrollbarCore::BarMouseDown(int32_t button, int32_t, float x, float y) {
  if (!(button & LeftButton)) return;
  m_pressed = true;
  m_pressX = x;
  m_pressY = y;
  // The capture keeps moves and the release coming when the pointer leaves the bar.
  MouseCapture(true);
  const int32_t part = HitTest(x, y, PartNone);
  m_pressedPart = part;
  m_currentPart = part;
  switch (part) {
    case PartBottomRightArrow:
    case PartTopLeftArrow:
      RaisePartClick(part);
      // The arrow is drawn pressed, one step is taken at once, and the repeat starts.
      Redraw(part == PartTopLeftArrow ? BarArea::TopLeftArrow : BarArea::BottomRightArrow, true);
      Step(part);
      StartRepeat();
      break;
    case PartTrackAfter:
    case PartTrackBefore:
      RaisePartClick(part);
      Step(part);
      StartRepeat();
      break;
    case PartThumb:
      RaisePartClick(part);
      Redraw(BarArea::Track, true);
      // The press value is kept for a restore, and m_dragValue follows the thumb's value during
      // the drag.
      m_oldValue = m_value;
      m_dragValue = m_value;
      break;
    default: break;
  }
}

void ScrollbarCore::BarAltMouseDown(int32_t, int32_t, float x, float y) {
  const int32_t part = HitTest(x, y, PartNone);
  if (part >= PartBottomRightArrow && part <= PartThumb) RaisePartClick(part);
  switch (part) {
    // Goes to the larger of Min and Max, and the start arrow goes to the smaller, whichever way
    // the bar runs.
    case PartBottomRightArrow: SetValue(std::max(m_min, m_max)); break;
    case PartTopLeftArrow: SetValue(std::min(m_min, m_max)); break;
    case PartTrackAfter:
    case PartTrackBefore:
    case PartThumb: JumpToPoint(x, y); break;
    default: break;
  }
}

void ScrollbarCore::BarMouseMove(int32_t, int32_t, float x, float y) {
  if (m_raisingEvent) return;
  // With no press, the pointer over the track or the thumb gets a tooltip for the value under it,
  // which the host's ToolTip handler may word. Anywhere else the tooltip is cleared.
  if (!m_pressed) {
    const int32_t part = HitTest(x, y, PartNone);
    if (part >= PartTrackAfter && part <= PartThumb) {
      int32_t value = ValueAtPoint(x, y);
      float px = x, py = y;
      std::string text;
      ToolTip(value, px, py, text);
      SetToolTipText(std::move(text));
    } else {
      SetToolTipText({});
    }
    return;
  }
  SetToolTipText({});
  // The pressed part is passed so the held thumb keeps its wide band.
  const int32_t part = HitTest(x, y, m_pressedPart);
  bool backOnThumb = false;
  if (part != m_currentPart) {
    m_currentPart = part;
    const bool over = part == m_pressedPart;
    if (m_pressedPart == PartTopLeftArrow || m_pressedPart == PartBottomRightArrow) {
      Redraw(m_pressedPart == PartTopLeftArrow ? BarArea::TopLeftArrow : BarArea::BottomRightArrow, over);
    } else if (m_pressedPart == PartThumb) {
      if (!over) {
        // Leaving the thumb's band puts back m_oldValue with Scroll and draws the track unpressed.
        SetValueCore(m_oldValue, true);
        Redraw(BarArea::Track, false);
      } else {
        // Coming back, the thumb returns to the last drag value; the pressed redraw waits until
        // after the drag step below.
        m_thumbPos = ThumbPosFromValue(m_dragValue);
        backOnThumb = true;
      }
    }
  }
  if (m_pressedPart == PartThumb) {
    if (part != PartThumb) return;
    float dX = x - m_pressX, dY = y - m_pressY;
    DragThumbBy(dX, dY);
    if (backOnThumb) Redraw(BarArea::Track, true);
    m_dragValue = m_value;
    // dX and dY now hold what the thumb really moved, so the press point advances by that and any
    // remaining pointer motion carries into the next move.
    m_pressX += dX;
    m_pressY += dY;
  } else {
    // For arrows and track, the press point follows the pointer so the repeat's hit test uses
    // where the pointer is now.
    m_pressX = x;
    m_pressY = y;
  }
}

void ScrollbarCore::BarMouseUp(int32_t, int32_t, float, float) {
  if (!m_pressed) return;
  MouseCapture(false);
  StopRepeat();
  // Only a release over the pressed part finishes it. A held thumb then raises one Change after
  // the Scroll events of the drag; released away from it, the value was already restored.
  if (m_currentPart == m_pressedPart) {
    if (m_pressedPart == PartTopLeftArrow || m_pressedPart == PartBottomRightArrow) {
      Redraw(m_pressedPart == PartTopLeftArrow ? BarArea::TopLeftArrow : BarArea::BottomRightArrow, false);
    } else if (m_pressedPart == PartThumb) {
      if (!m_noEvents) {
        m_raisingEvent = true;
        try {
          Change();
        } catch (...) {
          m_raisingEvent = false;
          throw;
        }
        m_raisingEvent = false;
      }
      Redraw(BarArea::Track, false);
    }
  }
  m_pressedPart = PartNone;
  m_currentPart = PartNone;
  m_pressed = false;
}

void ScrollbarCore::Wheel(int16_t delta) {
  // One notch of 120 moves by LargeChange. For example, delta -240 with LargeChange 10 moves by
  // -20. The product is taken in 64 bits, then saturated.
  const int64_t product = static_cast<int64_t>(delta) * m_largeChange;
  SetValue(SaturateRound(static_cast<double>(m_value) + static_cast<double>(product) / 120.0));
}

// Auto-repeat -----------------------------------------------------------------------------------

void ScrollbarCore::StartRepeat() {
  m_repeatTicks = 0;
  // Each press resets the tick count, and only one timer is ever running.
  if (m_timer == 0) m_timer = m_loop.StartTimer(RepeatIntervalMs, [this] { TimerTick(); });
}

void ScrollbarCore::StopRepeat() {
  if (m_timer != 0) m_loop.StopTimer(m_timer);
  m_timer = 0;
}

void ScrollbarCore::TimerTick() {
  if (m_raisingEvent) return;
  // The first five ticks only count, so repeating starts on the sixth.
  if (m_repeatTicks < 5) {
    ++m_repeatTicks;
    return;
  }
  const int32_t part = HitTest(m_pressX, m_pressY, m_pressedPart);
  // The repeat continues only while the last press point is still over the pressed arrow or track
  // part. A track repeat therefore ends once the thumb reaches the pointer.
  if (part == m_pressedPart && part >= PartBottomRightArrow && part <= PartTrackBefore) {
    RaisePartClick(part);
    Step(part);
  }
}

// Stored settings -------------------------------------------------------------------------------

void ScrollbarCore::InitProperties() {
  SetBarColor(DefaultBarColor);
  SetBarForeColor(DefaultBarForeColor);
  SetBackColor(DefaultBackColor);
  SetForeColor(DefaultForeColor);
  SetOrientation(0);
  SetShowValues(false);
  // The range and the changes are set directly after the setters, with no Layout or Notify for
  // them.
  m_min = 0;
  m_max = 100;
  m_smallChange = 1;
  m_largeChange = 10;
  m_value = 0;
}

void ScrollbarCore::ReadProperties(const PropertyBag& bag) {
  // Fields are read directly, so no Change or Notify is raised for them, and the value is clamped
  // into the range read.
  m_barColor = bag.ReadProperty("BarColor", DefaultBarColor);
  m_barForeColor = bag.ReadProperty("BarForeColor", DefaultBarForeColor);
  m_backColor = bag.ReadProperty("BackColor", DefaultBackColor);
  m_foreColor = bag.ReadProperty("ForeColor", DefaultForeColor);
  m_min = bag.ReadProperty("Min", int32_t{0});
  m_max = bag.ReadProperty("Max", int32_t{100});
  m_smallChange = std::max(bag.ReadProperty("SmallChange", int32_t{1}), int32_t{1});
  m_largeChange = std::max(bag.ReadProperty("LargeChange", int32_t{10}), int32_t{1});
  m_value = ClampToRange(bag.ReadProperty("Value", int32_t{0}));
  SetShowValues(bag.ReadProperty("ShowValues", false));
  // Orientation comes last so that its Layout sees the range and LargeChange just read.
  SetOrientation(bag.ReadProperty("Orientation", int32_t{0}));
}

void ScrollbarCore::WriteProperties(PropertyBag& bag) const {
  // Uses the same names and defaults that ReadProperties reads.
  bag.WriteProperty("ShowValues", m_showValues, false);
  bag.WriteProperty("BarColor", m_barColor, DefaultBarColor);
  bag.WriteProperty("BarForeColor", m_barForeColor, DefaultBarForeColor);
  bag.WriteProperty("BackColor", m_backColor, DefaultBackColor);
  bag.WriteProperty("ForeColor", m_foreColor, DefaultForeColor);
  bag.WriteProperty("Orientation", m_orientation, int32_t{0});
  bag.WriteProperty("Min", m_min, int32_t{0});
  bag.WriteProperty("Max", m_max, int32_t{100});
  bag.WriteProperty("SmallChange", m_smallChange, int32_t{1});
  bag.WriteProperty("LargeChange", m_largeChange, int32_t{10});
  bag.WriteProperty("Value", m_value, int32_t{0});
}
