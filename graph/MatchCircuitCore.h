#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "data/clsMatchCircuit.h"
#include "drawing/StdFont.h"
#include "graph/IMatchSurface.h"
#include "platform/Event.h"

class PropertyBag;
class clsRectangle;

// What the matching-network control decides, without a window: the circuit it shows, the
// schematic area, the three tuners and their ranges, the drawing primitives with their two
// targets, the schematic itself, the mouse relay and the stored settings. uctMatchCircuit is this
// object on screen, with scroll bars as tuners and a retained image as its canvas.
//
// Units: twips of the control (origin top-left, y downward). Element values as the circuit holds
// them: > 0 henries, < 0 farads negated, 0 no element. A tuner position is the value in display
// units (nH or pF, negative for a capacitor) times 1000.
class MatchCircuitCore {
 public:
  // The colour code that stands for ForeColor in every primitive.
  static constexpr int32_t ForeColorSentinel = static_cast<int32_t>(0x80000008u);
  static constexpr int32_t DefaultBackColor = static_cast<int32_t>(0x8000000Fu);
  static constexpr int32_t DefaultForeColor = 0;
  // Opacity of the clear on an external surface, so the graph behind stays faintly visible.
  static constexpr uint8_t ClearOpacity = 180;

  enum class Tuner { Series, Shunt1, Shunt2 };
  // DrawComponent's kinds and orientations.
  static constexpr int32_t KindInductor = 0, KindCapacitor = 1, KindGround = 2;
  static constexpr double OrientShunt2 = 0, OrientSeries = 90, OrientShunt1 = 180;

  // The parts stay the caller's and outlive the object.
  MatchCircuitCore(IMatchCanvas& canvas, IMatchTuner& series, IMatchTuner& shunt1, IMatchTuner& shunt2);
  virtual ~MatchCircuitCore() = default;
  MatchCircuitCore(const MatchCircuitCore&) = delete;
  MatchCircuitCore& operator=(const MatchCircuitCore&) = delete;

  // ---- display units ----
  // Henries to nH (v > 0), farads negated to negative pF (v <= 0), and back.
  static double ToDisplayUnits(double v);
  static double FromDisplayUnits(double d);
  // The label of an element: magnitude x 1e9 "nH" (inductor) or x 1e12 "pF", two decimals and
  // the user's decimal separator.
  static std::string ValueLabel(int32_t kind, double magnitude);
  // MatchFrequency x FrequencyScale in the general number format, then FrequencyUnit.
  static std::string FrequencyCaption(const clsMatchCircuit& circuit);

  // ---- size and area ----
  // The control's inner size changed (twips): lays the tuners out and redraws; errors reach the caller.
  void Resize(float scaleWidth, float scaleHeight);
  float ScaleWidth() const { return m_scaleWidth; }
  float ScaleHeight() const { return m_scaleHeight; }
  // The schematic area: the whole control, or with AllowEdit the inner 8/10 below the series tuner.
  float AreaLeft() const;
  float AreaTop() const;
  float AreaWidth() const;
  float AreaHeight() const;

  // ---- public members of the control ----
  // An external drawing surface, or none for the own canvas; setting it draws nothing.
  const std::shared_ptr<IMatchSurface>& DrawSurface() const { return m_drawSurface; }
  void SetDrawSurface(std::shared_ptr<IMatchSurface> surface) { m_drawSurface = std::move(surface); }
  // The circuit shown, none for no network. Setting it follows the new circuit's UpdateEvent, lays
  // the tuners out and redraws; errors reach the caller.
  const std::shared_ptr<clsMatchCircuit>& Circuit() const { return m_circuit; }
  void SetCircuit(std::shared_ptr<clsMatchCircuit> circuit);
  // Tuners shown and the schematic shrunk for them; setting lays out and redraws.
  bool AllowEdit() const { return m_allowEdit; }
  void SetAllowEdit(bool value);
  // Lays the tuners out, then redraws.
  void ReDraw();
  // Colours and font: stored only, no redraw.
  int32_t BackColor() const { return m_backColor; }
  void SetBackColor(int32_t value) { m_backColor = value; }
  int32_t ForeColor() const { return m_foreColor; }
  void SetForeColor(int32_t value) { m_foreColor = value; }
  const StdFont& Font() const { return m_font; }
  void SetFont(const StdFont& font);

  // ---- tuners ----
  // Places the three tuners and programs those of present elements (nothing without a circuit).
  void UpdateTuners();
  // Programs bar to span half to twice value around it; a failing step is skipped.
  static void SetupTuner(IMatchTuner& bar, double value);
  // A tuner's Change or Scroll: writes its value into the circuit (without the circuit's Update),
  // redraws and raises Change; a disabled bar is ignored and errors are dropped.
  void TunerChange(Tuner which);
  IMatchTuner& TunerOf(Tuner which) const;

  // ---- the schematic ----
  // Clears the target and draws circuit's schematic; none only clears. Errors reach the caller.
  void DrawCircuit(const clsMatchCircuit* circuit);
  // One element symbol filling box (orientation 0, 90 or 180), with its value label; a ground
  // (kind 2) has no label. Any other kind or orientation draws nothing.
  void DrawComponent(const clsRectangle& box, double orientation, int32_t kind, double value);

  // ---- mouse relay ----
  // Down, move and up store their values as the last mouse event and raise theirs with the
  // caller's values; a click and a double click raise theirs with the stored values (a handler
  // may change them). A double click is followed by DblClick.
  void RelayMouseDown(int16_t& button, int16_t& shift, float& x, float& y);
  void RelayMouseMove(int16_t& button, int16_t& shift, float& x, float& y);
  void RelayMouseUp(int16_t& button, int16_t& shift, float& x, float& y);
  void RelayClick();
  void RelayDblClick();

  // ---- stored settings ----
  // "BackColor", "ForeColor", "Font", "FontSize", "FontBold", "FontItalic"; no redraw. A key of the
  // wrong type raises Type mismatch with the keys before it applied.
  void ReadProperties(const PropertyBag& bag);
  void WriteProperties(PropertyBag& bag) const;

  // Events. Mouse events carry Button, Shift, X, Y (twips), all by reference.
  Event<> DblClick;
  Event<int16_t&, int16_t&, float&, float&> MouseDown;
  Event<int16_t&, int16_t&, float&, float&> MouseMove;
  Event<int16_t&, int16_t&, float&, float&> MouseUp;
  Event<int16_t&, int16_t&, float&, float&> MouseClick;
  Event<int16_t&, int16_t&, float&, float&> MouseDblClick;
  // A tuner changed an element value (after the circuit field was written and the schematic redrawn).
  Event<> Change;

 protected:
  // For a control whose parts are its own members: BindParts before any other call.
  MatchCircuitCore() = default;
  void BindParts(IMatchCanvas& canvas, IMatchTuner& series, IMatchTuner& shunt1, IMatchTuner& shunt2);

 private:
  int32_t Resolve(int32_t color) const { return color == ForeColorSentinel ? m_foreColor : color; }
  void ClearSurface();
  void PutLine(float x1, float y1, float x2, float y2, int32_t color);
  void PutText(float x, float y, const std::string& s, int32_t color, bool bold, float size);
  void PutArc(float x, float y, float radius, float angleStart, float angleEnd, int32_t color);
  float TextWidth(const std::string& s) const { return m_canvas->TextWidth(s); }
  float TextHeight(const std::string& s) const { return m_canvas->TextHeight(s); }
  void DrawShunt(clsRectangle& box, double value, double orientation, float ym);
  void CircuitUpdate();
  void StoreMouse(int16_t button, int16_t shift, float x, float y);

  IMatchCanvas* m_canvas = nullptr;
  IMatchTuner* m_series = nullptr;
  IMatchTuner* m_shunt1 = nullptr;
  IMatchTuner* m_shunt2 = nullptr;

  std::shared_ptr<clsMatchCircuit> m_circuit;
  Event<>::Subscription m_circuitUpdate;
  std::shared_ptr<IMatchSurface> m_drawSurface;
  bool m_allowEdit = false;
  float m_scaleWidth = 4800, m_scaleHeight = 3600;
  int32_t m_backColor = DefaultBackColor;
  int32_t m_foreColor = DefaultForeColor;
  StdFont m_font;

  int16_t m_lastButton = 0, m_lastShift = 0;
  float m_lastX = 0, m_lastY = 0;
};
