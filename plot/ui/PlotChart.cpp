/*
 * Drives a chart control's logic without a window: it keeps the axes and plots, turns the zoom and
 * scroll bars into axis windows, and sends drawing to per-layer surfaces. A zoom or scroll setter,
 * or a user move on a bar, recomputes each zoomable axis's CurrentMin and CurrentMax, then redraws
 * and raises the change events. The update level kept by IncUpdating and DecUpdating is the shared
 * switch: while it is above 0, the setters and PutChart neither redraw nor raise events, and the
 * bars' own change notifications are ignored. Layer surfaces sit in a vector indexed by layer,
 * with 0 the chart bitmap and 1 to MaxLayer recordings. A layer appears only after BeginLayer,
 * drawing primitives and FinishLayer in that order, and a DrawSurface set from outside takes every
 * primitive instead.
 */
#include "plot/ui/PlotChart.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "foundation/Twips.h"
#include "foundation/modMain.h"
#include "platform/Numeric.h"
#include "platform/PropertyBag.h"
#include "widgets/ButtonCore.h"
#include "widgets/ScrollbarCore.h"

namespace {

constexpr double kTwoPi = 6.28318530717958;
constexpr double kFullRange = 10000;

// The bars hold whole numbers: halves go to the even neighbour.
int32_t BarInt(double v) { return CLng(v); }

// Uses printf's %g with 15 significant digits, so a zoom of 2 reads "2" and 0.5 reads "0.5" on the
// zoom label.
std::string GeneralNumber(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.15g", v);
  return buf;
}

// Scale split into mantissa M in [1, base) and exponent factor E, by the same steps as the grid
// rounding (so exact powers stay exact).
void Normalise(double scale, double base, double& m, double& e) {
  m = scale;
  e = 1;
  // For scale 0.25 and base 2, two passes give m 1 and e 0.25; for 20 and base 10, one pass of the
  // second loop gives m 2 and e 10.
  while (m < 1) {
    e /= base;
    m *= base;
  }
  while (m >= base) {
    e *= base;
    m /= base;
  }
}

}  // namespace

PlotChart::PlotChart(IPlotChildren& children, IPlotDevices* devices, const ITextMeasure* measure)
    : m_measure(measure), m_children(children), m_devices(devices) {
  // The whole setup runs inside an update bracket, so none of the setters below redraws or raises
  // an event; DecUpdating at the end draws nothing either.
  IncUpdating();
  SetColorSchemeNumber(0);
  MeasureText();
  // A 1 x 1 graph area until the first layout, so nothing divides by an empty size.
  m_graphRect.Width = 1;
  m_graphRect.Height = 1;
  for (ScrollbarCore* bar : {&m_children.HZoomBar(), &m_children.VZoomBar()}) {
    bar->SetMin(20);
    bar->SetMax(1);
    bar->SetLargeChange(4);
    bar->SetSmallChange(1);
  }
  m_hZoomClick = m_children.HZoomBar().PartClick.Subscribe([this](int32_t& part) { OnZoomBarClick(true, part); });
  m_vZoomClick = m_children.VZoomBar().PartClick.Subscribe([this](int32_t& part) { OnZoomBarClick(false, part); });
  // The bar's own writes inside an update bracket are the chart's, not the user's.
  m_hChange = m_children.HScrollBar().Change.Subscribe([this] {
    if (m_updateLevel == 0) SetHScrollValue(m_children.HScrollBar().Value());
  });
  // Scroll fires while the thumb is dragged and goes straight to the axes; the bar already holds
  // the value, so it is not written back.
  m_hScroll = m_children.HScrollBar().Scroll.Subscribe([this] {
    if (m_updateLevel != 0) return;
    double v = m_children.HScrollBar().Value();
    ApplyHScroll(v);
  });
  m_vChange = m_children.VScrollBar().Change.Subscribe([this] {
    if (m_updateLevel == 0) SetVScrollValue(m_children.VScrollBar().Value());
  });
  m_vScroll = m_children.VScrollBar().Scroll.Subscribe([this] {
    if (m_updateLevel != 0) return;
    double v = m_children.VScrollBar().Value();
    ApplyVScroll(v);
  });
  // m_hZoom and m_vZoom start at 0; the setters treat 0 as zoom 1 when they work out the old
  // window.
  SetHZoomValue(1);
  SetVZoomValue(1);
  SetHScrollValue(0);
  SetVScrollValue(0);
  InitLayers();
  DecUpdating();
}

PlotChart::~PlotChart() = default;

void PlotChart::IncUpdating() {
  // Raises Overflow rather than letting the counter wrap past the int32 range.
  if (m_updateLevel == std::numeric_limits<int32_t>::max()) throw Error::Runtime(RtErr::Overflow, "uctPlot");
  ++m_updateLevel;
}

void PlotChart::DecUpdating() {
  if (m_updateLevel > 0) --m_updateLevel;
}

void PlotChart::PushZoom() {
  // One slot only: a second push overwrites the first, and PopZoom restores whichever was saved
  // last.
  m_savedZoom = {HZoomValue(), HScrollValue(), VZoomValue(), VScrollValue()};
  m_zoomPushed = true;
}

void PlotChart::PopZoom() {
  if (!m_zoomPushed) return;
  // The bracket keeps the four setters from redrawing and raising events one by one; layout and
  // PutChart then draw once.
  IncUpdating();
  // A failing restore still ends the bracket and the push.
  try {
    SetHZoomValue(m_savedZoom[0]);
    SetHScrollValue(m_savedZoom[1]);
    SetVZoomValue(m_savedZoom[2]);
    SetVScrollValue(m_savedZoom[3]);
  } catch (const Error&) {
  }
  DecUpdating();
  m_zoomPushed = false;
  LayoutChart();
  PutChart();
}

void PlotChart::SetColorClass(const std::shared_ptr<clsVNAColorScheme>& value) {
  if (!value) return;
  m_colorClass = value->GetCopy();
  if (m_updateLevel == 0) ApplyColorScheme();
}

void PlotChart::ApplyColorScheme() {
  static constexpr std::array<int32_t, 11> kIds = {
      clsVNAColorScheme::PC_Background,  clsVNAColorScheme::PC_AxisValue,    clsVNAColorScheme::PC_AxisTitle,
      clsVNAColorScheme::PC_Legend,      clsVNAColorScheme::PC_SubGridlines, clsVNAColorScheme::PC_Gridlines,
      clsVNAColorScheme::PC_MainGridlines, clsVNAColorScheme::PC_GraphBorder, clsVNAColorScheme::PC_ChartBorder,
      clsVNAColorScheme::PC_MajorTick,   clsVNAColorScheme::PC_MinorTick};
  // kIds lists the scheme identifiers in the same order as the ColorBackground ... ColorMinorTick
  // accessors read m_colors.
  for (size_t i = 0; i < kIds.size(); ++i) m_colors[i] = m_colorClass->PlotColor(kIds[i]);
  ApplyBackColor();
  for (auto& s : m_layerSurfaces) s->SetBackColor(ColorBackground());
  if (m_backgroundPlot) m_backgroundPlot->Color = ColorMainGridlines();
  // Only when no redraw is running, so a colour change made from inside ReDraw or Clear does not
  // start a nested one.
  if (!m_redrawBusy) ReDraw();
}

void PlotChart::SetColorSchemeNumber(int32_t scheme) {
  m_colorClass = std::make_shared<clsVNAColorScheme>();
  m_colorClass->SetPlotColorScheme(scheme);
  ApplyColorScheme();
}

void PlotChart::SetTitle(std::string_view value) {
  m_title = value;
  UpdateTitle();
}

void PlotChart::SetMarkerFontSize(double value) { m_markerFontSize = value < 0 ? 0 : value; }

void PlotChart::SetMarkerTransparency(double value) {
  m_markerTransparency = value < 0 ? 0 : (value > 255 ? 255 : value);
}

void PlotChart::SetPlotType(int32_t value) {
  m_plotType = value;
  // Zoom origin 0 keeps the window centre when the zoom changes; the new chart type starts with no
  // plots and no axes (type 2 gets its hidden B and L axes back in ClearAxes).
  HZoomOrigin = 0;
  VZoomOrigin = 0;
  ClearPlots();
  ClearAxes();
}

void PlotChart::SetShowPoints(bool value) {
  m_showPoints = value;
  for (auto& p : m_plots) p->ShowPoints = value;
}

void PlotChart::SetShowTicks(bool value) {
  m_showTicks = value;
  for (auto& p : m_plots) p->ShowTicks = value;
}

void PlotChart::SetShowLabels(bool value) {
  m_showLabels = value;
  for (auto& p : m_plots) p->ShowLabels = value;
}

// m_angleOffset is kept in radians; 90 degrees is stored as a quarter of kTwoPi.
double PlotChart::AngleOffsetDegrees() const { return m_angleOffset * 360 / kTwoPi; }
void PlotChart::SetAngleOffsetDegrees(double value) { m_angleOffset = value * kTwoPi / 360; }

void PlotChart::SetPhi(double value) {
  m_phi = value;
  UpdateRotation();
}
void PlotChart::SetTheta(double value) {
  m_theta = value;
  UpdateRotation();
}
void PlotChart::SetPsi(double value) {
  m_psi = value;
  UpdateRotation();
}

void PlotChart::SetBackgroundPlot(clsPlot::Ptr value) {
  m_backgroundPlot = std::move(value);
  if (m_backgroundPlot) ScalePlots();
}

void PlotChart::SetNullRotation(double phi, double theta, double psi) {
  m_nullPhi = phi;
  m_nullTheta = theta;
  m_nullPsi = psi;
  UpdateRotation();
}

void PlotChart::SetRotation(double phi, double theta, double psi) {
  m_phi = phi;
  m_theta = theta;
  m_psi = psi;
  UpdateRotation();
}

// Each angle the transform gets is the user angle plus the null rotation, so SetNullRotation moves
// the reference without changing Phi, Theta or Psi.
void PlotChart::UpdateRotation() { m_chartTransform.SetRotation(m_phi + m_nullPhi, m_theta + m_nullTheta, m_psi + m_nullPsi); }

clsRectangle& PlotChart::ChartRect() {
  // Created on first use so ChartRect can be read before any layout.
  if (!m_chartRect) m_chartRect = std::make_unique<clsRectangle>();
  return *m_chartRect;
}

// ---- zoom and scroll ----

void PlotChart::RescaleAxes(bool horizontal, double scroll, double zoom) {
  // Orientations 2 and 3 are horizontal and 0 and 1 vertical; axes with any other orientation or
  // NoZoom keep their window. Example: Min 0, Max 100, scroll 2500, zoom 2 gives CurrentMin 25 and
  // CurrentMax 75.
  for (auto& a : m_axis) {
    if (a->NoZoom) continue;
    bool isHorizontal = a->Orientation == 2 || a->Orientation == 3;
    bool isVertical = a->Orientation == 0 || a->Orientation == 1;
    if (horizontal ? !isHorizontal : !isVertical) continue;
    double r = a->Max - a->Min;
    a->CurrentMin = a->Min + scroll * r / kFullRange;
    a->CurrentMax = a->CurrentMin + r / zoom;
    a->SetDecimalFormat();
  }
}

void PlotChart::SetHZoomValue(double value) {
  // NaN would pass a "0 or below" test and poison every axis window.
  if (!(value > 0) || !std::isfinite(value)) return;
  if (m_hZoom == 0) m_hZoom = 1;
  IncUpdating();
  // The old window in bar units: at zoom 1 and scroll 0 its centre is 5000 and its end 10000.
  double oldScroll = HScrollValue();
  double oldEnd = kFullRange / m_hZoom + oldScroll;
  double oldCentre = kFullRange / m_hZoom / 2 + oldScroll;
  m_hZoom = value;
  m_children.SetZoomLabel(true, GeneralNumber(value));
  // Example: zoom 2 gives w 5000, bar Max 5000, LargeChange 5000 and, for zoom type 0, SmallChange
  // 312 (312.5 rounded to even). Origin 0 then sets the bar to 2500, origin 2 to 5000, and origin
  // 1 leaves it at 0.
  double w = kFullRange / value;
  ScrollbarCore& bar = m_children.HScrollBar();
  bar.SetMax(BarInt(kFullRange - w));
  bar.SetLargeChange(BarInt(w));
  bar.SetSmallChange(BarInt(HZoomType == 1 ? w / 10 : w / 16));
  if (HZoomOrigin == 0 || HZoomOrigin == 2) {
    double target = HZoomOrigin == 0 ? oldCentre - w / 2 : oldEnd - w;
    bar.SetValue(target <= bar.Max() ? BarInt(target) : bar.Max());
  }
  DecUpdating();
  // Horizontal zoom rescales axes here only for rectangular charts; chart type 2 reaches them
  // through ApplyHScroll.
  if (m_plotType == 0) RescaleAxes(true, HScrollValue(), m_hZoom);
  // Chart types 1 to 3 keep both zooms equal. The recursion stops because m_hZoom already holds
  // the value when SetVZoomValue compares it.
  if (m_plotType >= 1 && m_plotType <= 3 && m_vZoom != m_hZoom) SetVZoomValue(m_hZoom);
  if (m_updateLevel == 0) {
    ReDraw();
    // Zoom event first, then the scroll event, which is raised only when the bar's position moved.
    HZoomValueChanged(value);
    if (HScrollValue() != oldScroll) {
      double s = HScrollValue();
      HScrollValueChanged(s);
    }
  }
}

void PlotChart::SetVZoomValue(double value) {
  if (!(value > 0) || !std::isfinite(value)) return;
  if (m_vZoom == 0) m_vZoom = 1;
  IncUpdating();
  double oldScroll = VScrollValue();
  double oldEnd = kFullRange / m_vZoom + oldScroll;
  double oldCentre = kFullRange / m_vZoom / 2 + oldScroll;
  m_vZoom = value;
  m_children.SetZoomLabel(false, GeneralNumber(value));
  double w = kFullRange / value;
  ScrollbarCore& bar = m_children.VScrollBar();
  // The vertical bar runs reversed: Max 0 at one end and Min kFullRange - w at the other, so the
  // clamp below tests against Min. Zoom 2 gives Min 5000.
  bar.SetMax(0);
  bar.SetMin(BarInt(kFullRange - w));
  // The vertical large change is half a window, unlike the horizontal bar's whole window.
  bar.SetLargeChange(BarInt(w / 2));
  bar.SetSmallChange(BarInt(VZoomType == 1 ? w / 10 : w / 16));
  if (VZoomOrigin == 0 || VZoomOrigin == 2) {
    double target = VZoomOrigin == 0 ? oldCentre - w / 2 : oldEnd - w;
    bar.SetValue(target <= bar.Min() ? BarInt(target) : bar.Min());
  }
  DecUpdating();
  RescaleAxes(false, VScrollValue(), m_vZoom);
  if (m_plotType >= 1 && m_plotType <= 3 && m_hZoom != m_vZoom) SetHZoomValue(m_vZoom);
  if (m_updateLevel == 0) {
    ReDraw();
    // Here the scroll event comes before the zoom event.
    if (VScrollValue() != oldScroll) {
      double s = VScrollValue();
      VScrollValueChanged(s);
    }
    VZoomValueChanged(value);
  }
}

double PlotChart::HScrollValue() const { return m_children.HScrollBar().Value(); }
double PlotChart::VScrollValue() const { return m_children.VScrollBar().Value(); }

void PlotChart::SetHScrollValue(double value) {
  if (!std::isfinite(value)) return;
  // The chart's own write to the bar is bracketed, so the bar's Change handler ignores it.
  IncUpdating();
  m_children.HScrollBar().SetValue(BarInt(value));
  DecUpdating();
  // The axes get the value as passed, not the bar's rounded whole number.
  ApplyHScroll(value);
}

void PlotChart::SetVScrollValue(double value) {
  if (!std::isfinite(value)) return;
  IncUpdating();
  m_children.VScrollBar().SetValue(BarInt(value));
  DecUpdating();
  ApplyVScroll(value);
}

void PlotChart::ApplyHScroll(double& val) {
  // Horizontal scroll moves axes only for chart types 0 and 2; the Smith-style types 1 and 3 use
  // the full horizontal range in ScalePlots.
  if (m_plotType == 0 || m_plotType == 2) RescaleAxes(true, val, m_hZoom);
  if (m_updateLevel == 0) {
    ReDraw();
    HScrollValueChanged(val);
  }
}

void PlotChart::ApplyVScroll(double& val) {
  RescaleAxes(false, val, m_vZoom);
  if (m_updateLevel == 0) {
    ReDraw();
    VScrollValueChanged(val);
  }
}

void PlotChart::ClearScrolling() {
  IncUpdating();
  // All four resets are bracketed, so each is silent; one redraw follows, then all four events in
  // a fixed order, whether or not a value changed.
  SetHZoomValue(1);
  SetHScrollValue(0);
  SetVZoomValue(1);
  SetVScrollValue(0);
  DecUpdating();
  ReDraw();
  double hz = HZoomValue(), vz = VZoomValue(), hs = HScrollValue(), vs = VScrollValue();
  HZoomValueChanged(hz);
  VZoomValueChanged(vz);
  HScrollValueChanged(hs);
  VScrollValueChanged(vs);
}

double PlotChart::RoundScale(double currentScale, int32_t zoomMode) {
  // The normalising loops never end on 0, a negative or a value that is not finite.
  if (!(currentScale > 0) || !std::isfinite(currentScale)) return currentScale;
  double m, e;
  if (zoomMode == 0) {
    Normalise(currentScale, 2, m, e);
    // Base 2: an exact power stays; any mantissa above 1 goes to the next power. Example: 3 gives
    // m 1.5 and e 2, so the result is 4.
    m = m == 1 ? 1 : 2;
  } else if (zoomMode == 1) {
    Normalise(currentScale, 10, m, e);
    // Example: 3.7 gives m 3.7 and e 1, so 5; 12 gives m 1.2 and e 10, so 20.
    if (m != 1) m = m <= 2 ? 2 : (m <= 5 ? 5 : 10);
  } else {
    return currentScale;
  }
  return m * e;
}

double PlotChart::StepZoom(double current, int32_t zoomType, bool up) {
  // Type 0 doubles or halves without checks; a current of 0 yields 0, which the zoom setters
  // ignore.
  if (zoomType == 0) return up ? current * 2 : current / 2;
  if (zoomType != 1 || !(current > 0) || !std::isfinite(current)) return 0;
  double s = RoundScale(current, 1);
  double m, e;
  Normalise(s, 10, m, e);
  // The step s itself as 1, 2 or 5 times e (m may carry rounding of e).
  int32_t k = m < 1.5 ? 1 : (m < 3.5 ? 2 : 5);
  if (up) {
    if (s > current) return s;
    return k == 1 ? 2 * e : (k == 2 ? 5 * e : 10 * e);
  }
  return k == 1 ? e / 2 : (k == 2 ? e : 2 * e);
}

void PlotChart::OnZoomBarClick(bool horizontal, int32_t part) {
  bool up;
  // The right arrow of the horizontal bar and the top arrow of the vertical bar zoom in; every
  // other part of the bar is ignored.
  if (part == ScrollbarCore::PartBottomRightArrow) up = horizontal;
  else if (part == ScrollbarCore::PartTopLeftArrow) up = !horizontal;
  else return;
  if (horizontal) SetHZoomValue(StepZoom(m_hZoom, HZoomType, up));
  else SetVZoomValue(StepZoom(m_vZoom, VZoomType, up));
}

void PlotChart::ScalePlots() {
  auto scaleRect = [](clsPlot& p, bool fullH) {
    if (p.HAxis) {
      // Axis values are divided by the plot's ReScale, and the scale is multiplied by it, so the
      // plot's data units map onto the axis units.
      p.XMin = (fullH ? p.HAxis->Min : p.HAxis->CurrentMin) / p.HReScale;
      p.XMax = (fullH ? p.HAxis->Max : p.HAxis->CurrentMax) / p.HReScale;
      p.HScale = p.HReScale * p.HAxis->CurrentScale;
    }
    if (p.VAxis) {
      p.YMin = p.VAxis->CurrentMin / p.VReScale;
      p.YMax = p.VAxis->CurrentMax / p.VReScale;
      p.VScale = p.VReScale * p.VAxis->CurrentScale;
    }
  };
  switch (m_plotType) {
    case 0:
      for (auto& p : m_plots) scaleRect(*p, false);
      break;
    case 1:
    case 3:
      for (auto& p : m_plots) {
        // Types 1 and 3 use the whole horizontal range; only the vertical zoom widens the circle's
        // radius.
        scaleRect(*p, true);
        p->XCenter = CenterX;
        p->YCenter = CenterY;
        p->XRadius = m_vZoom * Radius;
      }
      break;
    case 2: {
      double r = m_vZoom * Radius;
      double bMin = m_axis.Exists("B") ? m_axis.Item("B")->CurrentMin : -1;
      double lMin = m_axis.Exists("L") ? m_axis.Item("L")->CurrentMin : -1;
      for (auto& p : m_plots) {
        // The B and L axes default to a minimum of -1, their full range. Example: zoom 2 and
        // scroll 2500 give bMin -0.5 and r 2·Radius, so XCenter stays at CenterX and the centre
        // remains in view.
        p->XCenter = CenterX - bMin * r - Radius;
        p->YCenter = lMin * r + CenterY + Radius;
        p->XRadius = r;
      }
      break;
    }
    default:
      break;
  }
  if (m_backgroundPlot) {
    // The background plot ignores zoom: a fixed ±1000 range on the unzoomed centre and radius.
    clsPlot& b = *m_backgroundPlot;
    b.Visible = true;
    b.Color = ColorMainGridlines();
    b.XMin = -1000;
    b.XMax = 1000;
    b.HScale = 1000;
    b.YMin = -1000;
    b.YMax = 1000;
    b.VScale = 1000;
    b.XCenter = CenterX;
    b.YCenter = CenterY;
    b.XRadius = Radius;
  }
}

// ---- content ----

int16_t PlotChart::AddLayer() {
  // AddI16 raises Overflow past the int16 range. InitLayers then rebuilds every layer, so what the
  // layers held is gone.
  m_maxLayer = AddI16(m_maxLayer, 1);
  InitLayers();
  return m_maxLayer;
}

clsAxis::Ptr PlotChart::AddAxis(std::string_view title, double min, double max, int32_t orientation,
                                std::string_view key, bool visible) {
  auto a = std::make_shared<clsAxis>();
  a->SetTitle(title);
  a->Min = min;
  a->Max = max;
  a->CurrentMin = min;
  a->CurrentMax = max;
  a->Orientation = orientation;
  a->Key = key;
  a->Visible = visible;
  m_axis.Add(a, key);
  // Index is the 1-based position in the collection right after the add; the current window starts
  // as the full range.
  a->Index = static_cast<int16_t>(m_axis.Count());
  return a;
}

clsPlot::Ptr PlotChart::AddPlot(std::string_view hKey, std::string_view vKey, std::string_view title, int32_t color,
                                std::string_view key, int16_t layer, std::string_view afterKey) {
  // Layer 0 is the chart layer itself, so a plot may sit on any layer from 0 to MaxLayer.
  if (layer > m_maxLayer) throw Error(ErrInvalidLayer, "uctPlot", "Invalid Layer");
  auto p = std::make_shared<clsPlot>();
  // Both axes are looked up by key before the plot is stored, so a missing key stops the add
  // before anything changes.
  p->HAxis = m_axis.Item(hKey);
  p->VAxis = m_axis.Item(vKey);
  p->Layer = layer;
  // Character height converted from twips to pixels; 0 when the pixel size is unknown.
  p->TextHeight = static_cast<float>(PixelHeight > 0 ? CharHeight / PixelHeight : 0);
  p->Title = title;
  p->Color = color;
  p->Key = key;
  p->ShowPoints = m_showPoints;
  p->ShowTicks = m_showTicks;
  p->ShowLabels = m_showLabels;
  int32_t after = 0;
  if (!afterKey.empty()) {
    // Plot positions are 1-based; the first plot with a matching key wins.
    for (int32_t i = 1; i <= m_plots.Count(); ++i)
      if (m_plots.Item(i)->Key == afterKey) {
        after = i;
        break;
      }
  }
  // An AfterKey that no plot has appends: a plot outside Plots would never be drawn.
  if (after > 0) {
    m_plots.Add(p, key, std::nullopt, after);
    // Inserted after position after, so its own position is after + 1.
    p->Index = static_cast<int16_t>(after + 1);
  } else {
    m_plots.Add(p, key);
    p->Index = static_cast<int16_t>(m_plots.Count());
  }
  ScalePlots();
  return p;
}

void PlotChart::ClearData() {
  for (auto& p : m_plots) p->ClearLines();
}

void PlotChart::ClearPlots() {
  // The lines are cleared first, so the records go even if the caller still holds a plot pointer.
  ClearData();
  m_plots = Collection<clsPlot::Ptr>();
}

void PlotChart::ClearAxes() {
  m_axis = Collection<clsAxis::Ptr>();
  if (m_plotType == 2) {
    AddAxis("", -1, 1, 3, "B")->Visible = false;
    AddAxis("", -1, 1, 0, "L")->Visible = false;
  }
}

// ---- layers ----

void PlotChart::LayerSize(int32_t& pw, int32_t& ph, float& uw, float& uh) {
  const clsRectangle& r = ChartRect();
  // Whole pixels that cover the area, and the units they span.
  double px = PixelWidth > 0 ? PixelWidth : 15, py = PixelHeight > 0 ? PixelHeight : 15;
  pw = CLng(r.Width / px + 0.999);
  ph = CLng(r.Height / py + 0.999);
  double w = CLng(pw * px + 0.999), h = CLng(ph * py + 0.999);
  if (pw <= 0) pw = 1;
  if (ph <= 0) ph = 1;
  uw = static_cast<float>(w <= 0 ? 1 : w);
  uh = static_cast<float>(h <= 0 ? 1 : h);
}

void PlotChart::InitLayers() {
  m_screenCurrent = false;
  // The old surfaces let go of their devices before the devices themselves are dropped.
  for (auto& s : m_layerSurfaces) s->ReleaseDevice();
  m_layerSurfaces.clear();
  if (!m_devices) return;
  m_devices->DropLayers();
  float uw, uh;
  LayerSize(m_pw, m_ph, uw, uh);
  m_devices->PlaceDrawingBox(ChartRect());
  // Index in m_layerSurfaces equals the layer number: 0 is the chart bitmap and 1 to MaxLayer are
  // recordings, so with devices LayerCount is MaxLayer + 1.
  auto chart = m_devices->MakeChartLayer(m_pw, m_ph, uw, uh);
  chart->InitPlotspace(1, uw, uh, ColorBackground(), m_font);
  m_layerSurfaces.push_back(std::move(chart));
  for (int16_t l = 1; l <= m_maxLayer; ++l) {
    auto s = m_devices->StartRecording(l, m_pw, m_ph, uw, uh);
    s->InitPlotspace(1, uw, uh, ColorBackground(), m_font);
    m_layerSurfaces.push_back(std::move(s));
  }
  SetPenWidth(PenWidthGrid);
}

void PlotChart::BeginLayer(int16_t layer) {
  // Ignored while an external surface is set, or for a layer outside 0 to MaxLayer.
  if (m_drawSurface || layer > m_maxLayer || layer < 0 || !m_devices) return;
  m_screenCurrent = false;
  if (layer == 0) {
    m_devices->ClearDrawingBox();
    if (!m_layerSurfaces.empty()) m_layerSurfaces[0]->ClearScreen(0);
    return;
  }
  if (static_cast<size_t>(layer) >= m_layerSurfaces.size()) return;
  int32_t pw, ph;
  float uw, uh;
  LayerSize(pw, ph, uw, uh);
  // A fresh recording replaces the layer's surface in the same slot, keeping the index equal to
  // the layer.
  m_layerSurfaces[layer]->ReleaseDevice();
  auto s = m_devices->StartRecording(layer, pw, ph, uw, uh);
  s->InitPlotspace(1, uw, uh, ColorBackground(), m_font);
  m_layerSurfaces[layer] = std::move(s);
}

void PlotChart::FinishLayer(int16_t layer) {
  if (m_drawSurface) {
    m_drawSurface->Update(layer);
    return;
  }
  // Every surface gets Update with the finished layer number.
  for (auto& s : m_layerSurfaces) s->Update(layer);
  // A layer finished right after another, with nothing drawn or begun between them, would compose
  // the same picture again.
  if (!m_screenCurrent) ComposeLayers();
  m_screenCurrent = true;
  if (m_devices) m_devices->RefreshDrawingBox();
}

void PlotChart::ComposeLayers() {
  if (m_drawSurface || !m_devices) return;
  for (size_t l = 1; l < m_layerSurfaces.size(); ++l) {
    // Every recording is stopped before the compose, so the drawing box shows finished pictures.
    m_layerSurfaces[l]->ReleaseDevice();
    m_devices->StopRecording(static_cast<int16_t>(l));
  }
  m_devices->Compose(m_maxLayer);
}

void PlotChart::SetPenWidth(float width) {
  // CLng rounds halves to even, so 2.5 is stored as 2 while the surfaces get 2.5.
  m_currentPenWidth = CLng(width);
  auto set = [width](IPlotSurface& s) {
    // One failing surface does not keep the others at the old width.
    try {
      s.SetPenWidth(width);
    } catch (const std::exception&) {
    }
  };
  if (m_drawSurface) set(*m_drawSurface);
  else
    for (auto& s : m_layerSurfaces) set(*s);
}

void PlotChart::SetDrawSurface(std::shared_ptr<IPlotSurface> surface) {
  m_drawSurface = std::move(surface);
  if (!m_drawSurface) return;
  // Zero sizes: the external surface keeps its own extent.
  m_drawSurface->InitPlotspace(1, 0, 0, ColorBackground(), m_font);
  m_drawSurface->SetPenWidth(PenWidthGrid);
}

IPlotSurface& PlotChart::Surface(int16_t layer) {
  if (m_drawSurface) return *m_drawSurface;
  // Any primitive marks the screen stale, so the next FinishLayer composes again.
  m_screenCurrent = false;
  if (layer < 0 || static_cast<size_t>(layer) >= m_layerSurfaces.size())
    throw Error::Runtime(RtErr::SubscriptOutOfRange, "uctPlot");
  return *m_layerSurfaces[layer];
}

int32_t PlotChart::HDCPlot() const { return m_devices ? m_devices->DrawingBoxDC() : 0; }
void PlotChart::Refresh() {
  if (m_devices) m_devices->RefreshDrawingBox();
}

void PlotChart::PutText(int16_t layer, float x, float y, const std::string& s, int32_t color, bool bold, float size) {
  // Surface is called before the empty-text test, so a bad layer still raises and the screen still
  // counts as stale.
  IPlotSurface& surface = Surface(layer);
  if (s.empty()) return;
  surface.PutText(layer, x, y, s, color, bold, size);
}
void PlotChart::PutLine(int16_t layer, float x1, float y1, float x2, float y2, int32_t color) {
  Surface(layer).PutLine(layer, x1, y1, x2, y2, color);
}
void PlotChart::PutLine2(int16_t layer, float x1, float y1, float x2, float y2, int32_t color) {
  Surface(layer).PutLine2(layer, x1, y1, x2, y2, color);
}
void PlotChart::PutCircle(int16_t layer, float x, float y, float radius, int32_t color) {
  Surface(layer).PutCircle(layer, x, y, radius, color);
}
void PlotChart::PutArc(int16_t layer, float x, float y, float radius, int32_t color, float a, float b) {
  Surface(layer).PutArc(layer, x, y, radius, color, a, b);
}
void PlotChart::PutBox(int16_t layer, float x1, float y1, float x2, float y2, int32_t color) {
  Surface(layer).PutBox(layer, x1, y1, x2, y2, color);
}
void PlotChart::PutBoxFill(int16_t layer, float x1, float y1, float x2, float y2, int32_t color, uint8_t opacity) {
  Surface(layer).PutBoxFill(layer, x1, y1, x2, y2, color, opacity);
}
void PlotChart::PutPicturePlg(int16_t layer, float ulx, float uly, float urx, float ury, float llx, float lly,
                              int32_t hBitmap) {
  Surface(layer).PutPicturePlg(layer, ulx, uly, urx, ury, llx, lly, hBitmap);
}

void PlotChart::ClearScreen() {
  // Layer 0 clears the bitmap; each higher layer gets an empty recording.
  for (int16_t l = 0; l <= m_maxLayer; ++l) BeginLayer(l);
}

void PlotChart::Clear() {
  m_redrawBusy = true;
  try {
    ClearScreen();
    LayoutChart();
    if (m_devices) m_devices->DoEvents();
    PutChart();
  } catch (...) {
    // The busy flag is cleared on failure before rethrowing, so later colour changes can redraw
    // again.
    m_redrawBusy = false;
    throw;
  }
  m_redrawBusy = false;
}

void PlotChart::ClearAll() {
  ClearPlots();
  ClearAxes();
  for (auto& s : m_layerSurfaces) s->ReleaseDevice();
  m_layerSurfaces.clear();
  if (m_devices) m_devices->DropLayers();
  m_maxLayer = 0;
  BeginLayer(0);
  InitLayers();
}

void PlotChart::ReDraw() {
  // With no layers (no devices) there is nothing to draw on, and the busy flag is not touched.
  if (m_layerSurfaces.empty()) return;
  m_redrawBusy = true;
  try {
    ++m_redrawCount;
    ApplyBackColor();
    // Changes to an axis's full range reach its window here.
    IncUpdating();
    // Writing each bar's own position back, inside a bracket, recomputes the axis windows from
    // their current Min and Max without events or a nested redraw.
    SetHScrollValue(HScrollValue());
    SetVScrollValue(VScrollValue());
    DecUpdating();
    LayoutChart();
    ClearScreen();
    if (m_devices) m_devices->DoEvents();
    PutChart();
    PlotAll();
  } catch (...) {
    m_redrawBusy = false;
    throw;
  }
  m_redrawBusy = false;
}

void PlotChart::PutChart() {
  // Held back during updates; the bracket's closer must call PutChart or ReDraw itself, because
  // DecUpdating draws nothing.
  if (m_updateLevel > 0) return;
  ++m_putChartCount;
  DrawChart();
  FinishLayer(0);
}

void PlotChart::DrawChart() {
  // Without any surface the layout still runs in the callers, but nothing is drawn.
  if (!CanDraw()) return;
  PutAxes();
  PutGrid();
  PutGraphBorder();
  PutTitle();
  PlaceToolbar();
  PutLegend();
  PutChartBorder();
}
