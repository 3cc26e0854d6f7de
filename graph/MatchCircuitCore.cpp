/*
 * Implements the window-free core of the matching-network control: binding its canvas and three
 * tuners, converting element values to tuner positions and back, laying the tuners out around the
 * schematic area, relaying mouse events and storing colours and font. Setting the circuit or
 * AllowEdit, Resize and ReDraw all run UpdateTuners and then DrawCircuit, so both use the same
 * area values. A tuner moves data the other way: TunerChange turns the bar position back into a
 * value, writes it into the circuit, redraws and raises Change. Each primitive draws on the
 * external surface when one is set and on the own canvas otherwise, with the ForeColor sentinel
 * resolved to the stored fore colour.
 */
#include "graph/MatchCircuitCore.h"

#include <cmath>

#include "platform/Error.h"
#include "platform/Numeric.h"
#include "platform/PropertyBag.h"
#include "plot/modPlotFormat.h"

namespace {

// "Every failing step is skipped and the next one runs".
template <class F>
void Step(F&& f) {
  // Only exceptions derived from std::exception are swallowed; any other exception still leaves
  // the whole sequence.
  try {
    f();
  } catch (const std::exception&) {
  }
}

// These defaults serve both ReadProperties, for a missing key, and WriteProperties, as the value
// compared against, so the two sides agree.
constexpr const char* kDefaultFontName = "Arial";
constexpr double kDefaultFontSize = 8;

}  // namespace

MatchCircuitCore::MatchCircuitCore(IMatchCanvas& canvas, IMatchTuner& series, IMatchTuner& shunt1,
                                   IMatchTuner& shunt2) {
  // Binding here gives the canvas the default font before anything is measured or drawn.
  BindParts(canvas, series, shunt1, shunt2);
}

void MatchCircuitCore::BindParts(IMatchCanvas& canvas, IMatchTuner& series, IMatchTuner& shunt1,
                                 IMatchTuner& shunt2) {
  m_canvas = &canvas;
  m_series = &series;
  m_shunt1 = &shunt1;
  m_shunt2 = &shunt2;
  m_canvas->SetFont(m_font);
}

// ---- display units ----------------------------------------------------------------------------

double MatchCircuitCore::ToDisplayUnits(double v) { return v > 0 ? v * 1e9 : v * 1e12; }
double MatchCircuitCore::FromDisplayUnits(double d) { return d > 0 ? d / 1e9 : d / 1e12; }

std::string MatchCircuitCore::ValueLabel(int32_t kind, double magnitude) {
  // Callers pass a positive magnitude, with the capacitance already negated back.
  if (kind == KindInductor) return modPlotFormat::FixedNumberText(magnitude * 1e9, 2) + "nH";
  return modPlotFormat::FixedNumberText(magnitude * 1e12, 2) + "pF";
}

std::string MatchCircuitCore::FrequencyCaption(const clsMatchCircuit& circuit) {
  return modPlotFormat::GeneralNumberText(circuit.MatchFrequency * circuit.FrequencyScale) + circuit.FrequencyUnit;
}

// ---- size and area ----------------------------------------------------------------------------

void MatchCircuitCore::Resize(float scaleWidth, float scaleHeight) {
  m_scaleWidth = scaleWidth;
  m_scaleHeight = scaleHeight;
  UpdateTuners();
  DrawCircuit(m_circuit.get());
}

// Example with AllowEdit at 4800 by 3600 twips: left 480, top 720, width 3840, height 2880; the
// margins hold the tuners.
float MatchCircuitCore::AreaLeft() const { return m_allowEdit ? m_scaleWidth / 10 : 0; }
float MatchCircuitCore::AreaTop() const { return m_allowEdit ? 2 * m_scaleHeight / 10 : 0; }
float MatchCircuitCore::AreaWidth() const { return m_allowEdit ? 8 * m_scaleWidth / 10 : m_scaleWidth; }
float MatchCircuitCore::AreaHeight() const { return m_allowEdit ? 8 * m_scaleHeight / 10 : m_scaleHeight; }

// ---- public members ---------------------------------------------------------------------------

void MatchCircuitCore::SetCircuit(std::shared_ptr<clsMatchCircuit> circuit) {
  // The old circuit's subscription is dropped first, so its updates no longer redraw this control.
  m_circuitUpdate.Reset();
  m_circuit = std::move(circuit);
  if (m_circuit) m_circuitUpdate = m_circuit->UpdateEvent.Subscribe([this] { CircuitUpdate(); });
  UpdateTuners();
  DrawCircuit(m_circuit.get());
}

void MatchCircuitCore::SetAllowEdit(bool value) {
  m_allowEdit = value;
  UpdateTuners();
  DrawCircuit(m_circuit.get());
}

void MatchCircuitCore::ReDraw() {
  UpdateTuners();
  DrawCircuit(m_circuit.get());
}

void MatchCircuitCore::SetFont(const StdFont& font) {
  m_font = font;
  // The canvas must already be bound; SetFont before BindParts dereferences a null pointer.
  m_canvas->SetFont(m_font);
}

void MatchCircuitCore::CircuitUpdate() {
  // A redraw for the circuit's own change that fails stops without a message.
  try {
    // Called from the circuit's UpdateEvent handler.
    ReDraw();
  } catch (const std::exception&) {
  }
}

// ---- tuners -----------------------------------------------------------------------------------

IMatchTuner& MatchCircuitCore::TunerOf(Tuner which) const {
  switch (which) {
    case Tuner::Shunt1: return *m_shunt1;
    case Tuner::Shunt2: return *m_shunt2;
    case Tuner::Series: break;
  }
  // Series falls through to the series bar.
  return *m_series;
}

void MatchCircuitCore::UpdateTuners() {
  // Without a circuit the bars keep their last place and visibility.
  if (!m_circuit) return;
  if (m_allowEdit) {
    const float l = AreaLeft(), t = AreaTop(), w = AreaWidth();
    // With 4800 by 3600: shunt 1 at x 30 and 320 wide, shunt 2 at x 4480 and 320 wide, series at x
    // 480, 3840 wide and 360 high.
    m_shunt1->Move(30, 30, 2 * l / 3, m_scaleHeight);
    m_shunt2->Move(w + l + l / 3, 30, 2 * l / 3, m_scaleHeight);
    m_series->Move(l, 30, w, t / 2);
    const struct {
      IMatchTuner* bar;
      double value;
    } rows[] = {{m_shunt1, m_circuit->Shunt1Value}, {m_shunt2, m_circuit->Shunt2Value}, {m_series, m_circuit->SeriesValue}};
    for (const auto& r : rows) {
      // A zero value means no element, so its bar is hidden and left unprogrammed.
      if (r.value != 0) {
        SetupTuner(*r.bar, r.value);
        r.bar->SetVisible(true);
      } else {
        r.bar->SetVisible(false);
      }
    }
  } else {
    m_shunt1->SetVisible(false);
    m_shunt2->SetVisible(false);
    m_series->SetVisible(false);
  }
}

void MatchCircuitCore::SetupTuner(IMatchTuner& bar, double value) {
  // A value beyond the double range counts as the failed step it was in the original arithmetic,
  // which left d at 0: the bar is not touched.
  double d = 0;
  Step([&] {
    // Example: 1e-8 H gives 10 nH and position 10000; -2.2e-12 gives -2.2 pF and position -2200.
    const double x = ToDisplayUnits(value) * 1000;
    if (!std::isfinite(x)) throw Error::Runtime(RtErr::Overflow);
    d = x;
  });
  if (d == 0) return;
  // While the bar is disabled, its change notifications reach TunerChange, which ignores them, so
  // programming does not write back into the circuit.
  Step([&] { bar.SetEnabled(false); });
  // For a negative position d/2 is the larger bound: -2200 gives Max -1100 and Min -4400; 10000
  // gives Min 5000 and Max 20000.
  if (d > 0) {
    Step([&] { bar.SetMin(CLng(d / 2)); });
    Step([&] { bar.SetMax(CLng(2 * d)); });
  } else {
    Step([&] { bar.SetMax(CLng(d / 2)); });
    Step([&] { bar.SetMin(CLng(2 * d)); });
  }
  Step([&] { bar.SetValue(CLng(d)); });
  int32_t range = 0;
  // If the subtraction fails, range stays 0 and both steps are clamped to 1; a range of 15000
  // gives steps 150 and 1500.
  Step([&] { range = SubI32(bar.Max(), bar.Min()); });
  Step([&] { bar.SetSmallChange(CLng(range / 100.0)); });
  Step([&] { bar.SetLargeChange(CLng(range / 10.0)); });
  Step([&] { bar.SetEnabled(true); });
}

void MatchCircuitCore::TunerChange(Tuner which) {
  try {
    IMatchTuner& bar = TunerOf(which);
    // Disabled bars are skipped, which covers the notifications raised while SetupTuner programs
    // them.
    if (!bar.Enabled()) return;
    if (!m_circuit) return;
    // SetupTuner in reverse: position 10000 gives 10 nH, stored as 1e-8 henries.
    const double value = FromDisplayUnits(bar.Value() / 1000.0);
    switch (which) {
      case Tuner::Shunt1: m_circuit->Shunt1Value = value; break;
      case Tuner::Series: m_circuit->SeriesValue = value; break;
      case Tuner::Shunt2: m_circuit->Shunt2Value = value; break;
    }
    // The field is written directly, so the circuit's UpdateEvent is not raised; the redraw
    // happens here instead.
    DrawCircuit(m_circuit.get());
    Change();
  } catch (const std::exception&) {
  }
}

// ---- primitives -------------------------------------------------------------------------------

void MatchCircuitCore::ClearSurface() {
  // BackColor as it is: the fore-colour code stands for ForeColor only in the drawing primitives.
  if (m_drawSurface) m_drawSurface->PutBoxFill(0, 0, 0, m_scaleWidth, m_scaleHeight, m_backColor, ClearOpacity);
  else m_canvas->Clear(m_backColor);
}

void MatchCircuitCore::PutLine(float x1, float y1, float x2, float y2, int32_t color) {
  IMatchSurface& s = m_drawSurface ? *m_drawSurface : static_cast<IMatchSurface&>(*m_canvas);
  s.PutLine(0, x1, y1, x2, y2, Resolve(color));
}

void MatchCircuitCore::PutArc(float x, float y, float radius, float angleStart, float angleEnd, int32_t color) {
  IMatchSurface& s = m_drawSurface ? *m_drawSurface : static_cast<IMatchSurface&>(*m_canvas);
  s.PutArc(0, x, y, radius, Resolve(color), angleStart, angleEnd);
}

void MatchCircuitCore::PutText(float x, float y, const std::string& text, int32_t color, bool bold, float size) {
  // A size of 0 stands for the control's font size.
  if (size == 0) size = m_font.Size;
  IMatchSurface& s = m_drawSurface ? *m_drawSurface : static_cast<IMatchSurface&>(*m_canvas);
  s.PutText(0, x, y, text, Resolve(color), bold, size);
}

// ---- mouse relay ------------------------------------------------------------------------------

void MatchCircuitCore::StoreMouse(int16_t button, int16_t shift, float x, float y) {
  // Click and double click carry no arguments, so they reuse the values stored here.
  m_lastButton = button;
  m_lastShift = shift;
  m_lastX = x;
  m_lastY = y;
}

void MatchCircuitCore::RelayMouseDown(int16_t& button, int16_t& shift, float& x, float& y) {
  StoreMouse(button, shift, x, y);
  MouseDown(button, shift, x, y);
}

void MatchCircuitCore::RelayMouseMove(int16_t& button, int16_t& shift, float& x, float& y) {
  StoreMouse(button, shift, x, y);
  MouseMove(button, shift, x, y);
}

void MatchCircuitCore::RelayMouseUp(int16_t& button, int16_t& shift, float& x, float& y) {
  StoreMouse(button, shift, x, y);
  MouseUp(button, shift, x, y);
}

void MatchCircuitCore::RelayClick() { MouseClick(m_lastButton, m_lastShift, m_lastX, m_lastY); }

void MatchCircuitCore::RelayDblClick() {
  MouseDblClick(m_lastButton, m_lastShift, m_lastX, m_lastY);
  DblClick();
}

// ---- stored settings --------------------------------------------------------------------------

void MatchCircuitCore::ReadProperties(const PropertyBag& bag) {
  // Each font key is applied right after it is read, so a type mismatch on a later key leaves the
  // earlier ones on the canvas.
  m_backColor = bag.ReadProperty("BackColor", DefaultBackColor);
  m_foreColor = bag.ReadProperty("ForeColor", DefaultForeColor);
  StdFont font = m_font;
  font.Name = bag.ReadProperty("Font", std::string(kDefaultFontName));
  SetFont(font);
  font.Size = static_cast<float>(bag.ReadProperty("FontSize", kDefaultFontSize));
  SetFont(font);
  font.Bold = bag.ReadProperty("FontBold", false);
  SetFont(font);
  font.Italic = bag.ReadProperty("FontItalic", false);
  SetFont(font);
}

void MatchCircuitCore::WriteProperties(PropertyBag& bag) const {
  bag.WriteProperty("BackColor", m_backColor, DefaultBackColor);
  bag.WriteProperty("ForeColor", m_foreColor, DefaultForeColor);
  bag.WriteProperty("Font", m_font.Name, std::string(kDefaultFontName));
  bag.WriteProperty("FontSize", static_cast<double>(m_font.Size), kDefaultFontSize);
  bag.WriteProperty("FontBold", m_font.Bold, false);
  bag.WriteProperty("FontItalic", m_font.Italic, false);
}
