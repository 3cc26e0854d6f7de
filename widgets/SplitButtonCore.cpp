/*
 * Keeps the caption button's state and turns mouse input and size changes into events for its
 * view. An unmodified left press while enabled starts tracking. Moves then set Value to whether
 * the pointer is inside, and the release raises Click only if it is still inside, then clears
 * Value. Value changes and resize passes raise Redraw, and DrawFace paints from Value, the picture
 * and the scale size. With AutoSize, a resize pass raises SizeRequest and the view answers through
 * Resize.
 */
#include "widgets/SplitButtonCore.h"

#include <cmath>

#include "drawing/StdPicture.h"
#include "platform/Error.h"
#include "platform/Numeric.h"
#include "platform/PropertyBag.h"
#include "widgets/IWidgetCanvas.h"
#include "widgets/ImageList.h"

namespace {
constexpr int32_t kButtonFace = static_cast<int32_t>(0x8000000Fu);
constexpr int32_t kButtonShadow = static_cast<int32_t>(0x80000010u);
constexpr int32_t kHighlight3D = static_cast<int32_t>(0x80000014u);
constexpr int32_t kDarkShadow3D = static_cast<int32_t>(0x80000015u);
constexpr int32_t kLight3D = static_cast<int32_t>(0x80000016u);
}  // namespace

void SplitButtonCore::SetValue(bool value) {
  if (value == m_value) return;
  m_value = value;
  Redraw();
}

void SplitButtonCore::SetAutoSize(bool value) {
  m_autoSize = value;
  ResizePass();
  DesignSettingChanged("AutoSize");
}

void SplitButtonCore::SetListPicture(const std::string& Name) {
  m_listPicture = Name;
  // The key is stored before this check, so without symbols ListPicture already reports the new
  // key while Picture stays as it was.
  if (!m_symbols) throw Error::Runtime(RtErr::ObjectNotSet, "uctSplitButton.ListPicture");
  m_picture = m_symbols->Picture(Name);
}

void SplitButtonCore::SetPicture(std::shared_ptr<StdPicture> picture) {
  m_picture = std::move(picture);
  if (m_autoSize) ResizePass();
  DesignSettingChanged("Picture");
}

void SplitButtonCore::SetPixelSize(float pixelX, float pixelY) {
  m_pixelX = pixelX;
  m_pixelY = pixelY;
}

void SplitButtonCore::Resize(float scaleWidth, float scaleHeight) {
  m_scaleWidth = scaleWidth;
  m_scaleHeight = scaleHeight;
  ResizePass();
}

void SplitButtonCore::ResizePass() {
  // SizeRequest makes the view call Resize back, which re-enters this pass; the flag makes that
  // inner pass return, and the outer one then redraws at the new size.
  if (m_inPaint) return;
  m_inPaint = true;
  try {
    if (m_autoSize && m_picture) {
      const auto w = static_cast<float>(HiMetricToTwips(m_picture->Width()));
      const auto h = static_cast<float>(HiMetricToTwips(m_picture->Height()));
      // The picture in twips plus 5 pixels each way; a 240-twip picture at 15 twips a pixel asks
      // for 315.
      SizeRequest(w + 5 * m_pixelX, h + 5 * m_pixelY);
    }
    Redraw();
  } catch (...) {
    // a failed resize leaves the control as it is
  }
  // Cleared after the catch, so a throwing pass cannot leave later passes blocked.
  m_inPaint = false;
}

void SplitButtonCore::HandleMouseDown(int16_t button, int16_t shift, float x, float y) {
  if (!m_enabled) return;
  MouseDown(button, shift, x, y);
  // MouseDown has already been raised for any button; only an unmodified left press sinks the
  // button.
  if (button != ButtonMouse::Left || shift != 0) return;
  m_tracking = true;
  SetValue(true);
}

void SplitButtonCore::HandleMouseMove(int16_t button, int16_t shift, float x, float y) {
  if (!m_enabled) return;
  MouseMove(button, shift, x, y);
  if (m_tracking) SetValue(Inside(x, y));
}

void SplitButtonCore::HandleMouseUp(int16_t button, int16_t shift, float x, float y) {
  // A press begun while enabled is ended even when the button was disabled meanwhile.
  if (!m_enabled && !m_tracking) return;
  MouseUp(button, shift, x, y);
  if (!m_tracking) return;
  if (m_value) Click();  // raised while Value is still True
  SetValue(false);
  m_tracking = false;
}

void SplitButtonCore::DrawFace(IWidgetCanvas& canvas) {
  try {
    const float w = m_scaleWidth, h = m_scaleHeight, p = m_pixelX, q = m_pixelY;
    canvas.Clear(kButtonFace);
    float left = 0, top = 0, pw = 0, ph = 0;
    if (m_picture) {
      pw = static_cast<float>(RoundHalfEven(HiMetricToTwips(m_picture->Width())));
      ph = static_cast<float>(RoundHalfEven(HiMetricToTwips(m_picture->Height())));
      // Truncation is toward zero; a picture wider than the face gets a negative left.
      left = std::trunc((w - pw) / 2);
      top = std::trunc((h - ph) / 2);
    }
    const bool down = m_value;
    // Sunken shifts the picture one pixel right and down.
    if (m_picture) canvas.Picture(*m_picture, down ? left + p : left, down ? top + q : top, pw, ph);
    // Borders are drawn over the picture; sunken swaps the light and dark colours so the edges
    // look pressed in.
    canvas.Box(0, 0, w - p, h - q, down ? kDarkShadow3D : kHighlight3D, std::nullopt);
    canvas.Box(p, q, w - p, h - q, down ? kButtonShadow : kLight3D, std::nullopt);
    canvas.Line(p, h - 2 * q, w - p, h - 2 * q, down ? kLight3D : kButtonShadow);
    canvas.Line(w - 2 * p, q, w - 2 * p, h - q, down ? kLight3D : kButtonShadow);
    canvas.Line(0, h - q, w, h - q, down ? kHighlight3D : kDarkShadow3D);
    canvas.Line(w - p, 0, w - p, h, down ? kHighlight3D : kDarkShadow3D);
  } catch (...) {
    // a face that cannot be drawn leaves what was drawn
  }
}

void SplitButtonCore::ReadProperties(const PropertyBag& bag) {
  // AutoSize is set before Picture so the picture's resize pass already knows whether to size the
  // control to it.
  SetAutoSize(bag.ReadProperty("AutoSize", false));
  SetEnabled(bag.ReadProperty("Enabled", true));
  SetPicture(bag.ReadProperty("Picture", std::shared_ptr<StdPicture>()));
}

void SplitButtonCore::WriteProperties(PropertyBag& bag) const {
  bag.WriteProperty("AutoSize", m_autoSize, false);
  bag.WriteProperty("Enabled", m_enabled, true);
  bag.WriteProperty("Picture", m_picture, std::shared_ptr<StdPicture>());
}
