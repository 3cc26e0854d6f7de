// The chart's layout and the boxes around its graph: bars, corner button, chart area, title,
// toolbar and legend, axis label areas, graph area and scales.
#include <cmath>

#include "foundation/Twips.h"
#include "platform/Numeric.h"
#include "plot/ui/PlotChart.h"
#include "widgets/ButtonCore.h"

namespace {

constexpr double kPi = 3.14159265358979;

// Characters of a UTF-8 text (a title's length counts characters, not bytes).
double Chars(const std::string& s) {
  // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so each character counts
  // once whatever its encoded length; "é" is two bytes but counts 1, and an empty string gives 0.
  double n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

}  // namespace

// Rounds toward minus infinity onto a multiple of unit, which lands positions on whole pixels: val
// 1000 with unit 15 gives 990, and -7 gives -15.
double PlotChart::SnapDown(double val, double unit) { return std::floor(val / unit) * unit; }

void PlotChart::SetControlSize(double width, double height) {
  m_controlWidth = width;
  m_controlHeight = height;
}

void PlotChart::MeasureText() {
  // Pixel sizes are refreshed even without a measurer; CharWidth and CharHeight then keep their
  // previous values.
  PixelWidth = PixelsToTwips(1, DpiX);
  PixelHeight = PixelsToTwips(1, DpiY);
  if (!m_measure) return;
  // Averaging ten digits and three lines gives a per-character width and a per-line height that
  // includes line spacing.
  CharWidth = m_measure->TextWidth("0000000000") / 10;
  CharHeight = m_measure->TextHeight("0\r\n0\r\n0") / 3;
}

void PlotChart::LayoutBars() {
  IPlotChildren& c = m_children;
  // A hidden bar counts as 0 thick, so the chart rectangle later takes the full control size on
  // that side.
  HBarHeight = ShowHScrollbar ? c.Place(PlotPart::HScroll).Height : 0;
  VBarWidth = ShowVScrollbar ? c.Place(PlotPart::VScroll).Width : 0;
  // A bar whose length would be negative keeps its place; its visibility is still set.
  auto move = [&c](PlotPart part, double left, double top, double width, double height) {
    if (width < 0 || height < 0) return;
    c.Move(part, {left, top, width, height});
  };

  // Horizontal row: the scroll bar starts at the left edge, the label follows it and the zoom part
  // follows the label, all ending before the vertical bar column.
  const double y = m_controlHeight - HBarHeight;
  if (!ShowHScrollbar) {
    c.Show(PlotPart::HZoom, false);
    c.Show(PlotPart::HLabel, false);
    c.Show(PlotPart::HScroll, false);
  } else if (!ShowHZoombar) {
    c.Show(PlotPart::HZoom, false);
    c.Show(PlotPart::HLabel, false);
    move(PlotPart::HScroll, 0, y, m_controlWidth - VBarWidth, c.Place(PlotPart::HScroll).Height);
    c.Show(PlotPart::HScroll, true);
  } else {
    const PartPlace zoom = c.Place(PlotPart::HZoom), label = c.Place(PlotPart::HLabel);
    // The scroll bar gets what is left: a control 6000 wide with a 255 vertical bar, a 900 zoom
    // part and a 600 label leaves 4245.
    move(PlotPart::HScroll, 0, y, m_controlWidth - VBarWidth - zoom.Width - label.Width,
         c.Place(PlotPart::HScroll).Height);
    // Each neighbour is placed from the part's place read back after the move, so a skipped move
    // still leaves the chain following where the part actually is.
    const PartPlace scroll = c.Place(PlotPart::HScroll);
    move(PlotPart::HLabel, scroll.Left + scroll.Width, scroll.Top, label.Width, label.Height);
    const PartPlace l = c.Place(PlotPart::HLabel);
    move(PlotPart::HZoom, l.Left + l.Width, y, zoom.Width, zoom.Height);
    c.Show(PlotPart::HZoom, true);
    c.Show(PlotPart::HLabel, true);
    c.Show(PlotPart::HScroll, true);
  }

  // The vertical column is built bottom up: zoom just above the horizontal bar, label above the
  // zoom, and the scroll bar from the top down to the label's top.
  const double x = m_controlWidth - VBarWidth;
  if (!ShowVScrollbar) {
    c.Show(PlotPart::VZoom, false);
    c.Show(PlotPart::VLabel, false);
    c.Show(PlotPart::VScroll, false);
  } else if (!ShowVZoombar) {
    c.Show(PlotPart::VZoom, false);
    c.Show(PlotPart::VLabel, false);
    move(PlotPart::VScroll, x, 0, c.Place(PlotPart::VScroll).Width, m_controlHeight - HBarHeight);
    c.Show(PlotPart::VScroll, true);
  } else {
    const PartPlace zoom = c.Place(PlotPart::VZoom), label = c.Place(PlotPart::VLabel);
    move(PlotPart::VZoom, x, m_controlHeight - HBarHeight - zoom.Height, zoom.Width, zoom.Height);
    const PartPlace z = c.Place(PlotPart::VZoom);
    move(PlotPart::VLabel, z.Left, z.Top - label.Height, label.Width, label.Height);
    const PartPlace l = c.Place(PlotPart::VLabel);
    move(PlotPart::VScroll, x, 0, c.Place(PlotPart::VScroll).Width, l.Top);
    c.Show(PlotPart::VZoom, true);
    c.Show(PlotPart::VLabel, true);
    c.Show(PlotPart::VScroll, true);
  }

  // The corner button fills the square where both bars meet, so it is shown only when both are.
  if (!ShowHScrollbar || !ShowVScrollbar) {
    c.Show(PlotPart::ClearScrolling, false);
  } else {
    const PartPlace v = c.Place(PlotPart::VScroll), h = c.Place(PlotPart::HScroll);
    move(PlotPart::ClearScrolling, v.Left, h.Top, v.Width, h.Height);
    c.Show(PlotPart::ClearScrolling, true);
  }
}

void PlotChart::LayoutTitle() {
  // A cleared align code makes LayoutRoom reserve no room for the title; the rectangle keeps its
  // old values.
  if (!ShowTitle) {
    m_titleAlign = 0;
    return;
  }
  clsRectangle& r = m_titleRect;
  const clsRectangle& c = ChartRect();
  // 1.5 character widths per character plus two: a 10-character title is 17 CharWidth wide.
  r.Width = static_cast<float>((Chars(m_title) * 1.5 + 2) * CharWidth);
  r.Height = static_cast<float>(1.5 * CharHeight);
  switch (TitlePosition) {
    case 0:
    case 2:
      m_titleAlign = 5;
      r.Left = c.Left;
      r.Top = c.Top;
      break;
    case 1:
      m_titleAlign = 7;
      r.Left = c.Right() - r.Width;
      r.Top = c.Top;
      break;
    case 3:
      m_titleAlign = 13;
      r.Left = c.Left;
      r.Top = c.Bottom() - r.Height;
      break;
    // Any other position updates the size only; place and align code keep their last values.
    default:
      break;
  }
}

void PlotChart::LayoutToolbar() {
  if (!ShowToolbar) {
    m_toolbarAlign = 0;
    return;
  }
  clsRectangle& r = m_toolbarRect;
  const clsRectangle& c = ChartRect();
  const double n = m_nrButtons;
  switch (ToolbarPosition) {
    case 0:
    case 1: {
      // Three buttons give a column 3*240+60 = 780 high; position 0 centres it on the left, so
      // chart height 5000 and pixel height 15 give a top of 2110 snapped down to 2100.
      const double h = n * 240 + 60;
      m_toolbarAlign = ToolbarPosition == 0 ? 9 : 11;
      r.Width = 540;
      r.Height = static_cast<float>(h);
      r.Left = ToolbarPosition == 0 ? c.Left : c.Right() - 540;
      r.Top = static_cast<float>(
          c.Top + SnapDown(ToolbarPosition == 0 ? (c.Height - h) / 2 : c.Height - h, PixelHeight));
      break;
    }
    case 2:
    case 3:
      // A row 300 high at the right edge, n*480+60 wide, at the top for position 2 or the bottom
      // for 3.
      m_toolbarAlign = ToolbarPosition == 2 ? 7 : 15;
      r.Width = static_cast<float>(n * 480 + 60);
      r.Height = 300;
      r.Left = c.Right() - r.Width;
      r.Top = ToolbarPosition == 2 ? c.Top : c.Bottom() - 300;
      break;
    default:
      break;
  }
}

void PlotChart::LayoutLegend() {
  if (!ShowLegend) {
    m_legendAlign = 0;
    return;
  }
  clsRectangle& r = m_legendRect;
  const clsRectangle& c = ChartRect();
  switch (LegendOrientation) {
    case 0:
    case 1: {
      double longest = 0;
      for (const auto& p : m_plots) longest = std::max(longest, Chars(p->Title));
      m_legendAlign = LegendOrientation == 0 ? 13 : 15;
      // Six extra characters hold the swatch and padding, and the extra line gives half a line
      // above and below; titles "Gain" and "Phase" give 11 CharWidth by 3 CharHeight.
      r.Width = static_cast<float>((longest + 2 + 4) * CharWidth);
      r.Height = static_cast<float>((m_plots.Count() + 1) * CharHeight);
      r.Left = LegendOrientation == 0 ? c.Left : c.Right() - r.Width;
      r.Top = c.Bottom() - r.Height;
      break;
    }
    case 2:
    case 3: {
      double sum = 0;
      // Each entry takes its title plus four characters, the widths PutLegend uses; "Gain" and
      // "Phase" give 8 + 9 + 2 = 19 CharWidth, centred horizontally.
      for (const auto& p : m_plots) sum += Chars(p->Title) + 4;
      m_legendAlign = LegendOrientation == 2 ? 6 : 14;
      r.Width = static_cast<float>((sum + 2) * CharWidth);
      r.Height = static_cast<float>(CharHeight);
      r.Left = static_cast<float>(c.Left + (c.Width - r.Width) / 2.0);
      r.Top = LegendOrientation == 2 ? c.Top : c.Bottom() - r.Height;
      break;
    }
    default:
      break;
  }
}

void PlotChart::LayoutRoom() {
  struct Box {
    int32_t position, code;
    const clsRectangle* rect;
  };
  const Box boxes[] = {{TitlePosition, m_titleAlign, &m_titleRect},
                       {ToolbarPosition, m_toolbarAlign, &m_toolbarRect},
                       {LegendOrientation, m_legendAlign, &m_legendRect}};
  double l = 0, r = 0, t = 0, b = 0;
  // Each side takes the largest box there, not the sum, so two boxes on one side share one strip;
  // a code of 0 means the box is hidden.
  for (const Box& x : boxes) {
    if (x.code == 0) continue;
    const double w = x.rect->Width, h = x.rect->Height;
    if (m_plotType == 0) {
      // Room is reserved only where the position and the low bits of the code agree: a title at
      // position 0 has code 5, whose low bits 1 reserve its width on the left.
      if (x.position == 0 && (x.code & 3) == 1) l = std::max(l, w);
      if (x.position == 1 && (x.code & 3) == 3) r = std::max(r, w);
      if (x.position == 2 && (x.code & 12) == 4) t = std::max(t, h);
      if (x.position == 3 && (x.code & 12) == 12) b = std::max(b, h);
    } else if (m_plotType >= 1 && m_plotType <= 3) {
      // Types 1 to 3 go by exact code only, which only the column toolbar (9, 11) and the row
      // legend (6, 14) produce.
      if (x.code == 9) l = std::max(l, w);
      if (x.code == 11) r = std::max(r, w);
      if (x.code == 6) t = std::max(t, h);
      if (x.code == 14) b = std::max(b, h);
    }
  }
  const clsRectangle& c = ChartRect();
  m_axesRect.Left = static_cast<float>(c.Left + l);
  m_axesRect.Top = static_cast<float>(c.Top + t);
  m_axesRect.Width = static_cast<float>(c.Width - l - r);
  m_axesRect.Height = static_cast<float>(c.Height - t - b);

  // Side room for axis text, in characters: s* sum the axes' space per side, m* take the largest
  // margin, and the larger of each pair wins.
  double sl = 1, sr = 1, st = 0.5, sb = 0.25;
  double ml = 1, mr = 1, mt = 0.5, mb = 0.25;
  if (m_plotType == 0) {
    for (const auto& a : m_axis) {
      sl += a->Space(0);
      sr += a->Space(1);
      st += a->Space(2);
      sb += a->Space(3);
      ml = MaxOf(ml, a->Margin(0));
      mr = MaxOf(mr, a->Margin(1));
      mt = MaxOf(mt, a->Margin(2));
      mb = MaxOf(mb, a->Margin(3));
    }
  } else if (m_plotType == 1 || m_plotType == 3) {
    // Left and right both take the larger sum of the axes' top and bottom space, so sl 3 and sr 1
    // both become 3; margins stay at their start values as a floor.
    st = sb = 1.2;
    for (const auto& a : m_axis) {
      sl += a->Space(2);
      sr += a->Space(3);
    }
    sl = sr = MaxOf(sl, sr);
  } else if (m_plotType == 2) {
    sl = sr = st = sb = 1;
  }
  m_sl = MaxOf(sl, ml) * CharWidth;
  m_sr = MaxOf(sr, mr) * CharWidth;
  m_st = MaxOf(st, mt) * CharHeight;
  m_sb = MaxOf(sb, mb) * CharHeight;
}

void PlotChart::LayoutChart() {
  // Order matters: text sizes feed the box sizes, the bars fix the chart rectangle, and LayoutRoom
  // reads the three boxes laid out before it.
  const bool circular = m_plotType == 1 || m_plotType == 3;
  MeasureText();
  AngleSign = AngleClockwise ? -1 : 1;
  LayoutBars();

  clsRectangle& c = ChartRect();
  c.Left = 0;
  c.Top = 0;
  c.Width = static_cast<float>(m_controlWidth - VBarWidth);
  c.Height = static_cast<float>(m_controlHeight - HBarHeight);
  // The negated test also catches NaN; any such size becomes 1.
  if (!(c.Width > 0)) c.Width = 1;
  if (!(c.Height > 0)) c.Height = 1;

  // An error inside one sub-layout ends that one only.
  for (void (PlotChart::*sub)() : {&PlotChart::LayoutTitle, &PlotChart::LayoutToolbar, &PlotChart::LayoutLegend}) {
    try {
      (this->*sub)();
    } catch (const std::exception&) {
    }
  }
  LayoutRoom();

  const clsRectangle& ar = m_axesRect;
  double rl = m_sl, rr = m_sr, rt = m_st, rb = m_sb;
  // Left and top axes are walked from the last 1-based item down, so the last axis sits against
  // the graph and earlier ones stack outward as rl and rt shrink.
  for (int32_t i = m_axis.Count(); i >= 1; --i) {
    clsAxis& a = *m_axis.Item(i);
    if (!a.Visible) continue;
    if (a.Orientation == 0) {
      a.Width = static_cast<float>(a.Space(0) * CharWidth);
      a.Left = static_cast<float>(ar.Left + rl - a.Width);
      rl -= a.Width;
      a.Top = static_cast<float>(ar.Top + m_st);
      a.Height = static_cast<float>(ar.Height - m_st - m_sb);
    } else if (a.Orientation == 2) {
      // In circular types a horizontal axis gets a fixed height of 1.1 instead of its text space.
      a.Height = static_cast<float>(circular ? 1.1 : a.Space(2) * CharHeight);
      a.Top = static_cast<float>(ar.Top + rt - a.Height);
      rt -= a.Height;
      a.Left = static_cast<float>(ar.Left + m_sl);
      a.Width = static_cast<float>(ar.Width - m_sl - m_sr);
    }
  }
  // Right and bottom axes are walked forward, so the first one sits against the graph.
  for (auto& ap : m_axis) {
    clsAxis& a = *ap;
    if (!a.Visible) continue;
    if (a.Orientation == 1) {
      a.Width = static_cast<float>(a.Space(1) * CharWidth);
      a.Left = static_cast<float>(ar.Left + ar.Width - rr);
      rr -= a.Width;
      a.Top = static_cast<float>(ar.Top + m_st);
      a.Height = static_cast<float>(ar.Height - m_st - m_sb);
    } else if (a.Orientation == 3) {
      a.Height = static_cast<float>(circular ? 1.1 : a.Space(3) * CharHeight);
      a.Top = static_cast<float>(ar.Top + ar.Height - rb);
      rb -= a.Height;
      a.Left = static_cast<float>(ar.Left + m_sl);
      a.Width = static_cast<float>(ar.Width - m_sl - m_sr);
    }
  }

  // The axes rectangle minus the side room, clamped to a non-negative origin and at least 1 in
  // each size.
  clsRectangle& g = m_graphRect;
  g.Left = static_cast<float>(ar.Left + m_sl);
  g.Top = static_cast<float>(ar.Top + m_st);
  g.Width = static_cast<float>(ar.Width - m_sl - m_sr);
  g.Height = static_cast<float>(ar.Height - m_st - m_sb);
  if (g.Left < 0) g.Left = 0;
  if (g.Top < 0) g.Top = 0;
  if (!(g.Width > 0)) g.Width = 1;
  if (!(g.Height > 0)) g.Height = 1;

  // Half the shorter graph side; the scale loop below uses it for types 1 to 3.
  Radius = g.Width > g.Height ? g.Height / 2.0 : g.Width / 2.0;
  CenterX = g.Left + g.Width / 2.0;
  CenterY = g.Top + g.Height / 2.0;

  // Floats do not trap: an empty range keeps the axis's previous scale.
  for (auto& ap : m_axis) {
    clsAxis& a = *ap;
    const bool vertical = a.Orientation == 0 || a.Orientation == 1;
    const bool horizontal = a.Orientation == 2 || a.Orientation == 3;
    if (!vertical && !horizontal) continue;
    // Scale is drawing units per axis unit: a graph 3000 high over -40..40 gives 37.5. Circular
    // horizontal axes divide a full turn by the whole Min..Max range, so 0..360 gives about
    // 0.01745 per degree.
    const double span = a.CurrentMax - a.CurrentMin;
    double num, den;
    if (m_plotType == 0) {
      num = vertical ? g.Height : g.Width;
      den = span;
    } else if (m_plotType == 1 || m_plotType == 3) {
      num = vertical ? Radius : 2 * kPi;
      den = vertical ? span : a.Max - a.Min;
    } else if (m_plotType == 2) {
      num = Radius;
      den = span;
    } else {
      continue;
    }
    if (den != 0 && std::isfinite(num / den)) a.CurrentScale = num / den;
  }

  // Plots are rescaled and layers rebuilt only once every axis has its new scale.
  ScalePlots();
  InitLayers();
}

// ---- title, toolbar and legend ----

void PlotChart::UpdateTitle() {
  // LayoutRoom is not rerun here, so the graph keeps its size.
  LayoutTitle();
  PutTitle();
}

void PlotChart::PutTitle() {
  if (!ShowTitle || !CanDraw()) return;
  // One character in, at 1.5 times the font size to match the 1.5-line box height.
  PutText(0, static_cast<float>(m_titleRect.Left + CharWidth), m_titleRect.Top, m_title, ColorLegend(), true,
          1.5f * m_font.Size);
}

int16_t PlotChart::AddButton(std::string_view text, std::string_view key, int32_t buttonType,
                             std::shared_ptr<StdPicture> pic) {
  // Buttons are numbered from 1; the count rises only after CreateButton returns.
  const int16_t index = AddI16(m_nrButtons, 1);
  ButtonCore& b = m_children.CreateButton(index);
  m_nrButtons = index;
  b.SetBackColor(ColorBackground());
  b.SetForeColor(0xFFFFFF);
  b.ButtonType = buttonType;
  b.Caption = text;
  b.Key = key;
  if (pic) b.SetPicture(std::move(pic));
  m_buttons.push_back(&b);
  // The handler holds the index and a reference to the button, reading Key and Value at click
  // time; its subscription sits at the same position in m_buttonClicks as the button in m_buttons.
  m_buttonClicks.push_back(b.Click.Subscribe([this, index, &b] {
    int16_t i = index;
    std::string k = b.Key;
    bool v = b.Value();
    ButtonClick(i, k, v);
  }));
  PlaceToolbar();
  return index;
}

void PlotChart::ClearButtons() {
  while (m_nrButtons > 0) {
    // From the last button down, each click subscription dropped before its button is removed.
    m_buttonClicks.pop_back();
    m_buttons.pop_back();
    m_children.RemoveButton(m_nrButtons);
    --m_nrButtons;
  }
}

ButtonCore* PlotChart::Button(int32_t index) const {
  if (index < 1 || index > m_nrButtons) return nullptr;
  return m_buttons[static_cast<size_t>(index - 1)];
}

ButtonCore* PlotChart::Button(std::string_view indexKey) const {
  // Text that converts to a number is taken as an index and that result returned, even nullptr;
  // only when CInt throws are keys compared, the first match winning.
  try {
    return Button(CInt(indexKey));
  } catch (const Error&) {
  }
  for (ButtonCore* b : m_buttons)
    if (b->Key == indexKey) return b;
  return nullptr;
}

void PlotChart::PlaceToolbar() {
  if (!ShowToolbar) return;
  // Buttons start 30 inside the box, snapped down to whole pixels, each advancing the next by its
  // height in a column or its width in a row; other positions leave them unmoved and hidden.
  double x = SnapDown(m_toolbarRect.Left + 30.0, PixelWidth);
  double y = SnapDown(m_toolbarRect.Top + 30.0, PixelHeight);
  const bool column = ToolbarPosition == 0 || ToolbarPosition == 1;
  const bool row = ToolbarPosition == 2 || ToolbarPosition == 3;
  if (!column && !row) return;
  for (int16_t i = 1; i <= m_nrButtons; ++i) {
    m_children.MoveButton(i, x, y);
    m_children.ShowButton(i);
    const PartPlace p = m_children.ButtonPlace(i);
    if (column) y += p.Height;
    else x += p.Width;
  }
}

void PlotChart::PutLegend() {
  if (!ShowLegend || LegendOrientation < 0 || LegendOrientation > 3) return;
  const bool column = LegendOrientation <= 1;
  double x = m_legendRect.Left + CharWidth;
  // The half-line start in a column matches the extra line LayoutLegend adds to its height.
  double y = column ? m_legendRect.Top + 0.5 * CharHeight : m_legendRect.Top;
  const bool draw = CanDraw();
  for (auto& p : m_plots) {
    // Each plot's legend box is stored whether or not drawing is possible.
    p->LegendLeft = static_cast<float>(x);
    p->LegendTop = static_cast<float>(y);
    if (column) {
      p->LegendHeight = static_cast<float>(CharHeight);
      p->LegendWidth = m_legendRect.Width;
    } else {
      p->LegendHeight = m_legendRect.Height;
      p->LegendWidth = static_cast<float>((Chars(p->Title) + 4) * CharWidth);
    }
    if (draw) {
      // The colour swatch is 1.5 characters wide, one pixel below the entry top and three short of
      // its bottom; the title starts two characters in.
      PutBoxFill(0, static_cast<float>(x), static_cast<float>(y + PixelHeight), static_cast<float>(x + 1.5 * CharWidth),
                 static_cast<float>(y + p->LegendHeight - 3 * PixelHeight), p->Color, 255);
      PutText(0, static_cast<float>(x + 2 * CharWidth), static_cast<float>(y), p->Title, ColorLegend(), false, 0);
    }
    if (column) y += p->LegendHeight;
    else x += p->LegendWidth;
  }
}

void PlotChart::UpdateLegend() {
  LayoutLegend();
  PutLegend();
}
