/*
 * Moves one trace segment in and out of a "<Line" text block and copies segments between objects.
 */
#include "plot/clsLine.h"

#include "foundation/clsFile.h"
#include "foundation/modHelpers.h"
#include "foundation/modVNAFuncs.h"
#include "platform/Numeric.h"
#include "plot/PlotBlocks.h"
#include "plot/modPlotFormat.h"

namespace {
constexpr const char* kTag = "Line";
constexpr const char* kSource = "clsLine.ReadFromFile";
}  // namespace

void clsLine::CopyFrom(const clsLine& line) {
  X1 = line.X1;
  X2 = line.X2;
  Y1 = line.Y1;
  Y2 = line.Y2;
  P1 = line.P1;
  P2 = line.P2;
  Color = line.Color;
  Label = line.Label;
  Index = line.Index;
}

void clsLine::SaveToFile(clsFile& file, std::string_view name, int32_t /*saveOptions*/) const {
  using namespace modVNAFuncs;
  using modPlotFormat::FloatToStr;
  // Coordinates are written as text through FloatToStr and Index and Color as integers;
  // WriteBlockEnd closes the block.
  WriteBlockStart(file, kTag, name);
  WriteText(file, "X1", FloatToStr(X1));
  WriteText(file, "X2", FloatToStr(X2));
  WriteText(file, "Y1", FloatToStr(Y1));
  WriteText(file, "Y2", FloatToStr(Y2));
  WriteText(file, "P1", FloatToStr(P1));
  WriteText(file, "P2", FloatToStr(P2));
  WriteInt(file, "Index", Index);
  WriteInt(file, "Color", Color);
  if (Label) WriteText(file, "Label", *Label);
  if (Width != 0) WriteInt(file, "Width", Width);
  WriteBlockEnd(file, kTag);
}

std::string clsLine::ReadFromFile(clsFile& file) {
  using modPlotFormat::SecondItem;
  // Every value lands in a copy first and reaches this object only after "!Line", so a throw on a
  // bad value or an early end of file leaves the object untouched.
  clsLine fresh = *this;
  std::string name;
  for (;;) {
    if (file.EndOfFile()) throw modVNAFuncs::UnexpectedEndOfFile(kSource);
    const std::string line = file.ReadLine();
    const std::string_view key = PlotBlocks::KeyWord(line);
    // Real values go through a double and then CSng to a float; any conversion error is rethrown
    // naming this reader and the line.
    auto real = [&] { return PlotBlocks::Convert(kSource, line, [&] { return modPlotFormat::CSng(StrToDbl(SecondItem(line))); }); };
    auto whole = [&] { return PlotBlocks::Convert(kSource, line, [&] { return CLng(SecondItem(line)); }); };
    if (key == "<Line") name = SecondItem(line);
    else if (key == "X1") fresh.X1 = real();
    else if (key == "X2") fresh.X2 = real();
    else if (key == "Y1") fresh.Y1 = real();
    else if (key == "Y2") fresh.Y2 = real();
    else if (key == "P1") fresh.P1 = real();
    else if (key == "P2") fresh.P2 = real();
    else if (key == "Color") fresh.Color = whole();
    else if (key == "Index") fresh.Index = whole();
    else if (key == "Label") fresh.Label = SecondItem(line);
    else if (key == "Width") fresh.Width = whole();
    else if (key == "!Line") break;
    else modVNAFuncs::SkipFileBlock(file, line);
  }
  *this = std::move(fresh);
  // The name stays empty when no "<Line" line was read.
  return name;
}
