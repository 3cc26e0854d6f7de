// The chart's life: design-time defaults, the stored properties, resize, the end, the sample axes
// of the designer; and the one-segment drawing of DrawLine.
#include "foundation/modMain.h"
#include "platform/PropertyBag.h"
#include "plot/ui/PlotChart.h"

void PlotChart::InitProperties(bool userMode) {
  // Updating is held for the whole reset; these defaults match the ones ReadProperties uses for a
  // missing property.
  IncUpdating();
  m_chartTransform = clsTransform3D();
  UpdateRotation();
  ShowLines = true;
  SetShowPoints(false);
  SetShowTicks(true);
  SetShowLabels(true);
  ShowHScrollbar = ShowHZoombar = ShowVScrollbar = ShowVZoombar = true;
  ShowTitle = true;
  TitlePosition = 2;
  ClearButtons();
  ShowToolbar = false;
  ToolbarPosition = 3;
  ShowLegend = true;
  LegendOrientation = 3;
  HZoomType = 0;
  VZoomType = 0;
  DecUpdating();
  // Design mode alone adds the sample axes of the current plot type.
  if (!userMode) SetDesignAxes();
}

void PlotChart::ReadProperties(const PropertyBag& bag, bool userMode) {
  IncUpdating();
  // While m_redrawBusy is set Resize returns at once, so no redraw runs on a half-read state.
  m_redrawBusy = true;
  try {
    // Each default here equals the one WriteProperties passes under the same name.
    SetColorSchemeNumber(bag.ReadProperty<int32_t>("ColorScheme", 0));
    SetMarkerFontSize(bag.ReadProperty<double>("MarkerFontSize", 1.0));
    PenWidthGrid = bag.ReadProperty<float>("PenWidthGrid", 1.0f);
    PenWidthPlot = bag.ReadProperty<float>("PenWidthPlot", 2.0f);
    // Before the origins: the type's setter sets both to 0.
    SetPlotType(bag.ReadProperty<int32_t>("PlotType", 0));
    SetAngleOffsetDegrees(bag.ReadProperty<double>("AngleOffsetDegrees", 0));
    AngleClockwise = bag.ReadProperty<bool>("AngleClockwise", false);
    ShowAdmittance = bag.ReadProperty<bool>("ShowAdmittance", false);
    ShowSWRCircles = bag.ReadProperty<bool>("ShowSWRCircles", false);
    ShowLines = bag.ReadProperty<bool>("ShowLines", true);
    SetShowPoints(bag.ReadProperty<bool>("ShowPoints", false));
    SetShowTicks(bag.ReadProperty<bool>("ShowTicks", true));
    SetShowLabels(bag.ReadProperty<bool>("ShowLabels", true));
    ShowHScrollbar = bag.ReadProperty<bool>("ShowHScrollbar", true);
    ShowHZoombar = bag.ReadProperty<bool>("ShowHZoombar", true);
    ShowVScrollbar = bag.ReadProperty<bool>("ShowVScrollbar", true);
    ShowVZoombar = bag.ReadProperty<bool>("ShowVZoombar", true);
    ShowTitle = bag.ReadProperty<bool>("ShowTitle", true);
    HZoomType = bag.ReadProperty<int32_t>("HZoomType", 0);
    VZoomType = bag.ReadProperty<int32_t>("VZoomType", 0);
    HZoomOrigin = bag.ReadProperty<int32_t>("HZoomOrigin", 1);
    VZoomOrigin = bag.ReadProperty<int32_t>("VZoomOrigin", 0);
    m_font.Name = bag.ReadProperty<std::string>("Font", "Arial");
    m_font.Size = bag.ReadProperty<float>("FontSize", 8.0f);
    m_font.Bold = bag.ReadProperty<bool>("FontBold", false);
    m_font.Italic = bag.ReadProperty<bool>("FontItalic", false);
    m_title = bag.ReadProperty<std::string>("Title", "");
    TitlePosition = bag.ReadProperty<int32_t>("TitlePosition", 2);
    ShowToolbar = bag.ReadProperty<bool>("ShowToolbar", false);
    ToolbarPosition = bag.ReadProperty<int32_t>("ToolbarPosition", 3);
    ShowLegend = bag.ReadProperty<bool>("ShowLegend", true);
    LegendOrientation = bag.ReadProperty<int32_t>("LegendOrientation", 3);
  } catch (...) {
    m_redrawBusy = false;
    DecUpdating();
    throw;
  }
  m_redrawBusy = false;
  DecUpdating();
  if (!userMode) SetDesignAxes();
}

// Without a colour class the scheme reads as 0, the stored default.
int32_t PlotChart::GetColorSchemeNumber() const { return m_colorClass ? m_colorClass->PlotColorScheme() : 0; }

void PlotChart::WriteProperties(PropertyBag& bag) const {
  bag.WriteProperty<int32_t>("ColorScheme", GetColorSchemeNumber(), 0);
  bag.WriteProperty<double>("MarkerFontSize", m_markerFontSize, 1.0);
  bag.WriteProperty<float>("PenWidthGrid", PenWidthGrid, 1.0f);
  bag.WriteProperty<float>("PenWidthPlot", PenWidthPlot, 2.0f);
  bag.WriteProperty<int32_t>("PlotType", m_plotType, 0);
  bag.WriteProperty<double>("AngleOffsetDegrees", AngleOffsetDegrees(), 0);
  bag.WriteProperty<bool>("AngleClockwise", AngleClockwise, false);
  bag.WriteProperty<bool>("ShowAdmittance", ShowAdmittance, false);
  bag.WriteProperty<bool>("ShowSWRCircles", ShowSWRCircles, false);
  bag.WriteProperty<bool>("ShowLines", ShowLines, true);
  bag.WriteProperty<bool>("ShowPoints", m_showPoints, false);
  bag.WriteProperty<bool>("ShowTicks", m_showTicks, true);
  bag.WriteProperty<bool>("ShowLabels", m_showLabels, true);
  bag.WriteProperty<bool>("ShowHScrollbar", ShowHScrollbar, true);
  bag.WriteProperty<bool>("ShowHZoombar", ShowHZoombar, true);
  bag.WriteProperty<bool>("ShowVScrollbar", ShowVScrollbar, true);
  bag.WriteProperty<bool>("ShowVZoombar", ShowVZoombar, true);
  bag.WriteProperty<std::string>("Title", m_title, "");
  bag.WriteProperty<bool>("ShowTitle", ShowTitle, true);
  bag.WriteProperty<int32_t>("TitlePosition", TitlePosition, 2);
  bag.WriteProperty<bool>("ShowToolbar", ShowToolbar, false);
  bag.WriteProperty<int32_t>("ToolbarPosition", ToolbarPosition, 3);
  bag.WriteProperty<bool>("ShowLegend", ShowLegend, true);
  bag.WriteProperty<int32_t>("LegendOrientation", LegendOrientation, 3);
  bag.WriteProperty<int32_t>("HZoomType", HZoomType, 0);
  bag.WriteProperty<int32_t>("VZoomType", VZoomType, 0);
  bag.WriteProperty<int32_t>("HZoomOrigin", HZoomOrigin, 1);
  bag.WriteProperty<int32_t>("VZoomOrigin", VZoomOrigin, 0);
  bag.WriteProperty<std::string>("Font", m_font.Name, "Arial");
  bag.WriteProperty<float>("FontSize", m_font.Size, 8.0f);
  bag.WriteProperty<bool>("FontBold", m_font.Bold, false);
  bag.WriteProperty<bool>("FontItalic", m_font.Italic, false);
}

void PlotChart::ReportError(const Error& e) { ShowErrorReport(e.Number, e.Description, e.Source); }

void PlotChart::Resize() {
  // A resize arriving during another redraw or a property load is dropped, not nested.
  if (m_redrawBusy) return;
  m_redrawBusy = true;
  try {
    // Layout comes first because clearing and drawing use the new rectangles and scales.
    LayoutChart();
    ClearScreen();
    PutChart();
    PlotAll();
  } catch (...) {
    m_redrawBusy = false;
    ++m_resizeErrors;
    ReportError(CurrentError("uctPlot"));
    return;
  }
  m_redrawBusy = false;
}

void PlotChart::Terminate() {
  // Collections are swapped for empty ones; each layer surface releases its device before the list
  // is cleared and the device set drops its layers.
  m_axis = Collection<clsAxis::Ptr>();
  m_plots = Collection<clsPlot::Ptr>();
  for (auto& s : m_layerSurfaces) s->ReleaseDevice();
  m_layerSurfaces.clear();
  if (m_devices) m_devices->DropLayers();
  // Click subscriptions go with the buttons, and the count is reset to 0.
  m_buttonClicks.clear();
  m_buttons.clear();
  m_nrButtons = 0;
}

void PlotChart::SetDesignAxes() {
  // Rectangular charts get Time 0..0.1 s and Gain -40..40 dB, types 1 and 3 get Phi 0..360 Deg and
  // Gain -40..0 dB; type 2 only redraws, other types do nothing.
  switch (m_plotType) {
    case 0: {
      auto t = AddAxis("Time", 0, 0.1, 3);
      t->MajorGrid = 10;
      t->MinorGrid = 20;
      t->SetDimension("s");
      t->SetAutoUnit(true);
      auto g = AddAxis("Gain", -40, 40, 0);
      g->GridOrigin = 0;
      g->MajorGrid = 4;
      g->MinorGrid = 8;
      g->SetDimension("dB");
      ReDraw();
      break;
    }
    case 1:
    case 3: {
      auto p = AddAxis("Phi", 0, 360, 3);
      p->MajorGrid = 8;
      p->MinorGrid = 24;
      p->SetDimension("Deg");
      auto g = AddAxis("Gain", -40, 0, 0);
      g->GridOrigin = 0;
      g->MajorGrid = 4;
      g->MinorGrid = 8;
      g->SetDimension("dB");
      ReDraw();
      break;
    }
    case 2:
      ReDraw();
      break;
    default:
      break;
  }
}

void PlotChart::DrawLine(float x1, float y1, float x2, float y2, const clsPlot::Ptr& plot) {
  // A missing plot raises the ObjectNotSet runtime error under source uctPlot.
  if (!plot) throw Error::Runtime(RtErr::ObjectNotSet, "uctPlot");
  plot->AddLine(x1, y1, x2, y2, plot->Color);
  // The new segment is fetched back as the last line, index LineCount() - 1, so only that one
  // segment is drawn.
  const clsLine::Ptr line = plot->Line(plot->LineCount() - 1);
  // If nothing comes back the segment stays stored but undrawn.
  if (!line) return;
  // The drawer follows the plot type; any other type keeps the segment without drawing it.
  switch (m_plotType) {
    case 0:
      DrawRectLine(*plot, *line);
      break;
    case 1:
    case 3:
      DrawPolarLine(*plot, *line);
      break;
    case 2:
      DrawSmithLine(*plot, *line);
      break;
    default:
      break;
  }
}
