/*
 * Writes, reads and copies the "PlotDescriptor" block of a session. Saving and copying first raise
 * UpdateMe, so the bound chart stores its live zoom, scroll and angles into the fields being
 * written or copied. Reading fills a scratch descriptor seeded from the current fields and copies
 * it back through CopyFields only at the end. If a conversion throws, the descriptor keeps its old
 * values. CopyFields is the one list of the fourteen persisted fields, shared by all three paths.
 */
#include "plot/clsPlotDescriptor.h"

#include "foundation/clsFile.h"
#include "foundation/modHelpers.h"
#include "foundation/modVNAFuncs.h"
#include "platform/Numeric.h"
#include "plot/PlotBlocks.h"
#include "plot/modPlotFormat.h"

namespace {
constexpr const char* kTag = "PlotDescriptor";
constexpr const char* kSource = "clsPlotDescriptor.ReadFromFile";
}  // namespace

void clsPlotDescriptor::SaveToFile(clsFile& file, std::string_view name, int32_t) {
  using namespace modVNAFuncs;
  // Raised before any line is written, so the block holds the chart's current state rather than
  // whatever was last stored here.
  RaiseUpdateMe();
  WriteBlockStart(file, kTag, name);
  WriteInt(file, "Version", Version);
  WriteBool(file, "ShowSWRCircles", ShowSWRCircles);
  WriteBool(file, "ShowRLCircles", ShowRLCircles);
  WriteBool(file, "ShowAdmittance", ShowAdmittance);
  WriteBool(file, "ShowLines", ShowLines);
  WriteBool(file, "ShowTicks", ShowTicks);
  WriteBool(file, "ShowLabels", ShowLabels);
  WriteReal(file, "VZoomValue", VZoomValue);
  WriteReal(file, "VScrollValue", VScrollValue);
  WriteReal(file, "HZoomValue", HZoomValue);
  WriteReal(file, "HScrollValue", HScrollValue);
  WriteReal(file, "Phi", Phi);
  WriteReal(file, "Theta", Theta);
  WriteReal(file, "Psi", Psi);
  WriteBlockEnd(file, kTag);
}

std::string clsPlotDescriptor::ReadFromFile(clsFile& file) {
  using modPlotFormat::SecondItem;
  // Read apart; taken over only when every value converted.
  clsPlotDescriptor fresh;
  // Seeding from the current fields means a line missing from the block leaves its field unchanged
  // when the scratch copy is taken back.
  fresh.CopyFields(*this);
  std::string name;
  bool closed = false;
  while (!file.EndOfFile()) {
    const std::string line = file.ReadLine();
    const bool valued = line.find(' ') != std::string::npos;
    auto has = [&](std::string_view key) { return line.find(key) != std::string::npos; };
    auto flag = [&](bool& field) {
      if (valued) field = PlotBlocks::Convert(kSource, line, [&] { return CBool(SecondItem(line)); });
    };
    auto real = [&](double& field) {
      if (valued) field = PlotBlocks::Convert(kSource, line, [&] { return StrToDbl(SecondItem(line)); });
    };
    // Keys are found anywhere in the line and tested in this order, with the first match winning.
    // An opening line "<PlotDescriptor Main" contains "PlotDescriptor " and gives the name "Main".
    if (has("PlotDescriptor ")) {
      name = SecondItem(line);
    } else if (has("Version ")) {
      if (valued) fresh.Version = PlotBlocks::Convert(kSource, line, [&] { return CLng(SecondItem(line)); });
    } else if (has("ShowSWRCircles ")) {
      flag(fresh.ShowSWRCircles);
    } else if (has("ShowRLCircles ")) {
      flag(fresh.ShowRLCircles);
    } else if (has("ShowAdmittance ")) {
      flag(fresh.ShowAdmittance);
    } else if (has("ShowLines ")) {
      flag(fresh.ShowLines);
    } else if (has("ShowTicks ")) {
      flag(fresh.ShowTicks);
    } else if (has("ShowLabels ")) {
      flag(fresh.ShowLabels);
    } else if (has("VZoomValue ")) {
      real(fresh.VZoomValue);
    } else if (has("VScrollValue ")) {
      real(fresh.VScrollValue);
    } else if (has("HZoomValue ")) {
      real(fresh.HZoomValue);
    } else if (has("HScrollValue ")) {
      real(fresh.HScrollValue);
    } else if (has("Phi ")) {
      real(fresh.Phi);
    } else if (has("Theta ")) {
      real(fresh.Theta);
    } else if (has("Psi ")) {
      real(fresh.Psi);
    } else if (has("!PlotDescriptor")) {
      closed = true;
      break;
    } else {
      // Unrecognised lines are not an error; they go to SkipFileBlock together with the file, and
      // reading continues.
      modVNAFuncs::SkipFileBlock(file, line);
    }
  }
  // Reached both at the closing line and at the end of the file, so an unclosed block still takes
  // its values. Only the closed case raises Update.
  CopyFields(fresh);
  if (closed) RaiseUpdate();
  return name;
}

void clsPlotDescriptor::CopyFrom(const clsPlotDescriptor& val) {
  // Raised on val, not on this, so val's chart writes its live state into val before the fields
  // are read. This works on a const val because RaiseUpdateMe is a const member.
  val.RaiseUpdateMe();
  CopyFields(val);
}

void clsPlotDescriptor::CopyFields(const clsPlotDescriptor& val) {
  Version = val.Version;
  ShowSWRCircles = val.ShowSWRCircles;
  ShowRLCircles = val.ShowRLCircles;
  ShowAdmittance = val.ShowAdmittance;
  ShowLines = val.ShowLines;
  ShowTicks = val.ShowTicks;
  ShowLabels = val.ShowLabels;
  VZoomValue = val.VZoomValue;
  VScrollValue = val.VScrollValue;
  HZoomValue = val.HZoomValue;
  HScrollValue = val.HScrollValue;
  Phi = val.Phi;
  Theta = val.Theta;
  Psi = val.Psi;
}
