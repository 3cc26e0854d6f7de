// The display channel: its 20 slots and the events it passes on, binding and copies, memories,
// the matching network, the factory, and the "DisplayChannel" block.
#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

#include "graph/clsDisplayChannel.h"
#include "measurement/DisplayChannel.h"
#include "platform/Error.h"
#include "tests/graph/GraphTestSupport.h"
#include "tests/support/ErrorOf.h"

namespace {

using Heard = std::tuple<int16_t, int32_t, int32_t>;

// What a channel tells its graph, in order.
struct Listener {
  // The handler appends each (slot or code, action, payload) triple the channel raises to heard,
  // in the order raised, so tests can compare whole sequences.
  explicit Listener(clsDisplayChannel& dc)
      : sub(dc.DataChannelActionEvent.Subscribe(
            [this](int16_t t, int32_t a, int32_t p) { heard.emplace_back(t, a, p); })) {}
  // Hands back everything heard so far and leaves heard empty, so each check sees only the events
  // since the previous Take; tests also call it just to discard events that binding or copying
  // raised.
  std::vector<Heard> Take() { return std::exchange(heard, {}); }
  std::vector<Heard> heard;
  Event<int16_t, int32_t, int32_t>::Subscription sub;
};

// A data set with a reflection set "S11" (position 1) and a transmission set "S21" (position 2).
clsVNADataSet::Ptr TwoPathDataSet() {
  // Set 1 is the reflection set and set 2 the transmission set; a channel's ParamIndex picks
  // between them by that position.
  auto ds = std::make_shared<clsVNADataSet>();
  const auto s11 = ds->AddCalSet("S11");
  s11->MeasurementType = VNAMeasType::Reflection;
  s11->GeneratorPort = 1;
  const auto s21 = ds->AddCalSet("S21");
  s21->MeasurementType = VNAMeasType::Transmission;
  s21->MeasurePort = 2;
  s21->GeneratorPort = 1;
  return ds;
}

// Each data set is built separately, so a slot can be identified by which set raised an event.
IDisplayChannel::DataSetList DataSets(size_t n) {
  IDisplayChannel::DataSetList list;
  for (size_t i = 0; i < n; ++i) list.push_back(TwoPathDataSet());
  return list;
}

// Action 6 with an int32_t mask; the tests show an int16_t payload passing the same way, while a
// payload holding no number is dropped.
void NewData(const clsVNADataSet::Ptr& ds, const std::string& sname, int32_t mask) {
  ds->DataChannelAction.Raise(sname, 6, std::any(mask));
}

// A channel on the reflection path (set 1) with the Return Loss view.
std::shared_ptr<clsDisplayChannel> ReflectionChannel() {
  // Device mode 1 is needed for CalSet to answer at all, as CalSetAnswersInDeviceModeOneOnly
  // shows.
  auto dc = std::make_shared<clsDisplayChannel>();
  dc->SetDeviceMode(1);
  dc->SetParamIndex(1);
  dc->GraphDescriptor().SetDefaults(2);
  return dc;
}

}  // namespace

TEST(DisplayChannel, ANewChannelShowsTransmission) {
  clsDisplayChannel dc;
  EXPECT_EQ(dc.GraphDescriptor().GraphSignal(), 9);
  EXPECT_EQ(dc.GraphDescriptor().GraphDataType(), 3);
  EXPECT_EQ(dc.DeviceMode(), 0);
  EXPECT_EQ(dc.ParamIndex(), 0);
  EXPECT_EQ(dc.Key(), "");
  EXPECT_FALSE(dc.NewSettings());
  EXPECT_EQ(dc.MaxMemories(), 3);
  EXPECT_EQ(dc.DataSets(), nullptr);
  // Nulling the descriptor is refused with ObjectNotSet.
  EXPECT_EQ(ErrorOf([&] { dc.SetGraphDescriptor(nullptr); }), RtErr::ObjectNotSet);
}

TEST(DisplayChannel, TwentyDataSetsBindAndATwentyFirstIsRefused) {
  auto dc = ReflectionChannel();
  Listener graph(*dc);
  const auto twenty = DataSets(20);
  dc->InitVNAMeasurement(nullptr, twenty);
  // Binding reports itself once, as action 2 with code and payload 0, and marks the channel as
  // having new settings.
  EXPECT_EQ(graph.Take(), (std::vector<Heard>{{0, 2, 0}}));
  EXPECT_TRUE(dc->NewSettings());
  EXPECT_EQ(dc->DataSets()->Count(), 20);

  dc->SetNewSettings(false);
  const auto more = DataSets(21);
  std::string source, description;
  // The refusal leaves the first twenty sets of the new list bound in slots 1 to 20 in place of
  // the old ones, with no event and NewSettings left false; the twenty-first gets no slot and is
  // not heard.
  EXPECT_EQ(ErrorOf([&] { dc->InitVNAMeasurement(nullptr, more); }, &source, &description), ObjectErrorBase + 0);
  EXPECT_EQ(source, "clsDisplayChannel");
  EXPECT_EQ(description, "Too many traces to display");
  EXPECT_TRUE(graph.Take().empty());
  EXPECT_FALSE(dc->NewSettings());
  // Slots 1 to 20 deliver, each with its own number; the old binding no longer does.
  for (size_t k = 0; k < 21; ++k) NewData(more[k], "S11", 1);
  std::vector<Heard> expected;
  for (int16_t k = 1; k <= 20; ++k) expected.emplace_back(k, 6, 1);
  EXPECT_EQ(graph.Take(), expected);
  NewData(twenty[0], "S11", 1);
  EXPECT_TRUE(graph.Take().empty());
  // The old set is no longer subscribed at all, not just filtered out.
  EXPECT_FALSE(twenty[0]->DataChannelAction.HasHandlers());
}

// A reflection channel bound to two sets: an event passes only if its set name matches the shown
// path exactly and, for action 6, its mask holds a kind the view takes.
TEST(DisplayChannel, OnlyTheShownPathAndTheViewsKindsOfDataPass) {
  auto dc = ReflectionChannel();
  const auto sets = DataSets(2);
  dc->InitVNAMeasurement(nullptr, sets);
  Listener graph(*dc);
  NewData(sets[1], "S21", 2);     // another path of the data set
  NewData(sets[1], "S11", 2);     // transmission data on a reflection view
  NewData(sets[1], "s11", 1);     // names compare with case
  // A mask mixing kinds passes when it holds the one the view takes, and reaches the graph
  // unchanged.
  NewData(sets[1], "S11", 0x1000003);
  sets[0]->DataChannelAction.Raise("S11", 6, std::any(std::string("no number")));
  sets[0]->DataChannelAction.Raise("S11", 6, std::any(int16_t{1}));
  sets[0]->DataChannelAction.Raise("S21", 1, std::any(int16_t{0}));
  sets[0]->DataChannelAction.Raise("S11", 4, std::any(int16_t{0}));
  sets[1]->DataChannelAction.Raise("S11", 1, std::any(int16_t{0}));
  // Traced: of the nine raises, only the mixed mask from set 2, the int16_t mask from set 1, and
  // the two non-6 actions on S11 (action 4 from set 1, action 1 from set 2) arrive; a zero payload
  // does not stop actions other than 6.
  EXPECT_EQ(graph.Take(), (std::vector<Heard>{{2, 6, 0x1000003}, {1, 6, 1}, {1, 4, 0}, {2, 1, 0}}));
  // A transmission view takes the transmission kinds only.
  dc->GraphDescriptor().SetDefaults(3);
  dc->SetParamIndex(2);
  NewData(sets[0], "S21", 1);
  NewData(sets[0], "S21", 2);
  // Mask 1 is now dropped and mask 2 passes, the reverse of the reflection view.
  EXPECT_EQ(graph.Take(), (std::vector<Heard>{{1, 6, 2}}));
}

TEST(DisplayChannel, EventsWhoseDataSetOrCalibrationSetIsGoneAreDropped) {
  auto dc = ReflectionChannel();
  const auto sets = DataSets(1);
  dc->InitVNAMeasurement(nullptr, sets);
  Listener graph(*dc);
  // An event whose ParamIndex names no calibration set in the data set is dropped without error.
  dc->SetParamIndex(5);  // no such calibration set
  NewData(sets[0], "S11", 1);
  dc->SetParamIndex(1);
  // Reading a block drops the data sets but leaves the slots.
  GraphBlockFiles files;
  // Unlike a failing read, a successful one unbinds the data sets, so the set below raises into
  // nothing.
  files.Read(Lines({"Key K1", "!DisplayChannel"}), [&](clsFile& f) { return dc->ReadFromFile(f); }, false);
  NewData(sets[0], "S11", 1);
  EXPECT_TRUE(graph.Take().empty());
  // A failing graph handler drops the event without breaking the data set's run.
  dc->InitVNAMeasurement(nullptr, sets);
  // Discards the action-2 event from binding again.
  graph.Take();
  auto thrower = dc->DataChannelActionEvent.Subscribe([](int16_t, int32_t, int32_t) { throw Error(5, "g", "x"); });
  // The handler's Error does not reach the data set that raised the event.
  EXPECT_NO_THROW(NewData(sets[0], "S11", 1));
}

TEST(DisplayChannel, ADestroyedOrUnboundChannelHearsNothing) {
  const auto sets = DataSets(3);
  {
    auto dc = ReflectionChannel();
    dc->InitVNAMeasurement(nullptr, sets);
    EXPECT_TRUE(sets[2]->DataChannelAction.HasHandlers());
    // Binding an empty list unsubscribes from every earlier set.
    dc->InitVNAMeasurement(nullptr, {});
    EXPECT_FALSE(sets[2]->DataChannelAction.HasHandlers());
    dc->InitVNAMeasurement(nullptr, sets);
  }
  // Destroying the bound channel leaves no handler on any set, and raising afterwards is harmless.
  for (const auto& ds : sets) EXPECT_FALSE(ds->DataChannelAction.HasHandlers());
  EXPECT_NO_THROW(NewData(sets[0], "S11", 1));
}

TEST(DisplayChannel, CalSetAnswersInDeviceModeOneOnly) {
  auto dc = ReflectionChannel();
  EXPECT_EQ(dc->CalSet(1), nullptr);
  const auto sets = DataSets(2);
  dc->InitVNAMeasurement(nullptr, sets);
  // CalSet(n) is the calibration set at ParamIndex of the nth bound data set; a position past the
  // bound sets gives null.
  EXPECT_EQ(dc->CalSet(2), sets[1]->CalSet(1));
  EXPECT_EQ(dc->CalSet(3), nullptr);
  dc->SetParamIndex(2);
  EXPECT_EQ(dc->CalSet(1)->SName(), "S21");
  dc->SetDeviceMode(0);
  EXPECT_EQ(dc->CalSet(1), nullptr);
}

TEST(DisplayChannel, MemoriesAndTheMatchingNetworkRaiseTheirActions) {
  clsDisplayChannel dc;
  Listener graph(dc);
  auto memory = std::make_shared<clsDisplayChannel>();
  // Setting memory slot 2 raises action 7 with code 2, the first expected event below.
  dc.SetMemoryChannel(2, memory);
  EXPECT_EQ(dc.MemoryChannel(2), memory);
  EXPECT_EQ(dc.MemoryChannel(1), nullptr);
  for (int16_t bad : {0, 4, -1}) {
    // Memory slots run from 1 to MaxMemories (3); 0, 4 and -1 raise SubscriptOutOfRange for both
    // getter and setter.
    EXPECT_EQ(ErrorOf([&] { dc.SetMemoryChannel(bad, memory); }), RtErr::SubscriptOutOfRange);
    EXPECT_EQ(ErrorOf([&] { (void)dc.MemoryChannel(bad); }), RtErr::SubscriptOutOfRange);
  }
  // One network shown by two graphs: both hear its updates; a replaced network is not followed.
  auto net = std::make_shared<clsMatchCircuit>();
  clsDisplayChannel other;
  Listener otherGraph(other);
  dc.SetMatchCircuit(net);
  other.SetMatchCircuit(net);
  net->Update();
  dc.SetMatchCircuit(std::make_shared<clsMatchCircuit>());
  net->Update();
  // Traced: dc hears setting net, its update and setting the replacement (three action-3 events);
  // other hears setting net and both updates, since it still follows net.
  EXPECT_EQ(graph.Take(), (std::vector<Heard>{{2, 7, 0}, {0, 3, 0}, {0, 3, 0}, {0, 3, 0}}));
  EXPECT_EQ(otherGraph.Take(), (std::vector<Heard>{{0, 3, 0}, {0, 3, 0}, {0, 3, 0}}));
}

TEST(DisplayChannel, CopyAllFromLiveSharesTheDataAndFrozenCopiesIt) {
  auto src = ReflectionChannel();
  src->SetKey("KSRC");
  const auto sets = DataSets(2);
  src->InitVNAMeasurement(nullptr, sets);
  auto mem = ReflectionChannel();
  mem->InitVNAMeasurement(nullptr, DataSets(1));
  src->SetMemoryChannel(1, mem);

  clsDisplayChannel live;
  Listener liveGraph(live);
  // A live copy takes the key and flags new settings, shares the source's data sets, and
  // subscribes to them itself.
  live.CopyAllFrom(*src);
  EXPECT_EQ(live.Key(), "KSRC");
  EXPECT_TRUE(live.NewSettings());
  EXPECT_EQ(live.DataSets()->Item(2), sets[1]);
  ASSERT_NE(live.MemoryChannel(1), nullptr);
  EXPECT_NE(live.MemoryChannel(1), mem);
  // Memory channels are copied deeply, down to their data sets.
  EXPECT_NE(live.MemoryChannel(1)->DataSets()->Item(1), mem->DataSets()->Item(1));
  EXPECT_EQ(live.MemoryChannel(1)->GraphDescriptor().GraphSignal(), 11);
  liveGraph.Take();
  NewData(sets[1], "S11", 1);
  // The copy hears the source's second set as its own slot 2.
  EXPECT_EQ(liveGraph.Take(), (std::vector<Heard>{{2, 6, 1}}));

  clsDisplayChannel frozen;
  Listener frozenGraph(frozen);
  // Frozen: the data sets are copied, so the source's sets no longer reach this channel, while
  // raises on its own copies do.
  frozen.CopyAllFrom(*src, true);
  EXPECT_NE(frozen.DataSets()->Item(1), sets[0]);
  EXPECT_EQ(frozen.DataSets()->Item(1)->CalSet(1)->SName(), "S11");
  frozenGraph.Take();
  NewData(sets[0], "S11", 1);
  EXPECT_TRUE(frozenGraph.Take().empty());
  frozen.DataSets()->Item(1)->DataChannelAction.Raise("S11", 6, std::any(int32_t{1}));
  EXPECT_EQ(frozenGraph.Take(), (std::vector<Heard>{{1, 6, 1}}));
  // A memory never follows live data.
  EXPECT_NE(frozen.MemoryChannel(1)->DataSets()->Item(1), mem->DataSets()->Item(1));
}

TEST(DisplayChannel, CopyAllFromCopiesTheMeasurementAndSweep) {
  clsVNAMeasurement measurement;
  auto sweep = std::make_shared<clsVNASweep>();
  sweep->Name = "Sweep A";
  clsDisplayChannel src;
  src.SetVNAMeasurement(&measurement);
  src.InitVNAMeasurement(sweep, {});
  clsDisplayChannel copy;
  // The measurement and sweep are copied into new objects that the copy holds; the sweep keeps its
  // name.
  copy.CopyAllFrom(src);
  ASSERT_NE(copy.VNAMeasurement(), nullptr);
  EXPECT_NE(copy.VNAMeasurement(), &measurement);
  ASSERT_NE(copy.Sweep(), nullptr);
  EXPECT_NE(copy.Sweep(), sweep);
  EXPECT_EQ(copy.Sweep()->Name, "Sweep A");
  EXPECT_EQ(copy.DataSets()->Count(), 0);
  // Binding it to another measurement lets its own copy go.
  copy.SetVNAMeasurement(&measurement);
  EXPECT_EQ(copy.VNAMeasurement(), &measurement);
  // Without a measurement or sweep the copy has none.
  copy.CopyAllFrom(clsDisplayChannel());
  EXPECT_EQ(copy.VNAMeasurement(), nullptr);
  EXPECT_EQ(copy.Sweep(), nullptr);
}

TEST(DisplayChannel, CopyFromTakesTheSettingsOnly) {
  auto src = ReflectionChannel();
  src->SetKey("KA");
  src->SetParamIndex(2);
  src->GraphDescriptor().Axis1->Max = 7;
  src->SetPlotDescriptor(std::make_shared<clsPlotDescriptor>());
  src->PlotDescriptor()->HZoomValue = 4;
  auto net = std::make_shared<clsMatchCircuit>();
  net->SeriesValue = 1e-9;
  src->SetMatchCircuit(net);
  src->InitVNAMeasurement(nullptr, DataSets(1));
  src->SetMemoryChannel(3, std::make_shared<clsDisplayChannel>());

  clsDisplayChannel dst;
  dst.SetMemoryChannel(1, std::make_shared<clsDisplayChannel>());
  dst.InitVNAMeasurement(nullptr, DataSets(1));
  const clsGraphDescriptor* ownDescriptor = &dst.GraphDescriptor();
  Listener graph(dst);
  // Copying settings raises action 7 once for each of the three memory slots, whichever slots are
  // filled on either side.
  dst.CopyFrom(*src);
  EXPECT_EQ(graph.Take(), (std::vector<Heard>{{1, 7, 0}, {2, 7, 0}, {3, 7, 0}}));
  EXPECT_EQ(dst.Key(), "KA");
  EXPECT_EQ(dst.ParamIndex(), 2);
  EXPECT_EQ(dst.DeviceMode(), 1);
  // The descriptor object stays the same; only its values change.
  EXPECT_EQ(&dst.GraphDescriptor(), ownDescriptor);
  EXPECT_EQ(dst.GraphDescriptor().Axis1->Max, 7);
  ASSERT_NE(dst.PlotDescriptor(), nullptr);
  EXPECT_NE(dst.PlotDescriptor(), src->PlotDescriptor());
  EXPECT_EQ(dst.PlotDescriptor()->HZoomValue, 4);
  ASSERT_NE(dst.MatchCircuit(), nullptr);
  EXPECT_NE(dst.MatchCircuit(), net);
  EXPECT_EQ(dst.MatchCircuit()->SeriesValue, 1e-9);
  // Settings copying unbinds the destination's own data sets and clears its memories rather than
  // copying the source's.
  EXPECT_EQ(dst.DataSets(), nullptr);
  EXPECT_EQ(dst.MemoryChannel(3), nullptr);
  // The copied network is followed; the source's is not.
  net->Update();
  EXPECT_TRUE(graph.Take().empty());
  dst.MatchCircuit()->Update();
  EXPECT_EQ(graph.Take(), (std::vector<Heard>{{0, 3, 0}}));
}

TEST(DisplayChannel, ImportPlotsBuildsCopiesOrUpdatesByKeyAndPosition) {
  using Plots = clsDisplayChannel::PlotCollection;
  // Builds a plot with the given key and visibility; a key also names its place in a collection
  // when added with it.
  auto plot = [](const std::string& key, bool visible) {
    auto p = std::make_shared<clsPlot>();
    p->Key = key;
    p->Visible = visible;
    return p;
  };
  auto src = std::make_shared<Plots>();
  src->Add(plot("RL0", false), "RL0");
  src->Add(plot("", false));
  src->Add(plot("Gone", false), "Gone");
  // Nothing to import: the destination as it was (also none).
  EXPECT_EQ(clsDisplayChannel::ImportPlots(nullptr, nullptr), nullptr);
  // Into none: new copies, keyed where they have keys.
  const auto made = clsDisplayChannel::ImportPlots(nullptr, src);
  // All three source plots are copied, including "Gone", which has no destination to match.
  ASSERT_EQ(made->Count(), 3);
  EXPECT_NE(made->Item(1), src->Item(1));
  EXPECT_TRUE(made->Exists("RL0"));
  EXPECT_EQ(made->KeyAt(2), "");
  EXPECT_FALSE(made->Item(2)->Visible);
  // Over existing traces: by key, else by position; nothing added.
  auto dest = std::make_shared<Plots>();
  dest->Add(plot("Phase0", true), "Phase0");
  dest->Add(plot("X", true), "X");
  dest->Add(plot("RL0", true), "RL0");
  // Traced: source RL0 finds destination RL0 by key at position 3, so Phase0 at position 1 stays
  // visible; the keyless source plot falls to position 2 and hides X. The destination itself is
  // returned and keeps its three plots.
  const auto same = clsDisplayChannel::ImportPlots(dest, src);
  EXPECT_EQ(same, dest);
  EXPECT_EQ(dest->Count(), 3);
  EXPECT_TRUE(dest->Item(1)->Visible);
  EXPECT_FALSE(dest->Item(2)->Visible);  // the keyless source at position 2
  EXPECT_FALSE(dest->Item("RL0")->Visible);
}

TEST(DisplayChannel, TheFactoryMakesDisplayChannels) {
  // With the factory installed, NewDisplayChannelObject makes a clsDisplayChannel carrying the
  // default data type 3; resetting the factory to null afterwards restores the unset state.
  InstallDisplayChannelFactory();
  const IDisplayChannel::Ptr dc = NewDisplayChannelObject();
  ASSERT_NE(std::dynamic_pointer_cast<clsDisplayChannel>(dc), nullptr);
  EXPECT_EQ(dc->GraphDescriptor().GraphDataType(), 3);
  SetDisplayChannelFactory(nullptr);
}

// ---------------------------------------------------------------- the block

namespace {

// Everything a channel's block holds, as one comparable text.
std::string Saved(const clsDisplayChannel& dc, GraphBlockFiles& files) {
  // The whole written block as a string; two equal strings show two channels write the same state.
  return files.Write([&](clsFile& f) { dc.SaveToFile(f, "K7", 4); });
}

}  // namespace

TEST(DisplayChannelBlock, ARoundTripRestoresDescriptorsNetworkAndPlots) {
  GraphBlockFiles files;
  clsDisplayChannel dc;
  dc.SetKey("K0000000100000002");
  dc.SetDeviceMode(1);
  dc.SetParamIndex(3);
  dc.GraphDescriptor().SetDefaults(0, 13);
  dc.GraphDescriptor().Axis1->Max = 75;
  auto pd = std::make_shared<clsPlotDescriptor>();
  pd->Version = 1;
  pd->ShowAdmittance = true;
  pd->VZoomValue = 2.5;
  pd->Psi = -0.5;
  dc.SetPlotDescriptor(pd);
  auto net = std::make_shared<clsMatchCircuit>();
  net->MatchType = 0x21;
  net->Shunt1Value = -2.2e-12;
  net->SeriesValue = 3.3e-9;
  net->MatchFrequency = 1.5e9;
  net->FrequencyScale = 1e-6;
  net->FrequencyUnit = "MHz";
  dc.SetMatchCircuit(net);
  auto plots = std::make_shared<clsDisplayChannel::PlotCollection>();
  for (const char* key : {"|Z|0", "Phase0"}) {
    auto p = std::make_shared<clsPlot>();
    p->Key = key;
    p->ShowPoints = true;
    p->AddMarker(1e9, 1e9, 50, 5);
    plots->Add(p, key);
  }
  dc.SetPlots(plots);
  const std::string text = Saved(dc, files);
  // The block opens with its key header, then Key, DeviceMode and ParamIndex in that order before
  // the nested blocks.
  const std::string start = Lines({"<DisplayChannel K7", "Key K0000000100000002", "DeviceMode 1", "ParamIndex 3",
                                   "<PlotDescriptor K7"});
  EXPECT_EQ(text.substr(0, start.size()), start);
  EXPECT_NE(text.find("<MatchCircuit K7\r\n"), std::string::npos);
  EXPECT_NE(text.find("<GraphDescriptor K7\r\n"), std::string::npos);
  EXPECT_NE(text.find("<Plot K7\r\n"), std::string::npos);
  // 17 characters: the 15 of "!DisplayChannel" plus the CRLF line end.
  EXPECT_EQ(text.substr(text.size() - 17), "!DisplayChannel\r\n");

  clsDisplayChannel back;
  back.SetNewSettings(true);
  // Read returns the block's header key and clears NewSettings.
  EXPECT_EQ(files.Read(text, [&](clsFile& f) { return back.ReadFromFile(f); }, false), "K7");
  EXPECT_FALSE(back.NewSettings());
  EXPECT_EQ(back.Key(), "K0000000100000002");
  EXPECT_EQ(back.DeviceMode(), 1);
  EXPECT_EQ(back.ParamIndex(), 3);
  EXPECT_EQ(back.GraphDescriptor().GraphSignal(), 13);
  EXPECT_EQ(back.GraphDescriptor().Axis1->Max, 75);
  ASSERT_NE(back.PlotDescriptor(), nullptr);
  EXPECT_EQ(back.PlotDescriptor()->Version, 1);
  EXPECT_TRUE(back.PlotDescriptor()->ShowAdmittance);
  EXPECT_EQ(back.PlotDescriptor()->VZoomValue, 2.5);
  EXPECT_EQ(back.PlotDescriptor()->Psi, -0.5);
  ASSERT_NE(back.MatchCircuit(), nullptr);
  EXPECT_EQ(back.MatchCircuit()->MatchType, 0x21);
  EXPECT_EQ(back.MatchCircuit()->Shunt1Value, -2.2e-12);
  EXPECT_EQ(back.MatchCircuit()->SeriesValue, 3.3e-9);
  EXPECT_EQ(back.MatchCircuit()->MatchFrequency, 1.5e9);
  EXPECT_EQ(back.MatchCircuit()->FrequencyUnit, "MHz");
  ASSERT_NE(back.Plots(), nullptr);
  ASSERT_EQ(back.Plots()->Count(), 2);
  EXPECT_EQ(back.Plots()->Item(2)->Key, "Phase0");
  // Plots read back are added by position only, even though they were keyed when saved.
  EXPECT_EQ(back.Plots()->KeyAt(2), "");  // added without a key
  EXPECT_TRUE(back.Plots()->Item(1)->ShowPoints);
  EXPECT_EQ(back.Plots()->Item(1)->Markers().Count(), 1);
  // Reading and writing again gives the same text byte for byte.
  EXPECT_EQ(Saved(back, files), text);
  // The network read is followed.
  Listener graph(back);
  back.MatchCircuit()->Update();
  EXPECT_EQ(graph.Take(), (std::vector<Heard>{{0, 3, 0}}));
}

TEST(DisplayChannelBlock, OlderAndShorterBlocks) {
  GraphBlockFiles files;
  clsDisplayChannel dc;
  dc.SetDeviceMode(5);
  dc.SetPlots(std::make_shared<clsDisplayChannel::PlotCollection>());
  // CalIndex is read as ParamIndex, an unknown nested block is skipped along with its Key line,
  // and a stray line is ignored.
  files.Read(Lines({"CalIndex 2", "<Unknown x", "Key Nope", "!Unknown", "Stray line", "!DisplayChannel"}),
             [&](clsFile& f) { return dc.ReadFromFile(f); }, false);
  EXPECT_EQ(dc.ParamIndex(), 2);
  // A device mode outside the block does not survive: the read sets 1.
  EXPECT_EQ(dc.DeviceMode(), 1);
  // Without a Key line the read makes one of K and 16 upper-case hex digits.
  EXPECT_TRUE(std::regex_match(dc.Key(), std::regex("K[0-9A-F]{16}"))) << dc.Key();
  EXPECT_EQ(dc.GraphDescriptor().GraphSignal(), 9);
  // Parts absent from the block are reset: the graph descriptor to its default signal 9, and
  // plots, plot descriptor and network to null.
  EXPECT_EQ(dc.Plots(), nullptr);
  EXPECT_EQ(dc.PlotDescriptor(), nullptr);
  EXPECT_EQ(dc.MatchCircuit(), nullptr);
  // Without traces no Plot block is written; a block cut short ends at the end of the file.
  EXPECT_EQ(Saved(dc, files).find("<Plot "), std::string::npos);
  // With no end line the block ends at the end of the file, and the values before it still apply.
  files.Read(Lines({"Key KCUT", "ParamIndex 4"}), [&](clsFile& f) { return dc.ReadFromFile(f); }, false);
  EXPECT_EQ(dc.Key(), "KCUT");
  EXPECT_EQ(dc.ParamIndex(), 4);
}

TEST(DisplayChannelBlock, ABadValueNamesItsLineAndChangesNothing) {
  GraphBlockFiles files;
  // Each line fails after Key and a nested GraphDescriptor were already read: a word where a
  // number goes, an empty value, and a number the read refuses.
  for (const char* bad : {"ParamIndex two", "DeviceMode ", "CalIndex 70000"}) {
    SCOPED_TRACE(bad);
    clsDisplayChannel dc;
    dc.SetKey("KOLD");
    dc.SetParamIndex(1);
    dc.SetPlotDescriptor(std::make_shared<clsPlotDescriptor>());
    const auto sets = DataSets(1);
    dc.InitVNAMeasurement(nullptr, sets);
    const std::string before = Saved(dc, files);
    std::string description;
    EXPECT_NE(ErrorOf(
                  [&] {
                    files.Read(Lines({"Key KNEW", "<GraphDescriptor KNEW", "GraphSignal 12", "!GraphDescriptor", bad,
                                      "!DisplayChannel"}),
                               [&](clsFile& f) { return dc.ReadFromFile(f); }, false);
                  },
                  nullptr, &description),
              0);
    // The error's description quotes the offending line.
    EXPECT_NE(description.find(bad), std::string::npos) << description;
    // Nothing from the failed read remains, Key and GraphDescriptor included, and unlike a
    // successful read the data sets stay bound.
    EXPECT_EQ(Saved(dc, files), before);
    EXPECT_EQ(dc.DataSets()->Item(1), sets[0]);
  }
  // A nested block that fails fails the channel's read the same way.
  clsDisplayChannel dc;
  dc.SetKey("KOLD");
  EXPECT_NE(ErrorOf([&] {
              // The axis value fails inside a block two levels down; the channel keeps its old key
              // and default signal.
              files.Read(Lines({"Key KNEW", "<GraphDescriptor KNEW", "<Axis 1", "Max x", "!Axis", "!GraphDescriptor"}),
                         [&](clsFile& f) { return dc.ReadFromFile(f); }, false);
            }),
            0);
  EXPECT_EQ(dc.Key(), "KOLD");
  EXPECT_EQ(dc.GraphDescriptor().GraphSignal(), 9);
}
