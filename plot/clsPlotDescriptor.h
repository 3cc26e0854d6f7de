#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Event.h"

class clsFile;

// The view settings of one chart that a session keeps: Smith-chart overlays, grid decorations,
// zoom and scroll of both directions and the three rotation angles of the 3-D view. The chart that
// holds it answers Update (take these values) and UpdateMe (store yours here), so saving and
// copying always see the live chart. A new descriptor has every field 0 / False.
class clsPlotDescriptor {
 public:
  using Ptr = std::shared_ptr<clsPlotDescriptor>;

  // 0: never filled from a chart (a chart applies only a descriptor above 0); a chart writes 1.
  int32_t Version = 0;
  bool ShowSWRCircles = false;
  bool ShowRLCircles = false;
  bool ShowAdmittance = false;
  bool ShowLines = false;
  bool ShowTicks = false;
  bool ShowLabels = false;
  double VZoomValue = 0;
  double VScrollValue = 0;
  double HZoomValue = 0;
  double HScrollValue = 0;
  // Rotation angles of the three-dimensional view.
  double Phi = 0;
  double Theta = 0;
  double Psi = 0;

  // Apply the descriptor to the bound chart.
  Event<> Update;
  // Store the bound chart's state into the descriptor.
  Event<> UpdateMe;

  // UpdateMe first, then the "PlotDescriptor" block named name; saveOptions is not used.
  void SaveToFile(clsFile& file, std::string_view name, int32_t saveOptions = 0);
  // Reads up to "!PlotDescriptor" (or the end of the file), raises Update at the closing line and
  // returns the opening line's name ("" when the caller consumed it). A value that does not
  // convert raises an error naming the line and changes nothing.
  std::string ReadFromFile(clsFile& file);
  // UpdateMe on val (its chart stores its state there), then the fourteen fields; no event here.
  void CopyFrom(const clsPlotDescriptor& val);

  void RaiseUpdate() const { Update(); }
  void RaiseUpdateMe() const { UpdateMe(); }

 private:
  void CopyFields(const clsPlotDescriptor& val);
};
