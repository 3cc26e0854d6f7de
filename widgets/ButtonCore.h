#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/Event.h"

class IWidgetCanvas;
class ImageList;
class PropertyBag;
class StdPicture;

// Mouse arguments of the buttons' events and handlers: the button that changed (1 left, 2 right,
// 4 middle), the modifiers held (1 Shift, 2 Ctrl, 4 Alt), the pointer in scale units (twips).
namespace ButtonMouse {
constexpr int16_t Left = 1, Right = 2, Middle = 4;
constexpr int16_t Shift = 1, Ctrl = 2, Alt = 4;
}  // namespace ButtonMouse

// What an image button decides, without a window: its face from the large or the small face list
// ("Button Normal", "Button Pressed"), chosen by the control's height, with the caption centred on
// it; push (ButtonType 0) and latching (1 and 2) behaviour; Click on a completed press. The Qt
// control uctButton is this object on screen. Other button types only raise the mouse events.
class ButtonCore {
 public:
  ButtonCore() = default;
  virtual ~ButtonCore() = default;
  ButtonCore(const ButtonCore&) = delete;
  ButtonCore& operator=(const ButtonCore&) = delete;

  // Free for the host.
  std::any Tag;
  // The host's name of the button.
  std::string Key;
  // Printed in the middle of the face; empty for none. Shows at the next redraw.
  std::string Caption;
  // 0 push button, 1 and 2 latching button, any other value inert to the mouse.
  int32_t ButtonType = 0;

  // The background behind the face and the caption's colour (OLE colours); setting redraws.
  int32_t BackColor() const { return m_backColor; }
  void SetBackColor(int32_t value);
  int32_t ForeColor() const { return m_foreColor; }
  void SetForeColor(int32_t value);
  // The pressed state; selects the face. Setting another value redraws.
  bool Value() const { return m_value; }
  void SetValue(bool value);
  // Held and stored; the face keeps its own size.
  bool AutoSize() const { return m_autoSize; }
  void SetAutoSize(bool value);
  // Held for the host; the face does not show it.
  std::shared_ptr<StdPicture> Picture() const { return m_picture; }
  void SetPicture(std::shared_ptr<StdPicture> picture);
  bool Tracking() const { return m_tracking; }

  // The face lists: large ones for a control taller than the small images.
  void SetFaces(std::shared_ptr<const ImageList> large, std::shared_ptr<const ImageList> small);
  // One screen pixel in scale units.
  void SetPixelSize(float pixelWidth, float pixelHeight);
  // The control's inner size in scale units changed: redraws (not while a redraw runs).
  void Resize(float scaleWidth, float scaleHeight);
  float ScaleWidth() const { return m_scaleWidth; }
  float ScaleHeight() const { return m_scaleHeight; }

  // The control's mouse events: each raises its event first, then does the button's handling.
  void HandleMouseDown(int16_t button, int16_t shift, float x, float y);
  void HandleMouseMove(int16_t button, int16_t shift, float x, float y);
  void HandleMouseUp(int16_t button, int16_t shift, float x, float y);

  // The face on canvas; drawing errors are ignored.
  void DrawFace(IWidgetCanvas& canvas);

  // "AutoSize" (False), then "BackColor" (0), through their setters.
  void ReadProperties(const PropertyBag& bag);
  void WriteProperties(PropertyBag& bag) const;

  Event<> Click;
  Event<int16_t&, int16_t&, float&, float&> MouseDown;
  Event<int16_t&, int16_t&, float&, float&> MouseMove;
  Event<int16_t&, int16_t&, float&, float&> MouseUp;
  // The face wants repainting.
  Event<> Redraw;
  // A design setting changed (its name), for the host form.
  Event<const char*> DesignSettingChanged;

 private:
  bool Inside(float x, float y) const { return x >= 0 && x < m_scaleWidth && y >= 0 && y < m_scaleHeight; }
  bool Latching() const { return ButtonType == 1 || ButtonType == 2; }

  int32_t m_backColor = static_cast<int32_t>(0x8000000Fu);
  int32_t m_foreColor = static_cast<int32_t>(0x80000012u);
  bool m_value = false;
  bool m_autoSize = false;
  std::shared_ptr<StdPicture> m_picture;
  bool m_tracking = false;
  bool m_valueAtPress = false;
  bool m_inPaint = false;
  std::shared_ptr<const ImageList> m_large, m_small;
  float m_pixelWidth = 15, m_pixelHeight = 15;
  float m_scaleWidth = 0, m_scaleHeight = 0;
};
