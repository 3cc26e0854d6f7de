#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "calibration/clsVNACalSet.h"
#include "instrument/clsVNASweep.h"

class clsVNADataSet;
class clsVNAMeasurement;

// What the measurement engine sees of a graph and of the display channel that feeds it. The
// graph views build on this folder, so they implement these interfaces (clsGraphDescriptor,
// clsDisplayChannel) and the program installs a factory; the engine never names the classes.

// How a graph shows its data.
class IGraphDescriptor {
 public:
  virtual ~IGraphDescriptor() = default;
  // 1 rectangular, 2 Smith, 3 polar, 4 tree of values.
  virtual int32_t GraphType() const = 0;
  // 0 none, 1 calibration, 2 reflection, 3 transmission, 4 level.
  virtual int32_t GraphDataType() const = 0;
  // Title, view and axes for DataType (as GraphDataType); Signal 0 takes the data type's
  // default view.
  virtual void SetDefaults(int32_t DataType, int32_t Signal = 0) = 0;
};

// The content of one graph: which calibration set (ParamIndex, 1-based position in each data
// set's CalSets) of which data sets it shows.
class IDisplayChannel {
 public:
  using Ptr = std::shared_ptr<IDisplayChannel>;
  using DataSetList = std::vector<std::shared_ptr<clsVNADataSet>>;

  // At most this many data sets per channel; more raise kTooManyTracesText.
  static constexpr size_t kMaxDataSets = 20;
  static constexpr const char* kTooManyTracesText = "Too many traces to display";

  virtual ~IDisplayChannel() = default;

  virtual std::string Key() const = 0;
  virtual void SetKey(const std::string& Val) = 0;
  // 1-based position of the calibration set shown; 0 shows none.
  virtual int16_t ParamIndex() const = 0;
  virtual void SetParamIndex(int16_t Val) = 0;
  // 1 = instrument data.
  virtual int32_t DeviceMode() const = 0;
  virtual void SetDeviceMode(int32_t Val) = 0;
  // The owning measurement (none: unbound). A back-reference: the caller keeps the measurement
  // alive while the channel is bound to it.
  virtual void SetVNAMeasurement(clsVNAMeasurement* Val) = 0;
  // The channel's own descriptor, the same object on every call.
  virtual IGraphDescriptor& GraphDescriptor() = 0;
  // In device mode 1 the calibration set at ParamIndex of data set Index (1-based) of the
  // channel's data sets; otherwise, or where there is none, none.
  virtual clsVNACalSet::Ptr CalSet(int32_t Index) const = 0;
  // Stores both (either may be none or empty) and follows each data set's DataChannelAction.
  // More than kMaxDataSets data sets raise kTooManyTracesText; the first kMaxDataSets stay bound.
  virtual void InitVNAMeasurement(const SweepPtr& Sweep, const DataSetList& DataSets) = 0;
};

// Makes a new, unbound display channel with default graph settings.
using DisplayChannelFactory = std::function<IDisplayChannel::Ptr()>;

// The program installs the graph views' factory once at start-up (an empty one uninstalls);
// tests install their own.
void SetDisplayChannelFactory(DisplayChannelFactory Factory);
// A new channel from the installed factory; none installed (or a factory giving none) raises
// Object not set (91).
IDisplayChannel::Ptr NewDisplayChannelObject();
