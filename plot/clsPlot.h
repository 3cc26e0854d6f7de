#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Collection.h"
#include "plot/clsAxis.h"
#include "plot/clsLine.h"
#include "plot/clsPlotMarker.h"
#include "plot/clsTransform3D.h"

class clsFile;
// A picture of the drawing back-end (its Qt-free header); a trace only holds shared references.
class StdPicture;

// One line record of a trace, fixed layout, in the trace's contiguous store.
struct LineRecord {
  float X1 = 0;
  float X2 = 0;
  float Y1 = 0;
  float Y2 = 0;
  float P1 = 0;
  float P2 = 0;
  // 0x00BBGGRR, resolved from the trace's colour when appended with -1.
  int32_t Color = 0;
  // The record's own position in the store.
  int32_t Index = 0;
  // Pen width of the segment; 0 means the trace's.
  float Width = 0;
  // The record's label in the trace's label list (clsPlot::RecordLabel); -1 for none.
  int32_t LabelIndex = -1;
};

// A trace of the chart control: an ordered run of line records (straight segments whose ends carry
// a parameter value such as a frequency), the markers on it, its two axes, look flags and the
// per-trace scale values that the chart fills at every layout. Hosts append records and place
// markers; the chart reads records, markers and scales to draw and hit-test.
//
// The "<Plot" block of session files holds only Index, Key, three flags and the markers; the
// records are rebuilt by the hosts from the measurement.
class clsPlot {
 public:
  using Ptr = std::shared_ptr<clsPlot>;
  using MarkerList = Collection<clsPlotMarker::Ptr>;

  // Slots the store gains when it is full (and has after ClearLines).
  static constexpr int32_t kLineBlock = 1024;

  clsPlot();

  bool Visible = true;
  bool ShowPoints = false;
  // The records carry a parameter of their own rather than the horizontal value.
  bool Parametric = true;
  // Pen width; 0 means the chart's plot pen width.
  float PenWidth = 0;
  bool ShowTicks = false;
  bool ShowLabels = true;
  bool PlotDiscrete = false;
  // Legend text.
  std::string Title;
  // 0x00BBGGRR; records and markers given -1 take this value at that moment.
  int32_t Color = 0;
  int16_t Layer = 0;
  // Kept for the hosts; the chart does not use it.
  int16_t ColorIndex = 0;
  // Position and key in the chart's Plots.
  int16_t Index = 0;
  std::string Key;
  // Kept for the hosts' labels; the chart does not use it.
  double LabelScale = 0;
  // Label and tick spacing in records.
  int16_t LabelStep = 0;
  int16_t TickStep = 0;
  // Factors between the trace's values and its axes; HReScale holds 1/Zo.
  double HReScale = 1;
  double VReScale = 1;
  // End point and end parameter of the last appended record.
  double LastX = 0;
  double LastY = 0;
  double LastP = 0;
  clsAxis::Ptr HAxis;
  clsAxis::Ptr VAxis;
  // Visible ranges in the trace's own units, filled by the chart's layout.
  double XMin = 99999999;
  double XMax = -99999999;
  double YMin = 99999999;
  double YMax = -99999999;
  double HScale = 0;
  double VScale = 0;
  // Centre and radius of a polar or Smith chart, filled by the layout.
  double XCenter = 0;
  double YCenter = 0;
  double XRadius = 1;
  // The legend entry's box, set by the legend drawing, read by the hit test.
  float LegendLeft = 0;
  float LegendTop = 0;
  float LegendWidth = 0;
  float LegendHeight = 0;
  // Height of the chart font's text, set when the chart creates the trace; tall symbols are this + 6.
  float TextHeight = 0;
  // Rotation of a three-dimensional chart; may be none.
  std::shared_ptr<clsTransform3D> Transform;
  // Faces of a trace used as the three-dimensional background; each may be none.
  std::shared_ptr<StdPicture> picTop;
  std::shared_ptr<StdPicture> picFront;
  std::shared_ptr<StdPicture> picRight;

  // ---- the "<Plot" block ----
  // Index, Key, Visible, ShowPoints, Parametric and each marker's block under the same name;
  // saveOptions is handed on to the markers.
  void SaveToFile(clsFile& file, std::string_view name, int32_t saveOptions = 0) const;
  // Reads the lines after the opening line up to "!Plot" (the opening line itself when the caller
  // left it, which gives the returned name). The markers are replaced by those of the block,
  // Parametric is True unless the block says otherwise, other missing lines keep their fields.
  // A value that does not convert or a block cut off by the end of the file raises an error
  // naming the line and changes nothing.
  std::string ReadFromFile(clsFile& file);

  // Takes val's Key when it is not empty, its markers (as AddMarker makes them) and Visible,
  // ShowPoints and Parametric; nothing else.
  void CopyFrom(const clsPlot& val);

  // The Smith chart reference impedance, 1/HReScale. 0, and reading while HReScale is 0, raise
  // Division by zero (11) and change nothing.
  double Zo() const;
  void SetZo(double value);

  // The markers themselves, 1-based.
  MarkerList& Markers() { return m_markers; }
  const MarkerList& Markers() const { return m_markers; }

  // ---- the records ----
  int32_t LineCount() const { return m_lineCount; }
  // Slots in the store (upper bound + 1).
  int32_t LineSlots() const { return static_cast<int32_t>(m_lines.size()); }
  // A new copy of record lineNr (0-based); none at LineCount or beyond; a negative number raises
  // Subscript out of range (9).
  clsLine::Ptr Line(int32_t lineNr) const;
  // Copies every field of line into record lineNr; nothing at LineCount or beyond; a negative
  // number raises Subscript out of range (9).
  void SetLineEntry(int32_t lineNr, const clsLine& line);
  // The records in use, for drawing and search loops without copies.
  std::span<const LineRecord> Records() const { return {m_lines.data(), static_cast<size_t>(m_lineCount)}; }
  // The label of a record, or nullptr when it has none.
  const std::string* RecordLabel(const LineRecord& record) const;

  // Append one record; lineColor -1 takes the trace's Color. AddLine and AddPoint take the
  // horizontal values as parameters; AddPoint and AddPPoint start at (LastX, LastY), AddPoint
  // with P1 = LastX, AddPPoint with P1 = LastP (a Last value beyond the float range raises Overflow
  // (6), nothing appended). No scale value is touched.
  void AddLine(float x1, float y1, float x2, float y2, int32_t lineColor = -1,
               std::optional<std::string> label = std::nullopt);
  void AddPLine(float x1, float y1, float x2, float y2, float p1, float p2, int32_t lineColor = -1,
                std::optional<std::string> label = std::nullopt);
  void AddPoint(float x2, float y2, int32_t lineColor = -1, std::optional<std::string> label = std::nullopt);
  void AddPPoint(float x2, float y2, float p2, int32_t lineColor = -1,
                 std::optional<std::string> label = std::nullopt);

  // A copy of the record whose P1 lies nearest pVal (the first of equal distances), or the last
  // record when its P2 lies strictly nearer still; none for an empty trace.
  clsLine::Ptr GetLineFromPVal(float pVal) const;

  // ---- markers ----
  // A marker at (xVal, yVal) with parameter pVal: colour -1 takes the trace's; LineSeg a copy of
  // line (Width 0), or a zero-length segment at the point; the symbol size of the style; appended
  // with Index = the new count. A point beyond the float range raises Overflow (6), nothing added.
  clsPlotMarker::Ptr AddMarker(double pVal, double xVal, double yVal, int32_t style, const clsLine* line = nullptr,
                               int32_t color = -1, bool transparant = false);
  // Removes the marker at 1-based index and renumbers the others; outside 1 ... count raises
  // Invalid procedure call (5) and changes nothing.
  void RemoveMarker(int16_t index);
  // Seats every marker with a LineSeg on the first record whose parameter span holds the
  // segment's P2 (rising P1 < key <= P2, falling P2 <= key < P1, flat key = P2), taking that
  // record's end; Valid tells whether one was found.
  void FixupMarkers();
  void ClearMarkers();

  // ---- value texts through the axes ----
  // The horizontal axis's FormatValueEx, or the general number text without an axis.
  std::string FormatHValue(double val, double extraPrecision = 10) const;
  std::string FormatVValue(double val, double extraPrecision = 1000) const;
  // The axis's Dimension, or "" without the axis.
  std::string HDimension() const;
  std::string VDimension() const;
  // val × the axis's UnitFactor, or val without the axis.
  double ScaleHValue(double val) const;
  double ScaleVValue(double val) const;

  // Markers and records cleared; ranges, centre, radius, Last values and the rescales to their
  // new-trace values. Every other field stays.
  void ClearAll();
  // Drops every record and gives the store kLineBlock empty slots (its memory stays for the next
  // rebuild); Last values stay.
  void ClearLines();

 private:
  // Record LineCount filled and counted; the store grows by kLineBlock when full.
  void Append(float x1, float y1, float x2, float y2, float p1, float p2, int32_t lineColor,
              std::optional<std::string> label);
  void EraseLines();
  // A marker as AddMarker makes it, not yet in a list.
  clsPlotMarker::Ptr MakeMarker(double pVal, double xVal, double yVal, int32_t style, const clsLine* line,
                                int32_t color, bool transparant) const;
  // Appends m and gives it its 1-based Index; past 32767 markers raises Overflow (6).
  static void AppendMarker(MarkerList& list, clsPlotMarker::Ptr m);
  int32_t StoreLabel(std::optional<std::string> label);
  // The values of a clsLine into a record (labels go to the label list).
  void SetRecord(LineRecord& r, const clsLine& line);

  MarkerList m_markers;
  std::vector<LineRecord> m_lines;
  int32_t m_lineCount = 0;
  // Labels of the records, by LineRecord::LabelIndex; most traces have none.
  std::vector<std::string> m_labels;
};
