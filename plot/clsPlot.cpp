/*
 * One chart trace: its segment records, their labels and its markers, plus the "<Plot" block that
 * stores its settings and markers. m_lines grows in blocks while m_lineCount counts the records in
 * use, and each record names its label by a slot in m_labels. LastX, LastY and LastP keep the end
 * of the latest append so AddPoint and AddPPoint continue from it. Line hands records out as
 * copies, SetLineEntry writes them back, and FixupMarkers snaps markers to the current records.
 */
#include "plot/clsPlot.h"

#include <cmath>

#include "foundation/clsFile.h"
#include "foundation/modHelpers.h"
#include "foundation/modVNAFuncs.h"
#include "platform/Error.h"
#include "platform/Numeric.h"
#include "plot/PlotBlocks.h"
#include "plot/modPlotFormat.h"

namespace {
constexpr const char* kTag = "Plot";
constexpr const char* kSource = "clsPlot.ReadFromFile";
}  // namespace

// ClearAll gives a new trace one block of record room and its starting extremes, scales and last
// point.
clsPlot::clsPlot() { ClearAll(); }

// ---------------------------------------------------------------- the "<Plot" block

void clsPlot::SaveToFile(clsFile& file, std::string_view name, int32_t saveOptions) const {
  using namespace modVNAFuncs;
  WriteBlockStart(file, kTag, name);
  WriteInt(file, "Index", Index);
  WriteText(file, "Key", Key);
  WriteBool(file, "Visible", Visible);
  WriteBool(file, "ShowPoints", ShowPoints);
  WriteBool(file, "Parametric", Parametric);
  // Markers are written inside the plot block, each under the plot's name; null entries are
  // skipped.
  for (const clsPlotMarker::Ptr& m : m_markers)
    if (m) m->SaveToFile(file, name, saveOptions);
  WriteBlockEnd(file, kTag);
}

std::string clsPlot::ReadFromFile(clsFile& file) {
  using modPlotFormat::SecondItem;
  // Read into these; the trace takes them over only when the whole block has read.
  int16_t index = Index;
  std::string key = Key;
  // Parametric starts true rather than at the current value, so a block without a "Parametric"
  // line reads as parametric.
  bool visible = Visible, showPoints = ShowPoints, parametric = true;
  std::vector<clsPlotMarker> markers;
  std::string name;
  for (;;) {
    if (file.EndOfFile()) throw modVNAFuncs::UnexpectedEndOfFile(kSource);
    const std::string line = file.ReadLine();
    const std::string_view word = PlotBlocks::KeyWord(line);
    auto flag = [&] { return PlotBlocks::Convert(kSource, line, [&] { return CBool(SecondItem(line)); }); };
    if (word == "<Plot") {
      name = SecondItem(line);
    } else if (word == "Index") {
      index = PlotBlocks::Convert(kSource, line, [&] { return CInt(SecondItem(line)); });
    } else if (word == "Key") {
      // Key is read with RestOfLine rather than SecondItem, unlike every other value here.
      key = modVNAFuncs::RestOfLine(line);
    } else if (word == "Visible") {
      visible = flag();
    } else if (word == "Parametric") {
      parametric = flag();
    } else if (word == "ShowPoints") {
      showPoints = flag();
    } else if (word == "<Marker") {
      clsPlotMarker m;
      m.ReadFromFile(file);
      markers.push_back(std::move(m));
    } else if (word == "!Plot") {
      break;
    } else {
      modVNAFuncs::SkipFileBlock(file, line);
    }
  }
  // The markers as AddMarker makes them, before anything is taken over (a value beyond a float
  // raises here).
  MarkerList added;
  for (const clsPlotMarker& m : markers) {
    try {
      // Rebuilding through MakeMarker gives each marker its own segment copy, the trace's colour
      // for -1 and its style's size, as AddMarker does.
      AppendMarker(added, MakeMarker(m.PVal, m.XVal, m.YVal, m.Style, m.LineSeg.get(), m.Color, m.Transparant));
    } catch (const Error& e) {
      // The failing marker is named 1-based: a failure while adding the third gives "in marker 3".
      throw Error(e.Number, kSource, e.Description + " in marker " + std::to_string(added.Count() + 1));
    }
  }
  // Only now, after every marker is built, does the trace take over the values read.
  Index = index;
  Key = std::move(key);
  Visible = visible;
  ShowPoints = showPoints;
  Parametric = parametric;
  m_markers = std::move(added);
  return name;
}

void clsPlot::CopyFrom(const clsPlot& val) {
  // Built apart first: val may be this trace, and a marker that fails leaves everything as it was.
  MarkerList added;
  for (const clsPlotMarker::Ptr& m : val.m_markers)
    if (m) AppendMarker(added, MakeMarker(m->PVal, m->XVal, m->YVal, m->Style, m->LineSeg.get(), m->Color, m->Transparant));
  // An empty Key in val keeps this trace's own Key; Index, records and labels are not copied.
  if (!val.Key.empty()) Key = val.Key;
  Visible = val.Visible;
  ShowPoints = val.ShowPoints;
  Parametric = val.Parametric;
  m_markers = std::move(added);
}

// ---------------------------------------------------------------- Zo

double clsPlot::Zo() const {
  // Zo is the inverse of HReScale: HReScale 0.02 gives 50, and SetZo(50) stores 0.02.
  if (HReScale == 0) throw Error::Runtime(RtErr::DivisionByZero, "clsPlot.Zo");
  return 1 / HReScale;
}

void clsPlot::SetZo(double value) {
  if (value == 0) throw Error::Runtime(RtErr::DivisionByZero, "clsPlot.Zo");
  HReScale = 1 / value;
}

// ---------------------------------------------------------------- records

clsLine::Ptr clsPlot::Line(int32_t lineNr) const {
  // A negative number raises, while one at or past the count gives null.
  if (lineNr < 0) throw Error::Runtime(RtErr::SubscriptOutOfRange, "clsPlot.Line");
  if (lineNr >= m_lineCount) return nullptr;
  const LineRecord& r = m_lines[static_cast<size_t>(lineNr)];
  // A fresh copy is made on each call, so changes to it reach the record only through
  // SetLineEntry.
  auto l = std::make_shared<clsLine>();
  l->X1 = r.X1;
  l->X2 = r.X2;
  l->Y1 = r.Y1;
  l->Y2 = r.Y2;
  l->P1 = r.P1;
  l->P2 = r.P2;
  l->Color = r.Color;
  l->Index = r.Index;
  // The record keeps Width as a float; CLng brings it back to an integer.
  l->Width = CLng(r.Width);
  if (const std::string* label = RecordLabel(r)) l->Label = *label;
  return l;
}

void clsPlot::SetLineEntry(int32_t lineNr, const clsLine& line) {
  if (lineNr < 0) throw Error::Runtime(RtErr::SubscriptOutOfRange, "clsPlot.LineEntry");
  // A number past the last record is ignored without an error.
  if (lineNr >= m_lineCount) return;
  SetRecord(m_lines[static_cast<size_t>(lineNr)], line);
}

void clsPlot::SetRecord(LineRecord& r, const clsLine& line) {
  r.X1 = line.X1;
  r.X2 = line.X2;
  r.Y1 = line.Y1;
  r.Y2 = line.Y2;
  r.P1 = line.P1;
  r.P2 = line.P2;
  r.Color = line.Color;
  r.Index = line.Index;
  r.Width = static_cast<float>(line.Width);
  // No label detaches the record from its slot; a record that already has a slot gets its text
  // overwritten in place; otherwise a new slot is appended.
  if (!line.Label) {
    r.LabelIndex = -1;
  } else if (r.LabelIndex >= 0) {
    m_labels[static_cast<size_t>(r.LabelIndex)] = *line.Label;
  } else {
    r.LabelIndex = StoreLabel(line.Label);
  }
}

const std::string* clsPlot::RecordLabel(const LineRecord& record) const {
  if (record.LabelIndex < 0 || static_cast<size_t>(record.LabelIndex) >= m_labels.size()) return nullptr;
  return &m_labels[static_cast<size_t>(record.LabelIndex)];
}

int32_t clsPlot::StoreLabel(std::optional<std::string> label) {
  if (!label) return -1;
  // Each call appends a new slot and returns its index.
  m_labels.push_back(std::move(*label));
  return static_cast<int32_t>(m_labels.size()) - 1;
}

void clsPlot::Append(float x1, float y1, float x2, float y2, float p1, float p2, int32_t lineColor,
                     std::optional<std::string> label) {
  // m_lines.size() is the room and m_lineCount the records in use; when they meet, kLineBlock more
  // records are added.
  if (m_lineCount >= static_cast<int32_t>(m_lines.size())) m_lines.resize(m_lines.size() + kLineBlock);
  LineRecord& r = m_lines[static_cast<size_t>(m_lineCount)];
  r.X1 = x1;
  r.Y1 = y1;
  r.X2 = x2;
  r.Y2 = y2;
  r.P1 = p1;
  r.P2 = p2;
  r.Color = lineColor == -1 ? Color : lineColor;
  r.Width = 0;
  r.Index = m_lineCount;
  r.LabelIndex = StoreLabel(std::move(label));
  ++m_lineCount;
}

void clsPlot::AddLine(float x1, float y1, float x2, float y2, int32_t lineColor, std::optional<std::string> label) {
  Append(x1, y1, x2, y2, x1, x2, lineColor, std::move(label));
  LastX = x2;
  LastY = y2;
  LastP = x2;
}

void clsPlot::AddPLine(float x1, float y1, float x2, float y2, float p1, float p2, int32_t lineColor,
                       std::optional<std::string> label) {
  Append(x1, y1, x2, y2, p1, p2, lineColor, std::move(label));
  LastX = x2;
  LastY = y2;
  LastP = p2;
}

void clsPlot::AddPoint(float x2, float y2, int32_t lineColor, std::optional<std::string> label) {
  // The start parameter is LastX even after a parametric append.
  Append(modPlotFormat::CSng(LastX), modPlotFormat::CSng(LastY), x2, y2, modPlotFormat::CSng(LastX), x2, lineColor,
         std::move(label));
  LastX = x2;
  LastY = y2;
  LastP = x2;
}

void clsPlot::AddPPoint(float x2, float y2, float p2, int32_t lineColor, std::optional<std::string> label) {
  Append(modPlotFormat::CSng(LastX), modPlotFormat::CSng(LastY), x2, y2, modPlotFormat::CSng(LastP), p2, lineColor,
         std::move(label));
  LastX = x2;
  LastY = y2;
  LastP = p2;
}

clsLine::Ptr clsPlot::GetLineFromPVal(float pVal) const {
  // Finds the nearest record by start parameter; the strict < keeps the first of equal distances,
  // and an empty trace gives null.
  double best = 1e20;
  int32_t bestNr = -1;
  const double p = pVal;
  for (int32_t i = 0; i < m_lineCount; ++i) {
    const double d = std::fabs(p - static_cast<double>(m_lines[static_cast<size_t>(i)].P1));
    if (d < best) {
      best = d;
      bestNr = i;
    }
  }
  // The end parameter of the last record also counts, since no later record has it as a start.
  if (m_lineCount > 0) {
    const LineRecord& last = m_lines[static_cast<size_t>(m_lineCount - 1)];
    if (std::fabs(p - static_cast<double>(last.P2)) < best) bestNr = m_lineCount - 1;
  }
  return bestNr < 0 ? nullptr : Line(bestNr);
}

// ---------------------------------------------------------------- markers

clsPlotMarker::Ptr clsPlot::MakeMarker(double pVal, double xVal, double yVal, int32_t style, const clsLine* line,
                                       int32_t color, bool transparant) const {
  auto seg = std::make_shared<clsLine>();
  // A given line is copied, so the marker never shares the caller's segment; without one, the
  // segment is a single point at the marker's values.
  if (line) {
    seg->CopyFrom(*line);
  } else {
    seg->P1 = seg->P2 = modPlotFormat::CSng(pVal);
    seg->X1 = seg->X2 = modPlotFormat::CSng(xVal);
    seg->Y1 = seg->Y2 = modPlotFormat::CSng(yVal);
  }
  auto m = std::make_shared<clsPlotMarker>();
  m->PVal = pVal;
  m->XVal = xVal;
  m->YVal = yVal;
  m->Style = style;
  m->Color = color == -1 ? Color : color;
  m->Transparant = transparant;
  m->LineSeg = seg;
  // Styles 1 to 4 get a 4 by 4 size with both spots at 2; styles 5 and 6 are TextHeight taller,
  // with the y spot at Height; other styles keep the marker's defaults.
  if (style >= 1 && style <= 4) {
    m->Width = m->Height = 4;
    m->XValueSpot = m->YValueSpot = 2;
  } else if (style == 5 || style == 6) {
    m->Width = 6;
    m->Height = TextHeight + 6;
    m->XValueSpot = 3;
    m->YValueSpot = m->Height;
  }
  return m;
}

void clsPlot::AppendMarker(MarkerList& list, clsPlotMarker::Ptr m) {
  // Index is int16_t, so a list stops at INT16_MAX markers with Overflow; the new marker's 1-based
  // Index is the count after adding.
  if (list.Count() >= INT16_MAX) throw Error::Runtime(RtErr::Overflow, "clsPlot.AddMarker");
  list.Add(m);
  m->Index = static_cast<int16_t>(list.Count());
}

clsPlotMarker::Ptr clsPlot::AddMarker(double pVal, double xVal, double yVal, int32_t style, const clsLine* line,
                                      int32_t color, bool transparant) {
  try {
    clsPlotMarker::Ptr m = MakeMarker(pVal, xVal, yVal, style, line, color, transparant);
    AppendMarker(m_markers, m);
    return m;
  } catch (const Error& e) {
    // Errors from making or adding the marker come back under clsPlot.AddMarker.
    throw Error(e.Number, "clsPlot.AddMarker", e.Description);
  }
}

void clsPlot::RemoveMarker(int16_t index) {
  // Indexes are 1-based; after a removal every marker is renumbered so Index stays its position.
  if (index < 1 || index > m_markers.Count()) throw Error::Runtime(RtErr::InvalidCall, "clsPlot.RemoveMarker");
  m_markers.Remove(index);
  int16_t n = 0;
  for (const clsPlotMarker::Ptr& m : m_markers) {
    ++n;
    if (m) m->Index = n;
  }
}

void clsPlot::FixupMarkers() {
  for (const clsPlotMarker::Ptr& m : m_markers) {
    if (!m || !m->LineSeg) continue;
    m->Valid = false;
    const float key = m->LineSeg->P2;
    for (int32_t i = 0; i < m_lineCount; ++i) {
      const LineRecord& r = m_lines[static_cast<size_t>(i)];
      bool match;
      // Each record claims the parameters after its start up to and including its end, mirrored
      // for a falling range: with records 0 to 1 and 1 to 2, key 1 snaps to the first, at PVal 1.
      if (r.P1 < r.P2) match = r.P1 < key && key <= r.P2;
      else if (r.P1 > r.P2) match = r.P2 <= key && key < r.P1;
      else match = key == r.P2;
      // The first match wins; a marker that no record matches stays with Valid false and keeps its
      // old values.
      if (match) {
        m->PVal = r.P2;
        m->XVal = r.X2;
        m->YVal = r.Y2;
        m->Valid = true;
        break;
      }
    }
  }
}

void clsPlot::ClearMarkers() {
  while (m_markers.Count() > 0) m_markers.Remove(m_markers.Count());
}

// ---------------------------------------------------------------- value texts

std::string clsPlot::FormatHValue(double val, double extraPrecision) const {
  // Without an axis, the value is written in general number form, with no prefix.
  return HAxis ? HAxis->FormatValueEx(val, extraPrecision) : modPlotFormat::GeneralNumberText(val);
}

std::string clsPlot::FormatVValue(double val, double extraPrecision) const {
  return VAxis ? VAxis->FormatValueEx(val, extraPrecision) : modPlotFormat::GeneralNumberText(val);
}

std::string clsPlot::HDimension() const { return HAxis ? HAxis->Dimension() : std::string(); }

std::string clsPlot::VDimension() const { return VAxis ? VAxis->Dimension() : std::string(); }

double clsPlot::ScaleHValue(double val) const { return HAxis ? val * HAxis->UnitFactor : val; }

double clsPlot::ScaleVValue(double val) const { return VAxis ? val * VAxis->UnitFactor : val; }

// ---------------------------------------------------------------- lifecycle

void clsPlot::ClearAll() {
  ClearMarkers();
  ClearLines();
  XMin = YMin = 99999999;
  XMax = YMax = -99999999;
  XCenter = YCenter = 0;
  XRadius = 1;
  LastX = LastY = LastP = 0;
  HReScale = VReScale = 1;
}

void clsPlot::EraseLines() {
  // m_labels is emptied with the records, since every label slot belongs to a record.
  m_lines.clear();
  m_labels.clear();
  m_lineCount = 0;
}

void clsPlot::ClearLines() {
  // The memory stays with the trace: hosts rebuild the same number of records after every sweep,
  // and memory handed back would be faulted in again at each rebuild.
  EraseLines();
  // One block of default records is made ready, so Append grows the array only past kLineBlock
  // records.
  m_lines.resize(kLineBlock);
}
