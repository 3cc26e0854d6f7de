#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "plot/clsLine.h"

class clsFile;

// One marker on a trace: the parameter value and the point it marks, its symbol, the segment it
// sits on and the box of its read-out. Made by clsPlot::AddMarker, which gives it its Index and
// symbol size; owns its LineSeg.
class clsPlotMarker {
 public:
  using Ptr = std::shared_ptr<clsPlotMarker>;

  // Parameter value (such as a frequency).
  double PVal = 0;
  // The marked point in the trace's horizontal and vertical values.
  double XVal = 0;
  double YVal = 0;
  // Symbol: 1 ... 4 small, 5 and 6 tall (standing above the point).
  int32_t Style = 0;
  // 0x00BBGGRR, already resolved from the trace's colour.
  int32_t Color = 0;
  // The segment the marker sits on; its P2 finds the marker's record again (FixupMarkers).
  clsLine::Ptr LineSeg;
  // The read-out box is drawn without background (spelled so in the files).
  bool Transparant = false;
  // Where the marked point lies in the symbol box, screen pixels from its left and top.
  float XValueSpot = 0;
  float YValueSpot = 0;
  // Symbol box, screen pixels.
  float Width = 0;
  float Height = 0;
  // 1-based position in the trace's Markers.
  int16_t Index = 0;
  // A record of the current data holds the marker (set by FixupMarkers).
  bool Valid = false;
  // The read-out box as last drawn, in the coordinates the drawing used.
  float ReadoutLeft = 0;
  float ReadoutLeft2 = 0;  // left edge of the second column; does not widen the box
  float ReadoutTop = 0;
  float ReadoutWidth = 0;
  float ReadoutHeight = 0;
  std::string ReadoutText;
  std::string ReadoutText2;

  // Copies PVal, XVal, YVal, Style, Color, the read-out box (not ReadoutLeft2) and Valid; a copy is
  // never transparent; LineSeg becomes an own copy of val's (Width 0) or none. The symbol size,
  // hot spot, Index and read-out texts stay.
  void CopyFrom(const clsPlotMarker& val);

  // Offset (x, y) from the marked point in screen pixels lies in the symbol box, edges included.
  bool InMarker(double x, double y) const;
  // (x, y) lies in the read-out box, edges included.
  bool InReadout(double x, double y) const;

  // The "<Marker" block, with the "<Line" block of LineSeg when there is one.
  void SaveToFile(clsFile& file, std::string_view name, int32_t saveOptions = 0) const;
  // Reads the lines after the opening line up to "!Marker"; a missing line keeps its field, and a
  // marker read is never transparent. A nested "<Line" block replaces LineSeg. A value that does
  // not convert or a block cut off by the end of the file raises an error and changes nothing.
  std::string ReadFromFile(clsFile& file);
};
