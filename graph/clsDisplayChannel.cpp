/*
 * Holds the model behind one graph and passes the events of its data sets on to that graph.
 * InitVNAMeasurement and CopyAllFrom bind each data set to a numbered slot, and each slot's
 * subscription calls ForwardDataChannelAction. That method keeps only events for the calibration
 * set at ParamIndex and, for new data, those the view's mask covers, then raises
 * DataChannelActionEvent. CopyFrom copies settings and CopyAllFrom adds the measurement, sweep,
 * data sets and frozen memories. SaveToFile and ReadFromFile write and read the "DisplayChannel"
 * block, whose nested blocks go to their own readers; ReadFromFile takes the result over only
 * after the whole block has read.
 */
#include "graph/clsDisplayChannel.h"

#include <string>
#include <vector>

#include "foundation/clsFile.h"
#include "foundation/modHelpers.h"
#include "foundation/modVNAFuncs.h"
#include "platform/Error.h"
#include "platform/Numeric.h"
#include "plot/PlotBlocks.h"

namespace {

constexpr const char* kTag = "DisplayChannel";
constexpr const char* kSource = "clsDisplayChannel";
// Source passed to PlotBlocks::Convert, so a value that fails to convert raises an error naming
// this reader and the line.
constexpr const char* kReadSource = "clsDisplayChannel.ReadFromFile";
// Plot blocks inside a channel always carry these save options.
constexpr int32_t kPlotSaveOptions = 1;

// Finds the key anywhere in the line, not only at its start, so the order of the tests in
// ReadFromFile decides which key wins.
bool Has(std::string_view line, std::string_view key) { return line.find(key) != std::string_view::npos; }

// A data set's Param as a 32-bit number; false when it holds none.
bool ParamNumber(const std::any& p, int32_t& out) {
  // Tries the alternatives in a fixed order. Reals are converted with CLng and a Boolean becomes
  // -1 or 0, so a double 6.0 gives 6 and true gives -1. A string goes through CLng, and an error
  // it raises is caught by the caller's catch-all.
  if (const auto* v = std::any_cast<int32_t>(&p)) out = *v;
  else if (const auto* v16 = std::any_cast<int16_t>(&p)) out = *v16;
  else if (const auto* v64 = std::any_cast<int64_t>(&p)) out = NarrowI32(*v64);
  else if (const auto* b = std::any_cast<uint8_t>(&p)) out = *b;
  else if (const auto* d = std::any_cast<double>(&p)) out = CLng(*d);
  else if (const auto* f = std::any_cast<float>(&p)) out = CLng(static_cast<double>(*f));
  else if (const auto* t = std::any_cast<bool>(&p)) out = *t ? -1 : 0;
  else if (const auto* s = std::any_cast<std::string>(&p)) out = CLng(std::string_view(*s));
  else return false;
  return true;
}

// Code 0 with this class as source; raised by SetDataSetSlot for any index outside 1 ...
// kMaxTraces.
Error TooManyTraces() { return Error::Object(0, kSource, "Too many traces to display"); }

}  // namespace

// Signal 0 lets SetDefaults pick the default view for data type 3.
clsDisplayChannel::clsDisplayChannel() : m_graphDescriptor(std::make_shared<clsGraphDescriptor>()) {
  m_graphDescriptor->SetDefaults(3, 0);
}

clsDisplayChannel::~clsDisplayChannel() = default;

// ---------------------------------------------------------------- properties

clsVNACalSet::Ptr clsDisplayChannel::CalSet(int32_t Index) const {
  // In a device mode other than 1, with no data sets, or with an Index outside 1 ... Count, the
  // answer is none; Index is 1-based like the collection.
  if (m_deviceMode != 1 || !m_dataSets || Index < 1 || Index > m_dataSets->Count()) return nullptr;
  const clsVNADataSet::Ptr& ds = m_dataSets->Item(Index);
  return ds ? ds->CalSet(static_cast<int32_t>(m_paramIndex)) : nullptr;
}

void clsDisplayChannel::SetVNAMeasurement(clsVNAMeasurement* v) {
  // A different pointer releases the copy CopyAllFrom made. Setting that same copy again keeps it,
  // because the test runs before m_measurement changes.
  if (v != m_ownMeasurement.get()) m_ownMeasurement.reset();
  m_measurement = v;
}

void clsDisplayChannel::SetGraphDescriptor(clsGraphDescriptor::Ptr v) {
  // Refusing none keeps GraphDescriptor() free to dereference without a check.
  if (!v) throw Error::Runtime(RtErr::ObjectNotSet, kSource);
  m_graphDescriptor = std::move(v);
}

void clsDisplayChannel::SetMatchCircuit(clsMatchCircuit::Ptr v) {
  BindMatchCircuit(std::move(v));
  // Only this setter raises action 3 by itself; CopyFrom and ReadFromFile bind through
  // BindMatchCircuit and stay silent.
  RaiseAction(0, ActionMatchChanged, 0);
}

void clsDisplayChannel::BindMatchCircuit(clsMatchCircuit::Ptr v) {
  // The old subscription goes first, so a replaced network's Update no longer reaches this
  // channel. The lambda captures this, which is why the subscription is a member that dies with
  // the channel.
  m_matchSubscription.Reset();
  m_matchCircuit = std::move(v);
  if (m_matchCircuit)
    m_matchSubscription = m_matchCircuit->UpdateEvent.Subscribe([this] { RaiseAction(0, ActionMatchChanged, 0); });
}

size_t clsDisplayChannel::MemorySlot(int16_t Index) {
  // Maps 1 ... 3 to array slots 0 ... 2, so 3 gives 2; 0 or 4 raises Subscript out of range.
  if (Index < 1 || Index > kMaxMemories) throw Error::Runtime(RtErr::SubscriptOutOfRange, kSource);
  return static_cast<size_t>(Index - 1);
}

const clsDisplayChannel::Ptr& clsDisplayChannel::MemoryChannel(int16_t Index) const {
  return m_memories[MemorySlot(Index)];
}

void clsDisplayChannel::SetMemoryChannel(int16_t Index, Ptr v) {
  m_memories[MemorySlot(Index)] = std::move(v);
  // Raises action 7 with the memory index even when v is none or unchanged.
  RaiseAction(Index, ActionMemoryChanged, 0);
}

// ---------------------------------------------------------------- slots and events

void clsDisplayChannel::SetDataSetSlot(int32_t Index, const clsVNADataSet::Ptr& DataSet) {
  // Slot 21 raises here, so InitVNAMeasurement, binding in order, keeps the first 20.
  if (Index < 1 || Index > kMaxTraces) throw TooManyTraces();
  auto& slot = m_slots[static_cast<size_t>(Index - 1)];
  // Resetting first means a slot never listens to two data sets; a none DataSet leaves it empty.
  slot.Reset();
  if (DataSet)
    slot = DataSet->DataChannelAction.Subscribe(
        [this, Index](const std::string& SName, int32_t Action, const std::any& Param) {
          // Index is captured by value, so each event carries the slot (trace) that raised it.
          ForwardDataChannelAction(Index, SName, Action, Param);
        });
}

void clsDisplayChannel::EmptySlots() {
  // Unsubscribes every slot without raising an action.
  for (auto& slot : m_slots) slot.Reset();
}

void clsDisplayChannel::ForwardDataChannelAction(int32_t Index, const std::string& SName, int32_t Action,
                                                 const std::any& Param) {
  // The graph is told only what concerns its path and view; whatever goes wrong on the way
  // (a data set or calibration set gone, a Param that is no number, a failing handler) drops
  // the event, so a correction run is never broken by a graph.
  try {
    // Checked against the data sets held now, since they may have changed after the slot was
    // bound.
    if (!m_dataSets || Index < 1 || Index > m_dataSets->Count()) return;
    const clsVNADataSet::Ptr ds = m_dataSets->Item(Index);
    if (!ds) return;
    const clsVNACalSet::Ptr cs = ds->CalSet(static_cast<int32_t>(m_paramIndex));
    // An event passes only when its SName matches the calibration set shown at ParamIndex.
    if (!cs || SName != cs->SName()) return;
    int32_t param = 0;
    if (!ParamNumber(Param, param)) return;
    if (Action == ActionNewData) {
      const int32_t mask = clsGraphDescriptor::GraphSignalToMeasurementType(m_graphDescriptor->GraphSignal());
      // New data pass only when Param shares a bit with the view's mask. With mask 6 and Param 4
      // the event passes; with Param 1 it is dropped. A view with mask 0 drops every new-data
      // event.
      if ((mask & param) == 0) return;
    }
    RaiseAction(static_cast<int16_t>(Index), Action, param);
  } catch (...) {
  }
}

void clsDisplayChannel::InitVNAMeasurement(const SweepPtr& Sweep, const DataSetList& DataSets) {
  m_sweep = Sweep;
  // An empty list leaves m_dataSets none rather than an empty collection; CalSet and
  // ForwardDataChannelAction treat that as unbound.
  m_dataSets = nullptr;
  if (!DataSets.empty()) {
    m_dataSets = std::make_shared<DataSetCollection>();
    for (const clsVNADataSet::Ptr& ds : DataSets) m_dataSets->Add(ds);
  }
  // Emptying all slots first stops slots left over from a longer earlier list. With 5 data sets
  // before and 3 now, slots 4 and 5 fall silent.
  EmptySlots();
  // A 21st data set raises here, and NewSettings and action 2 are then skipped.
  for (size_t k = 0; k < DataSets.size(); ++k) SetDataSetSlot(static_cast<int32_t>(k + 1), DataSets[k]);
  m_newSettings = true;
  RaiseAction(0, ActionBound, 0);
}

// ---------------------------------------------------------------- copies

std::shared_ptr<clsDisplayChannel::PlotCollection> clsDisplayChannel::ImportPlots(
    std::shared_ptr<PlotCollection> DestPlots, const std::shared_ptr<PlotCollection>& SrcPlots) {
  // With a source that is none or empty, the destination comes back as it was, even when it is
  // none.
  if (!SrcPlots || SrcPlots->Empty()) return DestPlots;
  if (!DestPlots || DestPlots->Empty()) {
    auto made = std::make_shared<PlotCollection>();
    for (const clsPlot::Ptr& src : *SrcPlots) {
      auto p = std::make_shared<clsPlot>();
      if (src) p->CopyFrom(*src);
      // A none source entry still adds a default plot, so the new collection keeps the source's
      // positions.
      made->Add(p, src ? std::string_view(src->Key) : std::string_view());
    }
    return made;
  }
  // Laid over the traces the destination already has; nothing is added or removed.
  for (int32_t i = 1; i <= SrcPlots->Count(); ++i) {
    // A failing lookup raises Error, which is caught per plot, so only the plot without a
    // counterpart is skipped.
    try {
      const clsPlot::Ptr& src = SrcPlots->Item(i);
      if (!src) continue;
      const clsPlot::Ptr& dst = src->Key.empty() ? DestPlots->Item(i) : DestPlots->Item(std::string_view(src->Key));
      if (dst) dst->CopyFrom(*src);
    } catch (const Error&) {
    }
  }
  return DestPlots;
}

void clsDisplayChannel::CopyFrom(const clsDisplayChannel& Val) {
  // Without this guard the clearing below would wipe Val's own data sets and memories before they
  // were read.
  if (&Val == this) return;
  m_dataSets = nullptr;
  EmptySlots();
  // Each of the three memories is emptied through the setter, raising action 7 once per index.
  for (int16_t i = 1; i <= kMaxMemories; ++i) SetMemoryChannel(i, nullptr);
  m_key = Val.m_key;
  m_paramIndex = Val.m_paramIndex;
  m_deviceMode = Val.m_deviceMode;
  // The descriptor object stays the same, so references from GraphDescriptor() stay valid; its
  // fields and new axes come from Val.
  m_graphDescriptor->CopyFrom(*Val.m_graphDescriptor);
  if (Val.m_plotDescriptor) {
    auto pd = std::make_shared<clsPlotDescriptor>();
    pd->CopyFrom(*Val.m_plotDescriptor);
    m_plotDescriptor = pd;
  } else {
    m_plotDescriptor = nullptr;
  }
  if (Val.m_matchCircuit) {
    auto mc = std::make_shared<clsMatchCircuit>();
    mc->CopyFrom(*Val.m_matchCircuit);
    // Binds a private copy without action 3, so an Update of Val's network no longer reaches this
    // channel.
    BindMatchCircuit(mc);
  } else {
    BindMatchCircuit(nullptr);
  }
  m_plots = ImportPlots(m_plots, Val.m_plots);
}

void clsDisplayChannel::CopyAllFrom(const clsDisplayChannel& DC, bool NotLive) {
  if (&DC == this) return;
  // CopyFrom has already emptied data sets, slots and memories, and they are rebuilt below.
  CopyFrom(DC);
  if (DC.m_measurement) {
    auto m = std::make_shared<clsVNAMeasurement>(DC.m_measurement->VNACommand());
    m->CopyFrom(*DC.m_measurement);
    m_ownMeasurement = m;
    // Points into the owned copy; SetVNAMeasurement releases it once another measurement is set.
    m_measurement = m.get();
  } else {
    m_ownMeasurement = nullptr;
    m_measurement = nullptr;
  }
  m_sweep = DC.m_sweep ? DC.m_sweep->GetCopy() : nullptr;
  // An absent source still gives an empty collection here, unlike InitVNAMeasurement.
  m_dataSets = std::make_shared<DataSetCollection>();
  if (DC.m_dataSets) {
    int32_t k = 0;
    for (const clsVNADataSet::Ptr& ds : *DC.m_dataSets) {
      clsVNADataSet::Ptr mine = ds;
      // Without NotLive the same objects are shared, so their new data keep arriving through the
      // slots.
      if (NotLive && ds) mine = ds->GetCopy();
      m_dataSets->Add(mine);
      // k counts every entry, including none entries, so slot numbers match positions. A 21st
      // raises, which skips the memories and NewSettings.
      SetDataSetSlot(++k, mine);
    }
  }
  // Memories are always frozen; each is complete before the graph hears of it.
  for (int16_t i = 1; i <= kMaxMemories; ++i) {
    const Ptr& src = DC.m_memories[static_cast<size_t>(i - 1)];
    if (!src) {
      SetMemoryChannel(i, nullptr);
      continue;
    }
    auto memory = std::make_shared<clsDisplayChannel>();
    // Recursive with NotLive true, so a memory's own memories are frozen copies as well.
    memory->CopyAllFrom(*src, true);
    SetMemoryChannel(i, memory);
  }
  m_newSettings = true;
}

// ---------------------------------------------------------------- the block

void clsDisplayChannel::SaveToFile(clsFile& File, std::string_view Name, int32_t SaveOptions) const {
  using namespace modVNAFuncs;
  WriteBlockStart(File, kTag, Name);
  WriteText(File, "Key", m_key);
  WriteInt(File, "DeviceMode", m_deviceMode);
  WriteInt(File, "ParamIndex", m_paramIndex);
  // Optional nested blocks are left out when absent; the reader finds each by its key, whatever
  // its order.
  if (m_plotDescriptor) m_plotDescriptor->SaveToFile(File, Name, SaveOptions);
  if (m_matchCircuit) m_matchCircuit->SaveToFile(File, Name, SaveOptions);
  m_graphDescriptor->SaveToFile(File, Name, SaveOptions);
  if (m_plots)
    for (const clsPlot::Ptr& p : *m_plots)
      if (p) p->SaveToFile(File, Name, kPlotSaveOptions);
  WriteBlockEnd(File, kTag);
}

std::string clsDisplayChannel::ReadFromFile(clsFile& File) {
  // Everything is read apart and taken over once the whole block has read.
  auto descriptor = std::make_shared<clsGraphDescriptor>();
  descriptor->SetDefaults(3, 0);
  clsPlotDescriptor::Ptr plotDescriptor;
  clsMatchCircuit::Ptr match;
  std::shared_ptr<PlotCollection> plots;
  // Defaults that stand when the block lacks the line.
  int32_t deviceMode = 1;
  int16_t paramIndex = 0;
  std::string key, name;
  while (!File.EndOfFile()) {
    const std::string line = File.ReadLine();
    const std::vector<std::string> words = modVNAFuncs::Words(line);
    // A line with a single word leaves the value it would set unchanged.
    const bool valued = words.size() >= 2;
    const std::string second = valued ? words[1] : std::string();
    // Substring tests in a fixed order; the first key the line holds decides.
    if (Has(line, "DisplayChannel ")) {
      if (valued) name = second;
    } else if (Has(line, "Key ")) {
      if (valued) key = second;
    } else if (Has(line, "PlotDescriptor ")) {
      auto pd = std::make_shared<clsPlotDescriptor>();
      // The nested reader consumes lines through its own end; a later PlotDescriptor block
      // replaces an earlier one.
      pd->ReadFromFile(File);
      plotDescriptor = pd;
    } else if (Has(line, "GraphDescriptor ")) {
      // The descriptor reads into a copy of itself and commits only when its block is complete.
      descriptor->ReadFromFile(File);
    } else if (Has(line, "MatchCircuit ")) {
      auto mc = std::make_shared<clsMatchCircuit>();
      mc->ReadFromFile(File);
      match = mc;
    } else if (Has(line, "CalIndex ") || Has(line, "ParamIndex ")) {
      // "CalIndex " is taken as ParamIndex; a value that does not convert raises through Convert,
      // leaving the channel unchanged.
      if (valued) paramIndex = PlotBlocks::Convert(kReadSource, line, [&] { return CInt(std::string_view(second)); });
    } else if (Has(line, "DeviceMode ")) {
      if (valued) deviceMode = PlotBlocks::Convert(kReadSource, line, [&] { return CLng(std::string_view(second)); });
    } else if (Has(line, "Plot ")) {
      auto p = std::make_shared<clsPlot>();
      p->ReadFromFile(File);
      // Created at the first plot, so a block without plots leaves m_plots none.
      if (!plots) plots = std::make_shared<PlotCollection>();
      plots->Add(p);
    } else if (Has(line, "!DisplayChannel")) {
      break;
    } else {
      // Any other line goes to SkipFileBlock with the line itself.
      modVNAFuncs::SkipFileBlock(File, line);
    }
  }
  m_graphDescriptor = descriptor;
  m_plotDescriptor = plotDescriptor;
  BindMatchCircuit(match);
  m_sweep = nullptr;
  m_plots = plots;
  // The slots keep their subscriptions, but with m_dataSets none ForwardDataChannelAction drops
  // their events until data sets are bound again.
  m_dataSets = nullptr;
  m_deviceMode = deviceMode;
  m_paramIndex = paramIndex;
  m_newSettings = false;
  // A block without a Key line gets a new unique key.
  m_key = key.empty() ? NewUniqueId() : key;
  return name;
}

void InstallDisplayChannelFactory() {
  // Each channel the factory makes starts with the constructor's defaults.
  SetDisplayChannelFactory([]() -> IDisplayChannel::Ptr { return std::make_shared<clsDisplayChannel>(); });
}
