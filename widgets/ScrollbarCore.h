#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/Event.h"
#include "platform/EventLoop.h"

class IWidgetCanvas;
class ImageList;
class PropertyBag;
class StdPicture;

// What a scroll and zoom bar decides, without a window: its value and range, the layout of its
// two arrow boxes, track and thumb, the hit test, the mouse and wheel handling with the 50 ms
// auto-repeat on the event loop, the events, the stored settings and the painting over a canvas.
// The Qt control uctScrollbar is this object on screen.
//
// Units: positions and lengths are the control's scale units (twips), single precision. Along is
// along the bar (y when vertical, x when horizontal), across the other axis. Min lies at the top
// or left end of the track, Max at the other end, whichever is larger.
class ScrollbarCore {
 public:
  // Part codes, also the HitPosition of PartClick.
  static constexpr int32_t PartNone = 0;
  static constexpr int32_t PartBottomRightArrow = 3;
  static constexpr int32_t PartTopLeftArrow = 4;
  static constexpr int32_t PartTrackAfter = 5;   // below or right of the thumb
  static constexpr int32_t PartTrackBefore = 6;  // above or left of the thumb
  static constexpr int32_t PartThumb = 7;

  // Button and modifier states of the BarMouse... handlers.
  static constexpr int32_t LeftButton = 1, RightButton = 2, MiddleButton = 4;
  static constexpr int32_t ShiftMask = 1, CtrlMask = 2;

  // The mouse messages of the window, dispatched by MouseMessage.
  enum class Message { Move, LeftDown, LeftUp, LeftDoubleClick, RightDown, Other, Wheel };

  // Areas of the bar that a view repaints on Redraw.
  enum class BarArea { All, TopLeftArrow, BottomRightArrow, Track };

  static constexpr int32_t RepeatIntervalMs = 50;
  static constexpr int32_t DefaultBarColor = static_cast<int32_t>(0x80000016u);
  static constexpr int32_t DefaultBarForeColor = static_cast<int32_t>(0x80000012u);
  static constexpr int32_t DefaultBackColor = static_cast<int32_t>(0x8000000Fu);
  static constexpr int32_t DefaultForeColor = static_cast<int32_t>(0x80000012u);

  // Timer ticks run on loop; the pixel size starts at that of a 96 dpi screen (15 units).
  explicit ScrollbarCore(IEventLoop& loop = EventLoop());
  virtual ~ScrollbarCore();
  ScrollbarCore(const ScrollbarCore&) = delete;
  ScrollbarCore& operator=(const ScrollbarCore&) = delete;

  // One screen pixel in scale units, horizontally and vertically (1440 / logical dpi); measured
  // once when the control is created, before the first layout.
  void SetPixelSize(float pixelWidth, float pixelHeight);
  float PixelWidth() const { return m_pixelWidth; }
  float PixelHeight() const { return m_pixelHeight; }
  // The control's inner size in scale units changed: lays the bar out.
  void Resize(float scaleWidth, float scaleHeight);
  float ScaleWidth() const { return m_scaleWidth; }
  float ScaleHeight() const { return m_scaleHeight; }

  // Properties. Setters store, lay out and repaint as each says; "notified" ones raise
  // PropertyChanged with their name for the host's property storage.
  bool ShowValues() const { return m_showValues; }
  void SetShowValues(bool value);
  int32_t BarColor() const { return m_barColor; }
  void SetBarColor(int32_t value);
  int32_t BarForeColor() const { return m_barForeColor; }
  void SetBarForeColor(int32_t value);
  int32_t BackColor() const { return m_backColor; }
  void SetBackColor(int32_t value);
  int32_t ForeColor() const { return m_foreColor; }
  void SetForeColor(int32_t value);
  bool Enabled() const { return m_enabled; }
  void SetEnabled(bool value);
  // While True, Change and Scroll are not raised (PartClick, ToolTip and FormatValue still are).
  bool NoEvents() const { return m_noEvents; }
  void SetNoEvents(bool value) { m_noEvents = value; }
  // 0 vertical, any other value horizontal.
  int32_t Orientation() const { return m_orientation; }
  void SetOrientation(int32_t value);
  bool Vertical() const { return m_orientation == 0; }
  // Not limited to the range (only stored settings are clamped on load); Change when it changed.
  int32_t Value() const { return m_value; }
  void SetValue(int32_t value);
  int32_t OldValue() const { return m_oldValue; }
  int32_t Min() const { return m_min; }
  void SetMin(int32_t value);
  int32_t Max() const { return m_max; }
  void SetMax(int32_t value);
  // Never below 1.
  int32_t SmallChange() const { return m_smallChange; }
  void SetSmallChange(int32_t value);
  int32_t LargeChange() const { return m_largeChange; }
  void SetLargeChange(int32_t value);
  // Arrow pictures under "Up", "Down", "Left", "Right"; none draws triangles. Used from the next paint.
  std::shared_ptr<const ImageList> ImageListArrows() const { return m_arrows; }
  void SetImageListArrows(std::shared_ptr<const ImageList> list) { m_arrows = std::move(list); }

  // Label texts of Min, Max and Value (a horizontal bar with ShowValues) and the tool tip.
  const std::string& MinText() const { return m_minText; }
  const std::string& MaxText() const { return m_maxText; }
  const std::string& ValueText() const { return m_valueText; }
  const std::string& ToolTipText() const { return m_toolTipText; }

  // Geometry of the latest layout.
  float MinThumbLength() const { return m_minThumbLength; }
  float ArrowLength() const { return m_arrowLength; }
  float TrackStart() const { return m_trackStart; }
  float TrackLength() const { return m_trackLength; }
  // 0: the bar has no thumb.
  float ThumbLength() const { return m_thumbLength; }
  // From the start of the track, 0 ... TrackLength - ThumbLength.
  float ThumbPos() const { return m_thumbPos; }

  // Interaction state.
  bool Pressed() const { return m_pressed; }
  int32_t PressedPart() const { return m_pressedPart; }
  int32_t CurrentPart() const { return m_currentPart; }
  bool RaisingEvent() const { return m_raisingEvent; }
  bool RepeatRunning() const { return m_timer != 0; }

  // The part at a point; while the thumb is dragged (pressedPart 7) the thumb answers anywhere in
  // the band from -2 to 3 breadths across the bar.
  int32_t HitTest(float x, float y, int32_t pressedPart) const;
  // The thumb position of a value, aligned to whole pixels.
  float ThumbPosFromValue(int32_t value) const;
  // The value of a thumb whose leading edge is at the pointer, not limited to the range; 0 for a
  // bar without a thumb or an empty range.
  int32_t ValueAtPoint(float x, float y) const;
  int32_t ClampToRange(int32_t value) const;

  // One mouse message of the window: keys are the MouseKeys flags of the window hook, x and y
  // pixels in the window. Every message is consumed.
  void MouseMessage(Message message, int32_t keys, int16_t delta, int32_t xPixels, int32_t yPixels);
  // The handlers, with button and shift states as above and the pointer in scale units.
  void BarMouseDown(int32_t button, int32_t shift, float x, float y);
  void BarAltMouseDown(int32_t button, int32_t shift, float x, float y);
  void BarMouseMove(int32_t button, int32_t shift, float x, float y);
  void BarMouseUp(int32_t button, int32_t shift, float x, float y);
  // Delta in 120ths of a notch, positive away from the user.
  void Wheel(int16_t delta);
  // One tick of the auto-repeat timer (the timer calls it every 50 ms while a press repeats).
  void TimerTick();

  // A new control: the defaults through their setters.
  void InitProperties();
  // Stored settings in their order; a value outside the range loads clamped, steps below 1 as 1.
  // A key of the wrong type raises Type mismatch with the keys before it applied.
  void ReadProperties(const PropertyBag& bag);
  void WriteProperties(PropertyBag& bag) const;

  // Painting, in the control's scale units on canvas.
  void PaintBar(IWidgetCanvas& canvas);
  void DrawTopLeftArrow(IWidgetCanvas& canvas, bool pressed);
  void DrawBottomRightArrow(IWidgetCanvas& canvas, bool pressed);
  void DrawTrackAndThumb(IWidgetCanvas& canvas, bool pressed);
  // A raised or pressed three-dimensional box with the picture (may be none) centred in it.
  void DrawBox3D(IWidgetCanvas& canvas, bool pressed, float x, float y, float w, float h, const StdPicture* picture);
  void DrawUpGlyph(IWidgetCanvas& canvas, bool pressed, float x, float y, float w, float h);
  void DrawDownGlyph(IWidgetCanvas& canvas, bool pressed, float x, float y, float w, float h);
  void DrawLeftGlyph(IWidgetCanvas& canvas, bool pressed, float x, float y, float w, float h);
  void DrawRightGlyph(IWidgetCanvas& canvas, bool pressed, float x, float y, float w, float h);

  // Events.
  Event<> Change;
  Event<> Scroll;
  // Value under the pointer, X, Y (scale units), ToolTipText (arrives empty; what is left becomes
  // the tool tip).
  Event<int32_t&, float&, float&, std::string&> ToolTip;
  // The bar's own Min, Max or Value and its label text (arrives as the plain decimal text).
  Event<int32_t&, std::string&> FormatValue;
  // The part code of a press or an auto-repeat step, before the value changes.
  Event<int32_t&> PartClick;
  // A piece wants repainting, drawn pressed or raised.
  Event<BarArea, bool> Redraw;
  // A stored or design property was set (its name).
  Event<const char*> PropertyChanged;
  // A left press takes the mouse (true) until its release gives it back (false).
  Event<bool> MouseCapture;

 private:
  float Length() const { return Vertical() ? m_scaleHeight : m_scaleWidth; }
  float Breadth() const { return Vertical() ? m_scaleWidth : m_scaleHeight; }
  float AlongPixel() const { return Vertical() ? m_pixelHeight : m_pixelWidth; }
  void Layout();
  void SetValueCore(int32_t value, bool isScroll);
  void Step(int32_t part);
  void JumpToPoint(float x, float y);
  void DragThumbBy(float& dX, float& dY);
  int32_t ValueAtAlong(double p) const;
  void RaisePartClick(int32_t part);
  void RenewLabel(int32_t& value, std::string& text);
  void StartRepeat();
  void StopRepeat();
  void SetToolTipText(std::string text) { m_toolTipText = std::move(text); }
  void DrawArrow(IWidgetCanvas& canvas, int32_t part, bool pressed);
  void Repaint() { Redraw(BarArea::All, false); }
  void Notify(const char* name) { PropertyChanged(name); }

  IEventLoop& m_loop;
  IEventLoop::TimerId m_timer = 0;

  bool m_showValues = false;
  int32_t m_barColor = DefaultBarColor;
  int32_t m_barForeColor = DefaultBarForeColor;
  int32_t m_backColor = DefaultBackColor;
  int32_t m_foreColor = DefaultForeColor;
  bool m_enabled = true;
  bool m_noEvents = false;
  int32_t m_orientation = 0;
  int32_t m_value = 0, m_oldValue = 0, m_min = 0, m_max = 100;
  int32_t m_smallChange = 1, m_largeChange = 10;
  std::shared_ptr<const ImageList> m_arrows;

  float m_pixelWidth = 15, m_pixelHeight = 15;
  float m_scaleWidth = 0, m_scaleHeight = 0;
  float m_minThumbLength = 180, m_arrowLength = 240;
  float m_trackStart = 0, m_trackLength = 0, m_thumbLength = 0, m_thumbPos = 0;
  std::string m_minText, m_maxText, m_valueText, m_toolTipText;

  bool m_pressed = false;
  int32_t m_pressedPart = 0, m_currentPart = 0;
  float m_pressX = 0, m_pressY = 0;
  int32_t m_dragValue = 0;
  int32_t m_repeatTicks = 0;
  bool m_raisingEvent = false;

  // The painting's drawing state: the fill of outlined boxes.
  int32_t m_fillColor = 0;
  bool m_fillSolid = false;
};
