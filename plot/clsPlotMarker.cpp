/*
 * Copies, hit-tests, writes and reads a single trace marker. SaveToFile writes the marker's values
 * and, when it sits on a segment, nests that segment's own block inside the marker block.
 * ReadFromFile mirrors this by handing a "<Line" line to a new clsLine. Reading works on a copy
 * and assigns it back only after "!Marker", so a failing conversion or an early end of file leaves
 * the marker untouched. Both CopyFrom and ReadFromFile force Transparant to false.
 */
#include "plot/clsPlotMarker.h"

#include "foundation/clsFile.h"
#include "foundation/modHelpers.h"
#include "foundation/modVNAFuncs.h"
#include "platform/Numeric.h"
#include "plot/PlotBlocks.h"
#include "plot/modPlotFormat.h"

namespace {
constexpr const char* kTag = "Marker";
constexpr const char* kSource = "clsPlotMarker.ReadFromFile";
}  // namespace

void clsPlotMarker::CopyFrom(const clsPlotMarker& val) {
  PVal = val.PVal;
  XVal = val.XVal;
  YVal = val.YVal;
  Style = val.Style;
  Color = val.Color;
  ReadoutLeft = val.ReadoutLeft;
  ReadoutTop = val.ReadoutTop;
  ReadoutWidth = val.ReadoutWidth;
  ReadoutHeight = val.ReadoutHeight;
  Valid = val.Valid;
  Transparant = false;
  if (val.LineSeg) {
    // A new clsLine is made rather than sharing val's pointer, so changing one marker's segment
    // never alters the other's.
    auto seg = std::make_shared<clsLine>();
    seg->CopyFrom(*val.LineSeg);
    LineSeg = seg;
  } else {
    LineSeg = nullptr;
  }
}

bool clsPlotMarker::InMarker(double x, double y) const {
  const float fx = static_cast<float>(x), fy = static_cast<float>(y);
  // The box is placed with the marked point as origin. With XValueSpot 5 and Width 12 the box runs
  // from x = -5 to 7, and an offset of 7 still hits.
  const float left = -XValueSpot, right = Width - XValueSpot;
  const float top = -YValueSpot, bottom = Height - YValueSpot;
  return fx >= left && fx <= right && fy >= top && fy <= bottom;
}

bool clsPlotMarker::InReadout(double x, double y) const {
  const float fx = static_cast<float>(x), fy = static_cast<float>(y);
  // A negative width puts right left of ReadoutLeft, so no point can hit the box.
  const float right = ReadoutLeft + ReadoutWidth, bottom = ReadoutTop + ReadoutHeight;
  return fx >= ReadoutLeft && fx <= right && fy >= ReadoutTop && fy <= bottom;
}

void clsPlotMarker::SaveToFile(clsFile& file, std::string_view name, int32_t saveOptions) const {
  using namespace modVNAFuncs;
  WriteBlockStart(file, kTag, name);
  WriteReal(file, "PVal", PVal);
  WriteReal(file, "XVal", XVal);
  WriteReal(file, "YVal", YVal);
  WriteInt(file, "Style", Style);
  WriteInt(file, "Color", Color);
  WriteBool(file, "Transparant", Transparant);
  // Written before "!Marker", so ReadFromFile meets the "<Line" line while still inside the marker
  // loop.
  if (LineSeg) LineSeg->SaveToFile(file, name, saveOptions);
  WriteBlockEnd(file, kTag);
}

std::string clsPlotMarker::ReadFromFile(clsFile& file) {
  using modPlotFormat::SecondItem;
  // Copying *this keeps the symbol size, hot spot, Index and read-out fields, which the block
  // never holds.
  clsPlotMarker fresh = *this;
  std::string name;
  for (;;) {
    // Checked before every read, so a file ending before "!Marker" throws while fresh is
    // discarded.
    if (file.EndOfFile()) throw modVNAFuncs::UnexpectedEndOfFile(kSource);
    const std::string line = file.ReadLine();
    const std::string_view key = PlotBlocks::KeyWord(line);
    auto real = [&] { return PlotBlocks::Convert(kSource, line, [&] { return StrToDbl(SecondItem(line)); }); };
    auto whole = [&] { return PlotBlocks::Convert(kSource, line, [&] { return CLng(SecondItem(line)); }); };
    if (key == "<Marker") {
      name = SecondItem(line);
    } else if (key == "PVal") {
      fresh.PVal = real();
    } else if (key == "XVal") {
      fresh.XVal = real();
    } else if (key == "YVal") {
      fresh.YVal = real();
    } else if (key == "Style") {
      fresh.Style = whole();
    } else if (key == "Color") {
      fresh.Color = whole();
    } else if (key == "Transparant") {
      // The value must be a Boolean text, yet a marker read from a file is never transparent.
      PlotBlocks::Convert(kSource, line, [&] { return CBool(SecondItem(line)); });
      fresh.Transparant = false;
    } else if (key == "<Line") {
      auto seg = std::make_shared<clsLine>();
      // The segment reader takes over the file at this point. Whatever segment fresh held before
      // is replaced by the new one, not merged.
      seg->ReadFromFile(file);
      fresh.LineSeg = seg;
    } else if (key == "!Marker") {
      break;
    } else {
      modVNAFuncs::SkipFileBlock(file, line);
    }
  }
  *this = std::move(fresh);
  return name;
}
