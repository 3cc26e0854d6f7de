/*
 * Holds an image button's state and behaviour without a window. Setters store a value and raise
 * Redraw, and the stored settings also raise DesignSettingChanged. Each mouse handler raises the
 * host's event first and then acts only on a press it is tracking, which starts in HandleMouseDown
 * and ends in HandleMouseUp. A push button follows the pointer in and out while held. A latching
 * button flips on press and flips back while the pointer is outside. DrawFace paints the face
 * chosen by Value and the control's height, then the centred caption.
 */
#include "widgets/ButtonCore.h"

#include "drawing/StdPicture.h"
#include "platform/Numeric.h"
#include "platform/PropertyBag.h"
#include "widgets/IWidgetCanvas.h"
#include "widgets/ImageList.h"

void ButtonCore::SetBackColor(int32_t value) {
  m_backColor = value;
  Redraw();
}

void ButtonCore::SetForeColor(int32_t value) {
  m_foreColor = value;
  Redraw();
}

void ButtonCore::SetValue(bool value) {
  // An equal value returns without a redraw, so the repeated calls from HandleMouseMove repaint
  // only when the state actually changes.
  if (value == m_value) return;
  m_value = value;
  Redraw();
}

void ButtonCore::SetAutoSize(bool value) {
  m_autoSize = value;
  Redraw();
  DesignSettingChanged("AutoSize");
}

void ButtonCore::SetPicture(std::shared_ptr<StdPicture> picture) {
  m_picture = std::move(picture);
  // The face never shows the picture, so a repaint is only asked for while AutoSize is on.
  if (m_autoSize) Redraw();
  DesignSettingChanged("Picture");
}

// No redraw here: the new lists show at the next Redraw.
void ButtonCore::SetFaces(std::shared_ptr<const ImageList> large, std::shared_ptr<const ImageList> small) {
  m_large = std::move(large);
  m_small = std::move(small);
}

void ButtonCore::SetPixelSize(float pixelWidth, float pixelHeight) {
  m_pixelWidth = pixelWidth;
  m_pixelHeight = pixelHeight;
}

void ButtonCore::Resize(float scaleWidth, float scaleHeight) {
  m_scaleWidth = scaleWidth;
  m_scaleHeight = scaleHeight;
  // A Redraw handler that resizes the control re-enters here. The guard stores the new size but
  // raises no second Redraw, which ends the recursion.
  if (m_inPaint) return;
  m_inPaint = true;
  Redraw();
  m_inPaint = false;
}

void ButtonCore::HandleMouseDown(int16_t button, int16_t shift, float x, float y) {
  MouseDown(button, shift, x, y);
  // Only a plain left press presses the button: another button or a modifier would leave a push
  // button down for good, as only a tracked press is ever released.
  if (button != ButtonMouse::Left || shift != 0) return;
  m_tracking = true;
  if (ButtonType == 0) {
    SetValue(true);
  } else if (Latching()) {
    // The state before the press is kept so that moves can restore it outside the control and the
    // release can tell whether it really changed.
    m_valueAtPress = m_value;
    SetValue(!m_value);
  }
}

void ButtonCore::HandleMouseMove(int16_t button, int16_t shift, float x, float y) {
  MouseMove(button, shift, x, y);
  if (!m_tracking) return;
  const bool inside = Inside(x, y);
  // Inside is half-open on the scale size, so x equal to ScaleWidth already counts as outside.
  if (ButtonType == 0) SetValue(inside);
  else if (Latching()) SetValue(inside ? !m_valueAtPress : m_valueAtPress);
}

void ButtonCore::HandleMouseUp(int16_t button, int16_t shift, float x, float y) {
  MouseUp(button, shift, x, y);
  if (!m_tracking) return;
  m_tracking = false;
  if (ButtonType == 0) {
    if (m_value) Click();  // the host still reads Value True
    SetValue(false);
  } else if (Latching()) {
    // A release outside leaves the value already restored by the last move, so no Click is raised;
    // only a release inside, with the flipped state, clicks.
    if (m_value != m_valueAtPress) Click();
  }
}

void ButtonCore::DrawFace(IWidgetCanvas& canvas) {
  try {
    canvas.Clear(m_backColor);
    // The control's height in pixels picks the list. For example, 330 twips at 15 twips a pixel is
    // 22 pixels, which exceeds 16-pixel small images, so the large list is used. The large list is
    // also used when no small list is set.
    const double heightPixels = m_scaleHeight / m_pixelHeight;
    const ImageList* faces = m_small.get();
    if (!faces || heightPixels > faces->ImageHeight()) faces = m_large.get();
    if (faces) {
      // A list without that key throws ElementNotFound. The catch below then leaves only the
      // cleared background.
      const auto face = faces->Picture(m_value ? "Button Pressed" : "Button Normal");
      // Face sizes come in 0.01 mm and are converted and rounded half to even. For example, 423
      // gives 239.8, drawn as 240 twips.
      canvas.Picture(*face, 0, 0, static_cast<float>(RoundHalfEven(HiMetricToTwips(face->Width()))),
                     static_cast<float>(RoundHalfEven(HiMetricToTwips(face->Height()))));
    }
    if (!Caption.empty()) {
      const float w = canvas.TextWidth(Caption), h = canvas.TextHeight(Caption);
      // A caption wider or taller than the control gets a negative offset and overhangs both sides
      // equally.
      canvas.Text(Caption, (m_scaleWidth - w) / 2, (m_scaleHeight - h) / 2, m_foreColor);
    }
  } catch (...) {
    // a face that cannot be drawn leaves what was drawn
  }
}

void ButtonCore::ReadProperties(const PropertyBag& bag) {
  // Going through the setters raises Redraw for both settings and
  // DesignSettingChanged("AutoSize").
  SetAutoSize(bag.ReadProperty("AutoSize", false));
  SetBackColor(bag.ReadProperty("BackColor", int32_t{0}));
}

void ButtonCore::WriteProperties(PropertyBag& bag) const {
  // Uses the same names and defaults as ReadProperties; the other colours and the caption are not
  // stored.
  bag.WriteProperty("AutoSize", m_autoSize, false);
  bag.WriteProperty("BackColor", m_backColor, int32_t{0});
}
