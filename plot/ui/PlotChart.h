#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "drawing/IPlotSurface.h"
#include "drawing/StdPicture.h"
#include "drawing/StdFont.h"
#include "foundation/clsVNAColorScheme.h"
#include "platform/Collection.h"
#include "platform/Event.h"
#include "plot/clsAxis.h"
#include "plot/clsLine.h"
#include "plot/clsPlot.h"
#include "plot/clsRectangle.h"
#include "plot/clsTransform3D.h"

class ButtonCore;
class ScrollbarCore;
class PropertyBag;

// The parts of the chart that the layout places: the four bars, the two zoom labels and the
// clear-scrolling button in the corner between the bars.
enum class PlotPart { HScroll, HZoom, VScroll, VZoom, HLabel, VLabel, ClearScrolling };

// A place in the control, in twips.
struct PartPlace {
  double Left = 0, Top = 0, Width = 0, Height = 0;
};

// The children of the chart that its logic drives: the four bars, the two zoom labels, the corner
// button and the toolbar buttons. The Qt control hands its real widgets; tests hand plain cores.
class IPlotChildren {
 public:
  virtual ~IPlotChildren() = default;
  virtual ScrollbarCore& HZoomBar() = 0;
  virtual ScrollbarCore& VZoomBar() = 0;
  virtual ScrollbarCore& HScrollBar() = 0;
  virtual ScrollbarCore& VScrollBar() = 0;
  // lblHZoom (horizontal True) or lblVZoom shows text.
  virtual void SetZoomLabel(bool horizontal, const std::string& text) = 0;
  // Place and size of a part as designed or last moved.
  virtual PartPlace Place(PlotPart part) const = 0;
  virtual void Move(PlotPart part, const PartPlace& place) = 0;
  virtual void Show(PlotPart part, bool visible) = 0;
  // Toolbar button index (1 ...) made, above the drawing box; removed; moved keeping its size.
  virtual ButtonCore& CreateButton(int16_t index) = 0;
  virtual void RemoveButton(int16_t index) = 0;
  virtual PartPlace ButtonPlace(int16_t index) const = 0;
  virtual void MoveButton(int16_t index, double left, double top) = 0;
  virtual void ShowButton(int16_t index) = 0;
};

// Text extents in the control's font, in twips: the widest line and the sum of the line heights
// (lines split at CR LF).
class ITextMeasure {
 public:
  virtual ~ITextMeasure() = default;
  virtual double TextWidth(const std::string& s) const = 0;
  virtual double TextHeight(const std::string& s) const = 0;
};

// The drawing devices behind the layers: layer 0 is a bitmap of the chart's pixel size, every
// higher layer one recording. The Qt control binds clsGdiPlot surfaces to its image and clsEmf
// recordings; tests record the calls.
class IPlotDevices {
 public:
  virtual ~IPlotDevices() = default;
  // A new chart bitmap of pw x ph pixels (the old one dropped) and a surface drawing on it that
  // spans uw x uh control units.
  virtual std::shared_ptr<IPlotSurface> MakeChartLayer(int32_t pw, int32_t ph, float uw, float uh) = 0;
  // A fresh, empty recording for layer (1 ...), its previous one dropped, and a surface on it.
  virtual std::shared_ptr<IPlotSurface> StartRecording(int16_t layer, int32_t pw, int32_t ph, float uw, float uh) = 0;
  // Ends the layer's recording; a stopped one stays as it is.
  virtual void StopRecording(int16_t layer) = 0;
  // Every recording and the bitmap let go.
  virtual void DropLayers() = 0;
  // picPlot moved to the chart area.
  virtual void PlaceDrawingBox(const clsRectangle& area) = 0;
  virtual void ClearDrawingBox() = 0;
  // The drawing box shows the bitmap, then the finished recordings of layers 1 ... maxLayer in order.
  virtual void Compose(int16_t maxLayer) = 0;
  virtual void RefreshDrawingBox() = 0;
  virtual int32_t DrawingBoxDC() const = 0;
  // Lets pending user-interface events run once.
  virtual void DoEvents() = 0;
};

// The chart control's logic without a window: the model and public members, the update nesting,
// the colour scheme, and the zoom and scroll model over its bars. Units are twips.
//
// Zoom and scroll: a scroll position is the start of the visible window in 1/10000 of an axis's
// full range, held by the scroll bar as a whole number; the window is 10000 / zoom wide.
class PlotChart {
 public:
  // Raised by AddPlot for a layer above MaxLayer (&H80040064).
  static constexpr int32_t ErrInvalidLayer = ObjectErrorBase + 100;

  // Without devices the chart has no layers and draws nothing; without a measurer CharWidth and
  // CharHeight keep what they are given.
  explicit PlotChart(IPlotChildren& children, IPlotDevices* devices = nullptr, const ITextMeasure* measure = nullptr);
  virtual ~PlotChart();
  PlotChart(const PlotChart&) = delete;
  PlotChart& operator=(const PlotChart&) = delete;

  // ---- update nesting ----
  // Overflow (6) beyond the Long range.
  void IncUpdating();
  // Never below 0; redraws nothing.
  void DecUpdating();
  int32_t UpdateLevel() const { return m_updateLevel; }
  bool RedrawBusy() const { return m_redrawBusy; }

  void PushZoom();
  void PopZoom();

  // Get: the control's own copy. Set: nothing is ignored; else a copy, applied when UpdateLevel is 0.
  std::shared_ptr<clsVNAColorScheme> ColorClass() const { return m_colorClass; }
  void SetColorClass(const std::shared_ptr<clsVNAColorScheme>& value);

  const std::string& Title() const { return m_title; }
  void SetTitle(std::string_view value);
  bool ShowTitle = true;
  int32_t TitlePosition = 2;
  bool ShowToolbar = false;
  int32_t ToolbarPosition = 3;

  double MarkerFontSize() const { return m_markerFontSize; }
  // Negative values are stored as 0.
  void SetMarkerFontSize(double value);
  double MarkerTransparency() const { return m_markerTransparency; }
  // Stored within 0 ... 255.
  void SetMarkerTransparency(double value);

  int16_t MaxLayer() const { return m_maxLayer; }
  Collection<clsAxis::Ptr>& Axis() { return m_axis; }
  Collection<clsPlot::Ptr>& Plots() { return m_plots; }

  int32_t PlotType() const { return m_plotType; }
  // Zoom origins to 0, then ClearPlots and ClearAxes; no redraw.
  void SetPlotType(int32_t value);
  bool ShowLegend = true;
  int32_t LegendOrientation = 3;
  bool ShowLines = true;
  bool ShowPoints() const { return m_showPoints; }
  void SetShowPoints(bool value);
  bool ShowTicks() const { return m_showTicks; }
  void SetShowTicks(bool value);
  bool ShowLabels() const { return m_showLabels; }
  void SetShowLabels(bool value);

  // Kept in radians.
  double AngleOffsetDegrees() const;
  void SetAngleOffsetDegrees(double value);
  double AngleOffset() const { return m_angleOffset; }
  bool AngleClockwise = false;
  double Phi() const { return m_phi; }
  void SetPhi(double value);
  double Theta() const { return m_theta; }
  void SetTheta(double value);
  double Psi() const { return m_psi; }
  void SetPsi(double value);

  clsPlot::Ptr BackgroundPlot() const { return m_backgroundPlot; }
  // Keeps the reference and, when set, ScalePlots.
  void SetBackgroundPlot(clsPlot::Ptr value);
  void SetNullRotation(double phi, double theta, double psi);
  void SetRotation(double phi, double theta, double psi);
  const clsTransform3D& ChartTransform() const { return m_chartTransform; }

  bool ShowSWRCircles = false;
  bool ShowRLCircles = false;
  bool ShowAdmittance = false;
  bool ShowCenterSpan = false;

  // Created on first use.
  clsRectangle& ChartRect();

  static constexpr float PenWidthGridDefault = 1;
  float PenWidthGrid = 0;
  static constexpr float PenWidthPlotDefault = 2;
  float PenWidthPlot = 0;

  int32_t ColorBackground() const { return m_colors[0]; }
  int32_t ColorAxisValue() const { return m_colors[1]; }
  int32_t ColorAxisTitle() const { return m_colors[2]; }
  int32_t ColorLegend() const { return m_colors[3]; }
  int32_t ColorSubGridlines() const { return m_colors[4]; }
  int32_t ColorGridlines() const { return m_colors[5]; }
  int32_t ColorMainGridlines() const { return m_colors[6]; }
  int32_t ColorGraphBorder() const { return m_colors[7]; }
  int32_t ColorChartBorder() const { return m_colors[8]; }
  int32_t ColorMajorTick() const { return m_colors[9]; }
  int32_t ColorMinorTick() const { return m_colors[10]; }

  // Zoom types: 0 steps by 2, 1 through 1, 2, 5 times powers of ten. Origins: 0 the centre of
  // the window stays, 1 its start, 2 its end.
  int32_t HZoomType = 0;
  int32_t VZoomType = 0;
  int32_t HZoomOrigin = 0;
  int32_t VZoomOrigin = 0;
  bool ShowHScrollbar = true;
  bool ShowHZoombar = true;
  bool ShowVScrollbar = true;
  bool ShowVZoombar = true;

  // Factors of 0 or below, or not finite, are ignored.
  double HZoomValue() const { return m_hZoom; }
  void SetHZoomValue(double value);
  double HScrollValue() const;
  // Not finite: ignored.
  void SetHScrollValue(double value);
  double VZoomValue() const { return m_vZoom; }
  void SetVZoomValue(double value);
  double VScrollValue() const;
  void SetVScrollValue(double value);

  // The smallest step of zoom mode 0 (powers of 2) or 1 (1, 2, 5 × powers of ten) not below
  // currentScale; other modes, and a scale of 0 or below or not finite, give it back.
  static double RoundScale(double currentScale, int32_t zoomMode);
  // The next larger (up) or smaller zoom factor of a zoom type; 0 for an unknown type.
  static double StepZoom(double current, int32_t zoomType, bool up);

  // MaxLayer + 1 and the drawing devices made anew; Overflow beyond the Integer range.
  int16_t AddLayer();
  // Key: duplicate keys raise the collection's error.
  clsAxis::Ptr AddAxis(std::string_view title, double min, double max, int32_t orientation,
                       std::string_view key = {}, bool visible = true);
  // Layer above MaxLayer: "Invalid Layer"; missing axis keys: the collection's error. An AfterKey
  // that no plot has appends the plot.
  clsPlot::Ptr AddPlot(std::string_view hKey, std::string_view vKey, std::string_view title, int32_t color,
                       std::string_view key = {}, int16_t layer = 0, std::string_view afterKey = {});
  // Zoom 1 and scroll 0 in both directions, redraw, events 1, 3, 2, 4.
  void ClearScrolling();
  void ClearData();
  void ClearPlots();
  void ClearAxes();

  // ---- layers ----
  // External surface (printing, preview, clipboard): while set every primitive draws on it and
  // the layers stand aside.
  std::shared_ptr<IPlotSurface> DrawSurface() const { return m_drawSurface; }
  void SetDrawSurface(std::shared_ptr<IPlotSurface> surface);
  const StdFont& Font() const { return m_font; }
  void SetFont(const StdFont& font) { m_font = font; }
  // Plots released, axes cleared, all layers dropped, MaxLayer 0, layer 0 made anew.
  void ClearAll();
  // Every layer cleared, nothing shown.
  void ClearScreen();
  // Every layer cleared, the chart laid out and the empty chart drawn.
  void Clear();
  // Scroll positions re-applied, layout, every layer cleared, chart and plots drawn.
  void ReDraw();
  // Draws layer 0 and shows it; held back while UpdateLevel is above 0.
  void PutChart();
  int32_t RedrawCount() const { return m_redrawCount; }
  int32_t PutChartCount() const { return m_putChartCount; }

  int32_t HDCPlot() const;
  void Refresh();
  // Primitives on a layer's surface, or on DrawSurface while set; a layer outside 0 ... MaxLayer
  // raises Subscript out of range (9) and draws nothing.
  void PutText(int16_t layer, float x, float y, const std::string& s, int32_t color = IPlotSurface::DefaultTextColor,
               bool bold = false, float size = 0);
  void PutLine(int16_t layer, float x1, float y1, float x2, float y2, int32_t color);
  void PutLine2(int16_t layer, float x1, float y1, float x2, float y2, int32_t color);
  void PutCircle(int16_t layer, float x, float y, float radius, int32_t color);
  void PutArc(int16_t layer, float x, float y, float radius, int32_t color, float a, float b);
  void PutBox(int16_t layer, float x1, float y1, float x2, float y2, int32_t color);
  void PutBoxFill(int16_t layer, float x1, float y1, float x2, float y2, int32_t color, uint8_t opacity = 255);
  void PutPicturePlg(int16_t layer, float ulx, float uly, float urx, float ury, float llx, float lly, int32_t hBitmap);

  // Layer 0 cleared, or a fresh recording for a higher layer; no-op with DrawSurface or above MaxLayer.
  void BeginLayer(int16_t layer);
  // Pending lines drawn, the layers composed (unless nothing changed since the last compose)
  // and the drawing box refreshed.
  void FinishLayer(int16_t layer);
  // Bitmap, then the higher layers' finished recordings in order; nothing with DrawSurface.
  void ComposeLayers();
  // CurrentPenWidth rounded to a whole number (halves to even); the surfaces get width as it is.
  void SetPenWidth(float width);
  int32_t CurrentPenWidth() const { return m_currentPenWidth; }
  // Drawing devices made anew for MaxLayer and ChartRect; the layers are empty afterwards.
  void InitLayers();
  size_t LayerCount() const { return m_layerSurfaces.size(); }
  // Pixel size of the chart area of the latest InitLayers.
  int32_t LayerPixelWidth() const { return m_pw; }
  int32_t LayerPixelHeight() const { return m_ph; }

  // ---- layout (set by LayoutChart; twips) ----
  // The screen's logical resolution, from which one pixel in twips follows.
  double DpiX = 96;
  double DpiY = 96;
  double PixelWidth = 15;
  double PixelHeight = 15;
  // One digit's width and one text line's height in the control's font.
  double CharWidth = 0;
  double CharHeight = 0;
  double AngleSign = 1;
  double HBarHeight = 0;
  double VBarWidth = 0;
  // Centre and radius of circular charts: the middle of GraphRect and half its shorter side.
  double CenterX = 0;
  double CenterY = 0;
  double Radius = 0;
  double ControlWidth() const { return m_controlWidth; }
  double ControlHeight() const { return m_controlHeight; }
  // The control's inner size; the host calls Resize afterwards.
  void SetControlSize(double width, double height);
  // The boxes of the latest layout (the drawing reads them; a test may place one).
  clsRectangle& TitleRect() { return m_titleRect; }
  clsRectangle& ToolbarRect() { return m_toolbarRect; }
  clsRectangle& LegendRect() { return m_legendRect; }
  clsRectangle& AxesRect() { return m_axesRect; }
  clsRectangle& GraphRect() { return m_graphRect; }
  // Alignment codes: bits 0-1 1 left, 2 centre, 3 right; bits 2-3 4 top, 8 middle, 12 bottom; 0 hidden.
  int32_t TitleAlign() const { return m_titleAlign; }
  int32_t ToolbarAlign() const { return m_toolbarAlign; }
  int32_t LegendAlign() const { return m_legendAlign; }
  // Divides the control: bars, corner button, ChartRect, the title, toolbar and legend boxes,
  // axis label areas, GraphRect, centre and radius, axis scales; then ScalePlots and InitLayers.
  // Never fails: a step that cannot be done keeps what it would have set.
  void LayoutChart();
  void LayoutTitle();
  void LayoutToolbar();
  void LayoutLegend();
  // The largest whole multiple of unit not above val.
  static double SnapDown(double val, double unit);

  // ---- title, toolbar and legend ----
  int16_t NrToolbarButtons() const { return m_nrButtons; }
  // A button above the drawing box with the chart's background; returns its index (1 ...).
  // Overflow beyond the Integer range.
  int16_t AddButton(std::string_view text, std::string_view key, int32_t buttonType,
                    std::shared_ptr<StdPicture> pic = nullptr);
  // Removes the buttons, last added first.
  void ClearButtons();
  // By index, nullptr when none has it.
  ButtonCore* Button(int32_t index) const;
  // Text that reads as a whole number is an index; else the first button with that Key.
  ButtonCore* Button(std::string_view indexKey) const;
  // LayoutLegend, then the legend on layer 0 (not shown).
  void UpdateLegend();
  // Event 10: the button's index, Key and Value.
  Event<int16_t&, std::string&, bool&> ButtonClick;

  // ---- layer 0: axes, ticks, borders, grids; the 3-D background and axes ----
  // Rectangular charts: every visible axis's line, labels, title, unit and ticks, and the
  // centre/span read-out; stops at the first visible axis with an empty range or scale.
  void PutAxes();
  void PutTicks(const clsAxis& axis, double grid, int32_t color);
  void PutGraphBorder();
  void PutChartBorder();
  // The grid of the chart type, then the background plot when it is on layer 0.
  void PutGrid();
  // The background plot as a box of its face pictures, or its records as 3-D segments, on its layer.
  // A scale of 0 raises Division by zero, a face picture without Transform Object not set (91).
  void DrawBackgroundPlot(const clsPlot::Ptr& plot);
  // The scheme's colour of a plot-element identifier, any other value unchanged; 0 on failure.
  int32_t SchemeColor(int32_t colorId) const;
  // A plot's vertical axis of the 3-D chart through the centre, on a layer.
  void PutAxis3D(const clsAxis& axis, int16_t layer);
  // Reflection coefficient of a normalised impedance, the imaginary part negated for the screen.
  static void ImpedanceToGamma(double r, double x, double& gx, double& gy);
  // Text extents in the control's font (0 without a measurer).
  double TextWidth(const std::string& s) const;
  double TextHeight(const std::string& s) const;

  // Appends the segment to the plot in its colour and draws it at once on the plot's layer.
  void DrawLine(float x1, float y1, float x2, float y2, const clsPlot::Ptr& plot);

  // ---- plot layers: traces, level symbols, markers and read-outs ----
  // Read-out layout, then every plot layer 1 ... MaxLayer begun, drawn and shown. Always draws,
  // whatever UpdateLevel. A rectangular plot without a vertical axis raises Object variable not
  // set (91) and the redraw ends there.
  virtual void PlotAll();
  // The same for the plots of one layer; the other layers' recordings stay as they are.
  void PlotLayer(int16_t layer);
  // One symbol centred on (x, y), control units: style 1 and 3 a circle, 2 an open square, 4 a
  // filled square, others nothing; drawn with PenWidthGrid, the pen set back afterwards.
  void DrawPointSymbol(double x, double y, int32_t color, int16_t layer, int32_t style);
  // Every marker's read-out texts and box; the boxes of visible plots stacked in one column at the
  // top right of the data area (rectangular) or of the inner chart area (other types).
  void LayoutReadouts();
  void DrawMarkerSymbol(const clsPlot& plot, const clsPlotMarker& marker);
  void DrawReadout(const clsPlot& plot, const clsPlotMarker& marker);
  // The area the chart's data lie in (the graph area) and the chart less its margins.
  clsRectangle& PlotArea() { return m_graphRect; }
  clsRectangle& InnerRect() { return m_axesRect; }
  // The 3-D view rotation.
  const clsTransform3D& ViewTransform() const { return m_chartTransform; }

  // ---- hit tests and coordinate conversion (control units) ----
  // Values to control coordinates; False (x, y untouched) for an unknown chart type. A scale or
  // Zo of 0 and the Smith pole raise Division by zero (11).
  bool GetPlotPosition(const clsPlot& plot, double xVal, double yVal, double& x, double& y) const;
  // Control coordinates to values; False for no plot or a point outside the data area (edges
  // in). A zero scale raises Division by zero, except on Smith charts, which answer False.
  bool GetPlotValues(const clsPlot* plot, double x, double y, double& hVal, double& vVal) const;
  // The record end nearest (x, y) within 4 pixels over the visible plots (strictly nearer wins,
  // so ties keep the first); False with plot and line untouched when none.
  bool GetPlotFromPoint(double x, double y, clsPlot::Ptr& plot, clsLine::Ptr& line, double& pVal, double& hVal,
                        double& vVal) const;
  // What lies under (x, y): 6 a read-out, 5 a marker, 1 the data area, 2 an axis's label box, 3 a
  // legend entry, 0 anything else. Out parameters may be null; line is never set.
  int32_t GetChartItem(double x, double y, clsAxis::Ptr* axis = nullptr, clsPlot::Ptr* plot = nullptr,
                       clsLine* line = nullptr, clsPlotMarker::Ptr* marker = nullptr);

  // ---- lifecycle and stored properties ----
  // A control newly placed on a host; userMode False (a design preview) adds the sample axes.
  void InitProperties(bool userMode);
  // The stored keys in order; a wrong type raises Type mismatch (13) with the earlier keys kept.
  void ReadProperties(const PropertyBag& bag, bool userMode);
  void WriteProperties(PropertyBag& bag) const;
  // Layout, cleared layers, chart and plots; errors go to the error report. Not while a redraw runs.
  void Resize();
  // Releases the layers and forgets the toolbar buttons.
  void Terminate();
  // Sample axes of an empty chart in the designer, then ReDraw.
  void SetDesignAxes();
  int32_t GetColorSchemeNumber() const;
  static double MaxOf(double a, double b) { return a >= b ? a : b; }
  static double MinOf(double a, double b) { return a <= b ? a : b; }
  int32_t ResizeErrorCount() const { return m_resizeErrors; }

  // Passes each axis window to the plots that use it.
  void ScalePlots();

  // Events 1 to 4, arguments by reference.
  Event<double&> HZoomValueChanged;
  Event<double&> HScrollValueChanged;
  Event<double&> VZoomValueChanged;
  Event<double&> VScrollValueChanged;

 protected:
  // The drawing steps of layer 0 before it is shown (axes, grid, borders, title, toolbar, legend).
  virtual void DrawChart();
  // The segment routines of the chart types: the record mapped, clipped or limited, drawn with
  // its point symbol, tick and label on the plot's layer.
  virtual void DrawRectLine(const clsPlot& plot, const clsLine& line);
  virtual void DrawPolarLine(const clsPlot& plot, const clsLine& line);
  virtual void DrawSmithLine(const clsPlot& plot, const clsLine& line);
  // The control's and the drawing box's background take ColorBackground.
  virtual void ApplyBackColor() {}
  // Reports an error of the resize handler (the program's error report).
  virtual void ReportError(const Error& e);
  // Layer 0 steps of the chart.
  void PutTitle();
  void PlaceToolbar();
  void PutLegend();
  void UpdateTitle();
  // True when a primitive has somewhere to go.
  bool CanDraw() const { return m_drawSurface || !m_layerSurfaces.empty(); }
  void ApplyColorScheme();
  void SetColorSchemeNumber(int32_t scheme);

 private:
  void ApplyHScroll(double& val);
  void ApplyVScroll(double& val);
  void RescaleAxes(bool horizontal, double scroll, double zoom);
  void UpdateRotation();
  void OnZoomBarClick(bool horizontal, int32_t part);
  IPlotSurface& Surface(int16_t layer);
  void LayerSize(int32_t& pw, int32_t& ph, float& uw, float& uh);

  struct SmithFrame {
    double xc = 0, yc = 0, rz = 0;
  };
  // The screen place of reflection 0 and the zoomed unit radius.
  SmithFrame Smith() const;
  clsAxis* GridAxis(bool vertical) const;
  void PutRectGrid();
  void PutPolarGrid();
  void PutSmithGrid();
  void PutImpedanceGrid(int32_t color);
  void PutAdmittanceGrid(int32_t color);
  void PutSmithBorder(int32_t color);
  void PutResistanceCircle(double r, int32_t color);
  void PutConductanceCircle(double g, int32_t color);
  void PutReactanceArc(double x, int32_t color);
  void PutSusceptanceArc(double b, int32_t color);
  void PutSWRCircle(double s, int32_t color);
  void PutReturnLossCircle(double db, int32_t color);
  void PutRhoCircle(double s, const std::string& label, int32_t color);
  void MeasureText();
  void LayoutBars();
  void LayoutRoom();

  // One record as the segment routines read it.
  struct Segment {
    double x1, y1, x2, y2;
    int32_t color, index, width;
    const std::string* label;
  };
  static Segment SegmentOf(const clsPlot& plot, const LineRecord& r);
  static Segment SegmentOf(const clsLine& l);
  void RectSegment(const clsPlot& plot, const Segment& s);
  void PolarSegment(const clsPlot& plot, const Segment& s);
  void SmithSegment(const clsPlot& plot, const Segment& s);
  // The segment with the record's pen; within a trace run, a continuing segment (quiet: nothing
  // else is drawn for it) whose end lies near the line from the last point sent is held back.
  void SendSegment(int16_t layer, float x1, float y1, float x2, float y2, int32_t color, int32_t width, bool quiet);
  // Holds (x, y) back when one segment from the last point sent still passes within the
  // tolerance of it and of every end held back before; False when it cannot.
  bool HoldBack(float x, float y);
  void FlushRun();
  void BeginRun();
  void EndRun();
  void TickAndLabel(const clsPlot& plot, const Segment& s, double x1, double y1, double x2, double y2);
  // The plot layers' drawing for every layer (layer -1) or one.
  void DrawPlots(int16_t layer);
  void DrawTraces(const clsPlot& plot);

  // A trace being drawn as one run of joined segments.
  struct TraceRun {
    bool active = false, havePrev = false, pending = false;
    int16_t layer = 0;
    int32_t color = 0;
    float prevX = 0, prevY = 0;   // end of the last record as mapped
    float lastX = 0, lastY = 0;   // last point sent to the surface
    float pendX = 0, pendY = 0;   // last end held back
    double tolerance = 0;          // control units
    double reach = 0;              // farthest end held back from the last point sent
    double longest = 0;            // longest segment that holds ends back
    // The sleeve: directions from the last point sent between l (clockwise edge) and h.
    bool bounded = false;
    double lx = 0, ly = 0, hx = 0, hy = 0;
  };
  TraceRun m_run;

  const ITextMeasure* m_measure;
  double m_controlWidth = 1, m_controlHeight = 1;
  clsRectangle m_titleRect, m_toolbarRect, m_legendRect, m_axesRect, m_graphRect;
  int32_t m_titleAlign = 0, m_toolbarAlign = 0, m_legendAlign = 0;
  double m_sl = 0, m_sr = 0, m_st = 0, m_sb = 0;
  int16_t m_nrButtons = 0;
  std::vector<ButtonCore*> m_buttons;
  std::vector<Event<>::Subscription> m_buttonClicks;
  int32_t m_resizeErrors = 0;

  std::vector<std::shared_ptr<IPlotSurface>> m_layerSurfaces;
  std::shared_ptr<IPlotSurface> m_drawSurface;
  StdFont m_font;
  int32_t m_currentPenWidth = 0;
  int32_t m_pw = 0, m_ph = 0;
  // The drawing box shows what the layers hold: nothing drawn or begun since the last compose.
  bool m_screenCurrent = false;

  IPlotChildren& m_children;
  IPlotDevices* m_devices;
  int32_t m_updateLevel = 0;
  bool m_redrawBusy = false;
  int32_t m_redrawCount = 0;
  int32_t m_putChartCount = 0;
  std::shared_ptr<clsVNAColorScheme> m_colorClass;
  std::array<int32_t, 11> m_colors{};
  std::string m_title;
  double m_markerFontSize = 0;
  double m_markerTransparency = 0;
  int16_t m_maxLayer = 0;
  Collection<clsAxis::Ptr> m_axis;
  Collection<clsPlot::Ptr> m_plots;
  int32_t m_plotType = 0;
  bool m_showPoints = false;
  bool m_showTicks = true;
  bool m_showLabels = true;
  double m_angleOffset = 0;
  double m_phi = 0, m_theta = 0, m_psi = 0;
  double m_nullPhi = 0, m_nullTheta = 0, m_nullPsi = 0;
  clsTransform3D m_chartTransform;
  clsPlot::Ptr m_backgroundPlot;
  std::unique_ptr<clsRectangle> m_chartRect;
  double m_hZoom = 0;
  double m_vZoom = 0;
  std::array<double, 4> m_savedZoom{};
  bool m_zoomPushed = false;
  Event<int32_t&>::Subscription m_hZoomClick, m_vZoomClick;
  Event<>::Subscription m_hChange, m_hScroll, m_vChange, m_vScroll;
};
