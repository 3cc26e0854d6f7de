/*
 * Describes what one graph shows: title, data type, view (GraphSignal), chart type, mode, axis
 * mode, raw and phase settings, zoom, and two axes. SetDefaults builds a descriptor from the view
 * table in GraphViews, and ShowAxes derives the axes' visibility from the axis mode.
 * GraphSignalToMeasurementType gives the measurement-type mask a display channel uses to filter
 * new data. SaveToFile writes a "GraphDescriptor" block with two nested "Axis" blocks.
 * ReadFromFile reads it into a fresh descriptor and copies the result over only when the block has
 * converted.
 */
#include "graph/clsGraphDescriptor.h"

#include <string>
#include <vector>

#include "foundation/clsFile.h"
#include "foundation/modHelpers.h"
#include "foundation/modVNAFuncs.h"
#include "graph/GraphViews.h"
#include "platform/Numeric.h"
#include "plot/PlotBlocks.h"

namespace {

constexpr const char* kTag = "GraphDescriptor";
constexpr const char* kAxisTag = "Axis";
constexpr const char* kSource = "clsGraphDescriptor.ReadFromFile";
constexpr const char* kReturnLoss = "dB";
// The Return Loss view and its unit, used by ReadBlock to mend older blocks.
constexpr int32_t kReturnLossView = 11;

// These blocks write their Booleans as the numbers the original runtime gave them.
const char* BoolNumber(bool v) { return v ? "-1" : "0"; }

// Writes "key value" and CRLF as one chunk; values that may hold blanks are read back with
// RestOfLine.
void Put(clsFile& file, std::string_view key, std::string_view value) {
  std::string s(key);
  s.append(" ").append(value).append("\r\n");
  file.AppendChunk(s);
}

bool Has(std::string_view line, std::string_view key) { return line.find(key) != std::string_view::npos; }

// One line of a block: its second word (after the first single blank) and the conversions of it,
// each raising the conversion error with the line named.
struct LineWords {
  // Keeps a reference to the line, so a LineWords must not outlive the string it was made from.
  explicit LineWords(const std::string& l) : line(l), words(modVNAFuncs::Words(l)) {}
  // Returns the static empty string when there is no second word, so a reference can still be
  // returned.
  const std::string& Second() const { return words.size() >= 2 ? words[1] : kNone; }
  int32_t Long() const {
    return PlotBlocks::Convert(kSource, line, [&] { return CLng(std::string_view(Second())); });
  }
  double Real() const { return PlotBlocks::Convert(kSource, line, [&] { return StrToDbl(Second()); }); }
  bool Flag() const { return PlotBlocks::Convert(kSource, line, [&] { return CBool(Second()); }); }
  // The value is parsed as a real first, so a whole number written by DblToStr, such as FixWidth,
  // reads back.
  int16_t Int() const { return PlotBlocks::Convert(kSource, line, [&] { return CInt(StrToDbl(Second())); }); }
  const std::string& line;
  std::vector<std::string> words;
  inline static const std::string kNone;
};

}  // namespace

clsGraphDescriptor::clsGraphDescriptor()
    : Axis1(std::make_shared<clsAxis>()), Axis2(std::make_shared<clsAxis>()) {}

void clsGraphDescriptor::SetGraphAxis(int32_t v) {
  // Storing the axis mode also updates the axes' visibility.
  lngGraphAxis = v;
  ShowAxes(v);
}

void clsGraphDescriptor::ShowAxes(int32_t Value) {
  // In raw mode both axes show, whatever Value is.
  if (lngGraphRaw) {
    Axis1->Visible = true;
    Axis2->Visible = true;
    return;
  }
  // 0 or 1 shows axis 1 only, 2 axis 2 only, 3 or 4 both; other values leave visibility as it is.
  switch (Value) {
    case 0:
    case 1:
      Axis1->Visible = true;
      Axis2->Visible = false;
      break;
    case 2:
      Axis1->Visible = false;
      Axis2->Visible = true;
      break;
    case 3:
    case 4:
      Axis1->Visible = true;
      Axis2->Visible = true;
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------- views

int32_t clsGraphDescriptor::GraphSignalToMeasurementType(int32_t GS) {
  // A view not in the table gives mask 0, with which a display channel drops every new-data event.
  const GraphViews::View* v = GraphViews::Find(GS);
  return v ? v->Mask : 0;
}

void clsGraphDescriptor::SetAxisDefaults(int32_t Mode) {
  struct AxisDefaults {
    const char* title;
    double min, max, major, minor;
    const char* unit;
    bool autoUnit;
  };
  auto apply = [](clsAxis& a, const AxisDefaults& d) {
    a.SetTitle(d.title);
    a.Min = d.min;
    a.Max = d.max;
    a.MajorGrid = d.major;
    a.MinorGrid = d.minor;
    a.GridOrigin = 0;
    a.FixWidth = 6;
    a.SetDimension(d.unit);
    a.SetAutoDecimals(true);
    a.SetAutoUnit(d.autoUnit);
  };
  constexpr AxisDefaults kPhase{"Phase", -180, 180, 4, 12, "Deg", false};
  // Modes 0 to 3 each set both axes; any other mode returns without touching the axes or the zoom.
  switch (Mode) {
    case 0:
    case 1:
      apply(*Axis1, {"IVal", -2, 2, 0.2, 0.1, "", true});
      apply(*Axis2, {"QVal", -2, 2, 0.2, 0.1, "", true});
      lngZoomOrigin = 0;
      break;
    case 2:
      apply(*Axis1, {"Amp", -2, 2, 0.2, 0.1, "", true});
      apply(*Axis2, kPhase);
      lngZoomOrigin = 0;
      break;
    case 3:
      apply(*Axis1, {"Amp", -50, 10, 6, 12, "dB", false});
      apply(*Axis2, kPhase);
      lngZoomOrigin = 2;
      break;
    default:
      return;
  }
  // Zoom is reset only for the handled modes.
  dblZoomValue = 1;
  lngZoomType = 1;
}

void clsGraphDescriptor::SetDefaults(int32_t DataType, int32_t Signal) {
  SetGraphDataType(DataType);
  // New axes replace the old ones, so axis objects held elsewhere keep their settings.
  Axis1 = std::make_shared<clsAxis>();
  Axis2 = std::make_shared<clsAxis>();
  Axis1->Visible = true;
  Axis2->Visible = true;
  if (Signal == 0) {
    const int32_t view = GraphViews::DefaultView(DataType);
    // A negative default view keeps the current GraphSignal.
    if (view >= 0) SetGraphSignal(view);
  } else {
    SetGraphSignal(Signal);
  }
  // The view entry overrides data type, chart, mode and axis mode. SetAxisDefaults runs before
  // axis 1 is overwritten with the view's values, and axis 2 keeps the mode's defaults.
  if (const GraphViews::View* v = GraphViews::Find(lngGraphSignal)) {
    SetGraphTitle(v->Title);
    SetGraphDataType(v->DataType);
    SetGraphType(v->Chart);
    SetGraphMode(v->Mode);
    SetGraphAxis(v->Axes);
    SetAxisDefaults(v->Mode);
    Axis1->SetTitle(v->Axis1Title);
    Axis1->SetDimension(v->Axis1Unit);
    Axis1->Min = v->Axis1Min;
    Axis1->Max = v->Axis1Max;
    Axis1->MajorGrid = v->Axis1MajorGrid;
    Axis1->MinorGrid = v->Axis1MinorGrid;
    Axis1->SetAutoUnit(v->Axis1AutoUnit);
    // A zero major grid for axis 2 in the view keeps the grid SetAxisDefaults gave.
    if (v->Axis2MajorGrid != 0) {
      Axis2->MajorGrid = v->Axis2MajorGrid;
      Axis2->MinorGrid = v->Axis2MinorGrid;
    }
    // Overrides the zoom origin SetAxisDefaults set.
    SetZoomOrigin(v->ZoomOrigin);
  }
  // Run again so visibility follows the axis mode even when no view was found.
  ShowAxes(lngGraphAxis);
}

// ---------------------------------------------------------------- copies

void clsGraphDescriptor::CopyFrom(const clsGraphDescriptor& Val) {
  // Without this guard, Axis1 would be replaced by a blank axis before being copied from itself.
  if (&Val == this) return;
  SetGraphTitle(Val.GraphTitle());
  SetGraphDataType(Val.GraphDataType());
  SetGraphSignal(Val.GraphSignal());
  SetGraphType(Val.GraphType());
  SetGraphMode(Val.GraphMode());
  SetGraphAxis(Val.GraphAxis());
  SetGraphRaw(Val.GraphRaw());
  SetGraphPhaseTransition(Val.GraphPhaseTransition());
  SetZoomOrigin(Val.ZoomOrigin());
  SetZoomValue(Val.ZoomValue());
  SetZoomType(Val.ZoomType());
  // Fresh axes replace what ShowAxes set above; visibility then comes from Val's axes through
  // CopyAxis.
  Axis1 = std::make_shared<clsAxis>();
  CopyAxis(*Val.Axis1, *Axis1);
  Axis2 = std::make_shared<clsAxis>();
  CopyAxis(*Val.Axis2, *Axis2);
}

void clsGraphDescriptor::CopyAxis(const clsAxis& Source, clsAxis& Target) {
  Target.SetTitle(Source.Title());
  Target.SetDimension(Source.Dimension());
  Target.Min = Source.Min;
  Target.Max = Source.Max;
  Target.MajorGrid = Source.MajorGrid;
  Target.MinorGrid = Source.MinorGrid;
  Target.GridOrigin = Source.GridOrigin;
  Target.FixWidth = Source.FixWidth;
  Target.SetAutoDecimals(Source.AutoDecimals());
  Target.SetAutoUnit(Source.AutoUnit());
  Target.Visible = Source.Visible;
}

// Assigns the fields directly, so no setter side effects such as ShowAxes run; the axes are
// untouched.
void clsGraphDescriptor::TakeFields(const clsGraphDescriptor& Val) {
  strGraphTitle = Val.strGraphTitle;
  lngGraphDataType = Val.lngGraphDataType;
  lngGraphSignal = Val.lngGraphSignal;
  lngGraphType = Val.lngGraphType;
  lngGraphMode = Val.lngGraphMode;
  lngGraphAxis = Val.lngGraphAxis;
  lngGraphPhaseTransition = Val.lngGraphPhaseTransition;
  lngGraphRaw = Val.lngGraphRaw;
  lngZoomOrigin = Val.lngZoomOrigin;
  dblZoomValue = Val.dblZoomValue;
  lngZoomType = Val.lngZoomType;
}

// ---------------------------------------------------------------- the block

void clsGraphDescriptor::SaveToFile(clsFile& File, std::string_view Name, int32_t SaveOptions) const {
  modVNAFuncs::WriteBlockStart(File, kTag, Name);
  Put(File, "GraphTitle", strGraphTitle);
  Put(File, "GraphDataType", std::to_string(lngGraphDataType));
  Put(File, "GraphSignal", std::to_string(lngGraphSignal));
  Put(File, "GraphType", std::to_string(lngGraphType));
  Put(File, "GraphMode", std::to_string(lngGraphMode));
  Put(File, "GraphAxis", std::to_string(lngGraphAxis));
  // Booleans are written as -1 or 0 and read back with CBool.
  Put(File, "GraphRaw", BoolNumber(lngGraphRaw));
  Put(File, "GraphPhaseTransition", std::to_string(lngGraphPhaseTransition));
  Put(File, "ZoomOrigin", std::to_string(lngZoomOrigin));
  Put(File, "ZoomValue", DblToStr(dblZoomValue));
  Put(File, "ZoomType", std::to_string(lngZoomType));
  // The axes are named "1" and "2", and ReadBlock routes each by that name.
  SaveAxis(File, "1", SaveOptions, *Axis1);
  SaveAxis(File, "2", SaveOptions, *Axis2);
  modVNAFuncs::WriteBlockEnd(File, kTag);
}

void clsGraphDescriptor::SaveAxis(clsFile& File, std::string_view Name, int32_t, const clsAxis& Axis) {
  modVNAFuncs::WriteBlockStart(File, kAxisTag, Name);
  Put(File, "Title", Axis.Title());
  Put(File, "Dimension", Axis.Dimension());
  Put(File, "Min", DblToStr(Axis.Min));
  Put(File, "Max", DblToStr(Axis.Max));
  Put(File, "MajorGrid", DblToStr(Axis.MajorGrid));
  Put(File, "MinorGrid", DblToStr(Axis.MinorGrid));
  Put(File, "GridOrigin", DblToStr(Axis.GridOrigin));
  // FixWidth is written as a real and read back through Int.
  Put(File, "FixWidth", DblToStr(Axis.FixWidth));
  Put(File, "AutoDecimals", BoolNumber(Axis.AutoDecimals()));
  Put(File, "AutoUnit", BoolNumber(Axis.AutoUnit()));
  Put(File, "Visible", BoolNumber(Axis.Visible));
  modVNAFuncs::WriteBlockEnd(File, kAxisTag);
}

std::string clsGraphDescriptor::ReadFromFile(clsFile& File) {
  // Read into a fresh descriptor (the scalars as they are, two new axes) and take it over only
  // when the whole block has converted.
  clsGraphDescriptor fresh;
  // The fresh descriptor starts with this one's scalars, so keys missing from the block keep their
  // values. Its axes are new, so missing axis lines take clsAxis defaults.
  fresh.TakeFields(*this);
  // When ReadBlock raises, this descriptor is left unchanged.
  const std::string name = fresh.ReadBlock(File);
  TakeFields(fresh);
  Axis1 = fresh.Axis1;
  Axis2 = fresh.Axis2;
  return name;
}

std::string clsGraphDescriptor::ReadBlock(clsFile& File) {
  std::string name;
  while (!File.EndOfFile()) {
    const std::string line = File.ReadLine();
    const LineWords w(line);
    // Substring tests in a fixed order: the first key held anywhere in the line decides. Every
    // key ends in a blank, so a line that holds one has a second word.
    if (Has(line, "GraphDescriptor ")) {
      // Empty when the caller has already read the opening line.
      name = w.Second();
    } else if (Has(line, "GraphTitle ")) {
      // Takes the rest of the line, so blanks inside the title survive.
      SetGraphTitle(modVNAFuncs::RestOfLine(line));
    } else if (Has(line, "GraphDataType ")) {
      SetGraphDataType(w.Long());
    } else if (Has(line, "GraphSignal ")) {
      SetGraphSignal(w.Long());
    } else if (Has(line, "GraphType ")) {
      SetGraphType(w.Long());
    } else if (Has(line, "GraphMode ")) {
      SetGraphMode(w.Long());
    } else if (Has(line, "GraphAxis ")) {
      // SetGraphAxis runs ShowAxes while reading; a later Axis block's Visible line overrides what
      // it set.
      SetGraphAxis(w.Long());
    } else if (Has(line, "GraphRaw ")) {
      SetGraphRaw(w.Flag());
    } else if (Has(line, "GraphPhaseTransition ")) {
      SetGraphPhaseTransition(w.Long());
    } else if (Has(line, "ZoomOrigin ")) {
      SetZoomOrigin(w.Long());
    } else if (Has(line, "ZoomValue ")) {
      SetZoomValue(w.Real());
    } else if (Has(line, "ZoomType ")) {
      SetZoomType(w.Long());
    } else if (Has(line, "Axis ")) {
      if (w.Second() == "1") ReadAxis(File, *Axis1);
      else if (w.Second() == "2") ReadAxis(File, *Axis2);
      else modVNAFuncs::SkipFileBlock(File, line);
    } else if (Has(line, "!GraphDescriptor")) {
      break;
    } else {
      modVNAFuncs::SkipFileBlock(File, line);
    }
  }
  // Return Loss blocks of older files lack the unit or hide the phase axis.
  if (lngGraphSignal == kReturnLossView) {
    if (Axis1->Dimension().empty()) Axis1->SetDimension(kReturnLoss);
    if (!Axis2->Visible) {
      Axis2->Visible = true;
      SetGraphAxis(3);
    }
  }
  return name;
}

std::string clsGraphDescriptor::ReadAxis(clsFile& File, clsAxis& Axis) {
  std::string name;
  while (!File.EndOfFile()) {
    const std::string line = File.ReadLine();
    const LineWords w(line);
    // Tests run in order, as in ReadBlock; unknown lines are ignored here rather than skipped as
    // blocks.
    if (Has(line, "Axis ")) name = w.Second();
    else if (Has(line, "Title ")) Axis.SetTitle(modVNAFuncs::RestOfLine(line));
    else if (Has(line, "Dimension ")) Axis.SetDimension(modVNAFuncs::RestOfLine(line));
    else if (Has(line, "Min ")) Axis.Min = w.Real();
    else if (Has(line, "Max ")) Axis.Max = w.Real();
    else if (Has(line, "MajorGrid ")) Axis.MajorGrid = w.Real();
    else if (Has(line, "MinorGrid ")) Axis.MinorGrid = w.Real();
    else if (Has(line, "GridOrigin ")) Axis.GridOrigin = w.Real();
    else if (Has(line, "FixWidth ")) Axis.FixWidth = w.Int();
    else if (Has(line, "AutoDecimals ")) Axis.SetAutoDecimals(w.Flag());
    else if (Has(line, "AutoUnit ")) Axis.SetAutoUnit(w.Flag());
    else if (Has(line, "Visible ")) Axis.Visible = w.Flag();
    else if (Has(line, "!Axis")) break;
  }
  // The name is the second word of the last "Axis " line read, or empty.
  return name;
}
