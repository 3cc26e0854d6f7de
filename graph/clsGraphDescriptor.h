#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "measurement/DisplayChannel.h"
#include "plot/clsAxis.h"

class clsFile;

// What one graph shows: title, kind of data, one of the 38 views (GraphViews), chart type, how
// complex values are drawn, which axes show, raw data, the phase-jump style, the vertical zoom the
// chart starts with, and two axis models. A plain model object: no events, no owner reference.
// Saved inside its display channel's block as a "GraphDescriptor" block with two "Axis" blocks,
// whose Booleans are "-1" and "0".
class clsGraphDescriptor : public IGraphDescriptor {
 public:
  using Ptr = std::shared_ptr<clsGraphDescriptor>;

  clsGraphDescriptor();
  // The axes are owned: copies go through CopyFrom, which gives the copy axes of its own.
  clsGraphDescriptor(const clsGraphDescriptor&) = delete;
  clsGraphDescriptor& operator=(const clsGraphDescriptor&) = delete;

  std::string strGraphTitle;
  // 0 none, 1 calibration data, 2 reflection, 3 transmission, 4 signal level.
  int32_t lngGraphDataType = 0;
  // The view, 0 ... 37.
  int32_t lngGraphSignal = 0;
  // 1 rectangular, 2 Smith chart, 3 polar, 4 tree of values; 0 until SetDefaults (drawn as 1).
  int32_t lngGraphType = 0;
  // 0 and 1 in-phase and quadrature, 2 linear amplitude and phase, 3 dB and phase.
  int32_t lngGraphMode = 0;
  // 1 (or 0) first axis, 2 second axis, 3 both, 4 both with group delay on the second.
  int32_t lngGraphAxis = 0;
  // Across a phase jump: 0 connected, 1 broken, 2 a segment of a contrasting colour.
  int32_t lngGraphPhaseTransition = 2;
  bool lngGraphRaw = false;
  // Handed to the chart's vertical zoom: anchor, factor (1 = whole range), steps (0 factors of 2,
  // 1 steps of 1, 2 and 5).
  int32_t lngZoomOrigin = 0;
  double dblZoomValue = 0;
  int32_t lngZoomType = 0;
  // The value axis and the phase (quadrature, group delay) axis.
  clsAxis::Ptr Axis1;
  clsAxis::Ptr Axis2;

  const std::string& GraphTitle() const { return strGraphTitle; }
  void SetGraphTitle(std::string_view v) { strGraphTitle = v; }
  int32_t GraphDataType() const override { return lngGraphDataType; }
  void SetGraphDataType(int32_t v) { lngGraphDataType = v; }
  int32_t GraphSignal() const { return lngGraphSignal; }
  void SetGraphSignal(int32_t v) { lngGraphSignal = v; }
  int32_t GraphType() const override { return lngGraphType; }
  void SetGraphType(int32_t v) { lngGraphType = v; }
  int32_t GraphMode() const { return lngGraphMode; }
  void SetGraphMode(int32_t v) { lngGraphMode = v; }
  int32_t GraphAxis() const { return lngGraphAxis; }
  // Stores the choice and shows the axes it names.
  void SetGraphAxis(int32_t v);
  int32_t GraphPhaseTransition() const { return lngGraphPhaseTransition; }
  void SetGraphPhaseTransition(int32_t v) { lngGraphPhaseTransition = v; }
  bool GraphRaw() const { return lngGraphRaw; }
  void SetGraphRaw(bool v) { lngGraphRaw = v; }
  int32_t ZoomOrigin() const { return lngZoomOrigin; }
  void SetZoomOrigin(int32_t v) { lngZoomOrigin = v; }
  double ZoomValue() const { return dblZoomValue; }
  void SetZoomValue(double v) { dblZoomValue = v; }
  int32_t ZoomType() const { return lngZoomType; }
  void SetZoomType(int32_t v) { lngZoomType = v; }

  // The "GraphDescriptor" block named Name with the axes as "Axis" blocks "1" and "2"; SaveOptions
  // changes nothing in the text.
  void SaveToFile(clsFile& File, std::string_view Name, int32_t SaveOptions = 0) const;
  // Reads the block after its opening line up to "!GraphDescriptor" or the end of the file, with
  // two new axes; returns the name of an opening line met inside, else "". A value that does not
  // convert raises the conversion error naming the line and leaves the descriptor and its axes as
  // they were.
  std::string ReadFromFile(clsFile& File);
  // The eleven properties, then two new axes with Val's eleven persisted axis fields.
  void CopyFrom(const clsGraphDescriptor& Val);

  // The measurement-type mask of the data view GS uses; 0 for 0 and outside 1 ... 37.
  static int32_t GraphSignalToMeasurementType(int32_t GS);
  // Data type, view (Signal, or the data type's default view when 0) and that view's title, chart,
  // mode, axis choice, axes and zoom, on two new axes. GraphRaw and GraphPhaseTransition stay.
  void SetDefaults(int32_t DataType, int32_t Signal = 0) override;
  // Both axes and the zoom fields as mode Mode (0 ... 3) has them; nothing for another mode.
  void SetAxisDefaults(int32_t Mode);

 private:
  void ShowAxes(int32_t Value);
  // The scalar fields of another descriptor, taken as they are.
  void TakeFields(const clsGraphDescriptor& Val);
  std::string ReadBlock(clsFile& File);
  static void SaveAxis(clsFile& File, std::string_view Name, int32_t SaveOptions, const clsAxis& Axis);
  static std::string ReadAxis(clsFile& File, clsAxis& Axis);
  static void CopyAxis(const clsAxis& Source, clsAxis& Target);
};
