#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/Event.h"
#include "widgets/ButtonCore.h"

class IWidgetCanvas;
class ImageList;
class PropertyBag;
class StdPicture;

// What a caption button (the close or maximise button of a panel's caption bar) decides, without
// a window: a raised or sunken three-dimensional border around a centred picture taken by key
// from the caption symbols, sizing itself to that picture when asked, Click when a left press is
// released over it. The Qt control uctSplitButton is this object on screen.
class SplitButtonCore {
 public:
  SplitButtonCore() = default;
  virtual ~SplitButtonCore() = default;
  SplitButtonCore(const SplitButtonCore&) = delete;
  SplitButtonCore& operator=(const SplitButtonCore&) = delete;

  // Sunken while a press is held over the button; setting another value redraws.
  bool Value() const { return m_value; }
  void SetValue(bool value);
  // When False the button ignores the mouse (the face stays). False until set or loaded.
  bool Enabled() const { return m_enabled; }
  void SetEnabled(bool value) { m_enabled = value; }
  // Size the control to its picture (picture + 5 pixels each way).
  bool AutoSize() const { return m_autoSize; }
  void SetAutoSize(bool value);
  // The key of the last symbol taken from the caption symbols. Setting stores the key, then takes
  // the picture; a key the symbols lack raises the image list's error and leaves Picture. Neither
  // redraws nor resizes.
  const std::string& ListPicture() const { return m_listPicture; }
  void SetListPicture(const std::string& Name);
  std::shared_ptr<StdPicture> Picture() const { return m_picture; }
  void SetPicture(std::shared_ptr<StdPicture> picture);
  bool Tracking() const { return m_tracking; }

  // The symbols ListPicture takes its pictures from.
  void SetCaptionSymbols(std::shared_ptr<const ImageList> symbols) { m_symbols = std::move(symbols); }
  // One screen pixel in scale units, measured when the control is created.
  void SetPixelSize(float pixelX, float pixelY);
  float PixelX() const { return m_pixelX; }
  float PixelY() const { return m_pixelY; }
  // The control's inner size changed: the resize pass.
  void Resize(float scaleWidth, float scaleHeight);
  float ScaleWidth() const { return m_scaleWidth; }
  float ScaleHeight() const { return m_scaleHeight; }

  void HandleMouseDown(int16_t button, int16_t shift, float x, float y);
  void HandleMouseMove(int16_t button, int16_t shift, float x, float y);
  void HandleMouseUp(int16_t button, int16_t shift, float x, float y);

  void DrawFace(IWidgetCanvas& canvas);

  // "AutoSize" (False), "Enabled" (True), "Picture" (none), through their setters.
  void ReadProperties(const PropertyBag& bag);
  void WriteProperties(PropertyBag& bag) const;

  Event<> Click;
  Event<int16_t&, int16_t&, float&, float&> MouseDown;
  Event<int16_t&, int16_t&, float&, float&> MouseMove;
  Event<int16_t&, int16_t&, float&, float&> MouseUp;
  Event<> Redraw;
  // The control asks to be this size (scale units); the view resizes and calls Resize back.
  Event<float, float> SizeRequest;
  Event<const char*> DesignSettingChanged;

 private:
  void ResizePass();
  bool Inside(float x, float y) const { return x >= 0 && x < m_scaleWidth && y >= 0 && y < m_scaleHeight; }

  bool m_value = false;
  bool m_enabled = false;
  bool m_autoSize = false;
  std::string m_listPicture;
  std::shared_ptr<StdPicture> m_picture;
  bool m_tracking = false;
  bool m_inPaint = false;
  std::shared_ptr<const ImageList> m_symbols;
  float m_pixelX = 15, m_pixelY = 15;
  float m_scaleWidth = 0, m_scaleHeight = 0;
};
