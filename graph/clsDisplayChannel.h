#pragma once

#include <any>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "data/clsMatchCircuit.h"
#include "graph/clsGraphDescriptor.h"
#include "instrument/clsVNASweep.h"
#include "measurement/DisplayChannel.h"
#include "measurement/clsVNADataSet.h"
#include "measurement/clsVNAMeasurement.h"
#include "platform/Collection.h"
#include "platform/Event.h"
#include "plot/clsPlot.h"
#include "plot/clsPlotDescriptor.h"

class clsFile;

// The model behind one graph: the measurement and data sets it shows (one trace per data set),
// their sweep, the calibration set shown of each (ParamIndex), what is shown (GraphDescriptor),
// the saved chart settings and traces, an optional matching network the data are seen through,
// and up to three frozen trace memories. It listens to up to 20 data sets, keeps the events of its
// own path (and, for new data, of the kinds its view uses) and passes them on to its graph.
// Saved inside a display set as a "DisplayChannel" block. One thread; not copyable (its
// subscriptions are bound to it), copies go through CopyFrom and CopyAllFrom.
class clsDisplayChannel : public IDisplayChannel {
 public:
  using Ptr = std::shared_ptr<clsDisplayChannel>;
  using DataSetCollection = Collection<clsVNADataSet::Ptr>;
  using PlotCollection = Collection<clsPlot::Ptr>;

  // Data sets a channel can listen to at once.
  static constexpr int32_t kMaxTraces = static_cast<int32_t>(kMaxDataSets);
  static constexpr int16_t kMaxMemories = 3;

  // Graph actions (Action of DataChannelActionEvent).
  static constexpr int32_t ActionCleared = 1;
  static constexpr int32_t ActionBound = 2;
  static constexpr int32_t ActionMatchChanged = 3;
  static constexpr int32_t ActionClosed = 4;
  static constexpr int32_t ActionNewData = 6;
  static constexpr int32_t ActionMemoryChanged = 7;

  // A descriptor set up for transmission data (view 9); everything else empty or zero.
  clsDisplayChannel();
  ~clsDisplayChannel() override;
  clsDisplayChannel(const clsDisplayChannel&) = delete;
  clsDisplayChannel& operator=(const clsDisplayChannel&) = delete;

  // To the one graph that shows the channel: TraceNr (a 1-based slot, a memory 1 ... 3, or 0),
  // Action (1 cleared, 2 data sets bound, 3 matching network changed, 4 trace closed, 6 new data,
  // 7 memory changed) and Param (for 6 the measurement-type mask of what changed, else 0).
  Event<int16_t, int32_t, int32_t> DataChannelActionEvent;

  // Sweeps the graph averages (below 2: none); neither saved nor copied.
  int16_t TraceAverage = 0;

  // ---- the "DisplayChannel" block ----
  // Key, DeviceMode, ParamIndex, the plot descriptor, the matching network, the graph descriptor
  // and one "Plot" block per trace (those always with save options 1); nested blocks carry Name.
  void SaveToFile(clsFile& File, std::string_view Name, int32_t SaveOptions) const;
  // Reads up to "!DisplayChannel" or the end of the file over a reset channel (descriptor of view
  // 9, device mode 1, no plot descriptor, network, sweep, traces or data sets); the older
  // "CalIndex" line gives ParamIndex. Returns the opening line's name when it was read here, else
  // "". A value that does not convert or a nested block that fails raises an error naming the
  // line, and the channel stays as it was. The slots, measurement, TraceAverage and memories stay.
  std::string ReadFromFile(clsFile& File);

  // ---- copies ----
  // The settings of Val: Key, ParamIndex, DeviceMode, a copy of its graph and plot descriptors and
  // matching network (bound without action 3), its traces laid over this channel's (ImportPlots).
  // Data sets and memories are emptied (each memory raises action 7).
  void CopyFrom(const clsDisplayChannel& Val);
  // CopyFrom, then a copy of DC's measurement and sweep, DC's data sets (the same objects, live,
  // or with NotLive copies, frozen) bound to the slots, and frozen copies of its memories. More
  // than 20 data sets raise "Too many traces to display" with the first 20 bound.
  void CopyAllFrom(const clsDisplayChannel& DC, bool NotLive = false);
  // SrcPlots laid over DestPlots: none of either is taken as empty; into an empty destination new
  // copies (keyed by their non-empty keys) are made; otherwise each source plot updates the
  // destination plot under its key, or at its position when it has no key, and one without a
  // counterpart is skipped. Returns the (possibly new) destination.
  static std::shared_ptr<PlotCollection> ImportPlots(std::shared_ptr<PlotCollection> DestPlots,
                                                     const std::shared_ptr<PlotCollection>& SrcPlots);

  // ---- binding ----
  // Stores both (either may be none or empty), binds the data sets in order to slots 1, 2, ...,
  // then NewSettings and action 2. A 21st data set raises "Too many traces to display" with the
  // first 20 bound and no action.
  void InitVNAMeasurement(const SweepPtr& Sweep, const DataSetList& DataSets) override;

  // ---- properties ----
  // The channel's key in its display set; a block read without one gets a new unique key.
  std::string Key() const override { return m_key; }
  void SetKey(const std::string& Val) override { m_key = Val; }
  // 1 network-analyser data, the only mode in which CalSet answers; 0 at creation.
  int32_t DeviceMode() const override { return m_deviceMode; }
  void SetDeviceMode(int32_t v) override { m_deviceMode = v; }
  // The measurement whose data are shown: the owner's (a back-reference), or the channel's own
  // copy after CopyAllFrom.
  clsVNAMeasurement* VNAMeasurement() const { return m_measurement; }
  void SetVNAMeasurement(clsVNAMeasurement* v) override;
  // In device mode 1 the calibration set at ParamIndex of data set Index (1-based); none in other
  // modes and where there is no such data set or calibration set.
  clsVNACalSet::Ptr CalSet(int32_t Index) const override;
  // The data sets shown (none when unbound).
  const std::shared_ptr<DataSetCollection>& DataSets() const { return m_dataSets; }
  const SweepPtr& Sweep() const { return m_sweep; }
  void SetSweep(SweepPtr v) { m_sweep = std::move(v); }
  // Never none: the set refuses none with Object not set (91).
  clsGraphDescriptor& GraphDescriptor() override { return *m_graphDescriptor; }
  const clsGraphDescriptor& GraphDescriptor() const { return *m_graphDescriptor; }
  const clsGraphDescriptor::Ptr& GraphDescriptorPtr() const { return m_graphDescriptor; }
  void SetGraphDescriptor(clsGraphDescriptor::Ptr v);
  const clsPlotDescriptor::Ptr& PlotDescriptor() const { return m_plotDescriptor; }
  void SetPlotDescriptor(clsPlotDescriptor::Ptr v) { m_plotDescriptor = std::move(v); }
  const std::shared_ptr<PlotCollection>& Plots() const { return m_plots; }
  void SetPlots(std::shared_ptr<PlotCollection> v) { m_plots = std::move(v); }
  // Position of the calibration set shown within each data set.
  int16_t ParamIndex() const override { return m_paramIndex; }
  void SetParamIndex(int16_t v) override { m_paramIndex = v; }
  // The network may be shared by several channels; setting it raises action 3, as does its Update.
  const clsMatchCircuit::Ptr& MatchCircuit() const { return m_matchCircuit; }
  void SetMatchCircuit(clsMatchCircuit::Ptr v);
  int16_t MaxMemories() const { return kMaxMemories; }
  // Memory 1 ... 3 (none when empty); setting raises action 7 with the index. Another index raises
  // Subscript out of range (9).
  const Ptr& MemoryChannel(int16_t Index) const;
  void SetMemoryChannel(int16_t Index, Ptr v);
  // True while the graph must rebuild its chart before the next data update.
  bool NewSettings() const { return m_newSettings; }
  void SetNewSettings(bool v) { m_newSettings = v; }

 private:
  // Slot Index (1 ... 20) listens to DataSet (none empties it); another index raises "Too many
  // traces to display".
  void SetDataSetSlot(int32_t Index, const clsVNADataSet::Ptr& DataSet);
  void EmptySlots();
  // An event of the data set in slot Index, passed on when it is for this channel's path and,
  // for new data, for the kinds of data the view uses; anything amiss drops it.
  void ForwardDataChannelAction(int32_t Index, const std::string& SName, int32_t Action, const std::any& Param);
  // Holds the network and follows its Update, without an event of its own.
  void BindMatchCircuit(clsMatchCircuit::Ptr v);
  void RaiseAction(int16_t TraceNr, int32_t Action, int32_t Param) { DataChannelActionEvent(TraceNr, Action, Param); }
  static size_t MemorySlot(int16_t Index);

  std::string m_key;
  int32_t m_deviceMode = 0;
  int16_t m_paramIndex = 0;
  bool m_newSettings = false;
  clsGraphDescriptor::Ptr m_graphDescriptor;
  clsVNAMeasurement* m_measurement = nullptr;
  // The frozen copy CopyAllFrom made, owned by this channel.
  clsVNAMeasurement::Ptr m_ownMeasurement;
  SweepPtr m_sweep;
  clsPlotDescriptor::Ptr m_plotDescriptor;
  std::shared_ptr<PlotCollection> m_plots;
  std::array<Ptr, kMaxMemories> m_memories;
  std::shared_ptr<DataSetCollection> m_dataSets;
  clsMatchCircuit::Ptr m_matchCircuit;
  Event<>::Subscription m_matchSubscription;
  std::array<Event<const std::string&, int32_t, const std::any&>::Subscription, kMaxTraces> m_slots;
};

// Makes clsDisplayChannel the channel the measurement engine creates; the program calls it once
// at start-up.
void InstallDisplayChannelFactory();
