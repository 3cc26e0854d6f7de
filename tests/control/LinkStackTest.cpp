#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

#include "control/modVNACom.h"
#include "instrument/clsVNACommand.h"
#include "instrument/clsVNASweep.h"
#include "platform/Error.h"
#include "tests/control/LinkStackFixture.h"
#include "tools/vnasim/SimFileStore.h"

namespace {

using Bytes = std::vector<uint8_t>;
using C = std::complex<double>;

// ---- The device and reflectometer of these tests, worked out here on their own ----

struct Term {
  C value;
  double delay;
  C At(double hz) const { return value * std::exp(C(0, -2 * std::numbers::pi * hz * delay)); }
};
const Term kDirectivity{{0.02, 0.01}, 0.1e-9};
const Term kSourceMatch{{-0.03, 0.04}, 0.2e-9};
const Term kReflectionTracking{{0.95, 0.0}, 0.8e-9};
const Term kTransmissionTracking{{0.9, 0.1}, 1.2e-9};
const Term kLoadMatch{{0.01, -0.02}, 0.3e-9};

// A series R-L-C between the ports: 5 ohm, Q 40 at 150 MHz, in a 50 ohm system.
struct Resonator {
  double f0 = 150e6, q = 40, r = 5;
  std::array<C, 2> S(double hz) const {  // S11 (= S22), S21 (= S12)
    const double w0 = 2 * std::numbers::pi * f0, w = 2 * std::numbers::pi * hz;
    const double l = q * r / w0, c = 1 / (w0 * w0 * l);
    const C z(r, w * l - 1 / (w * c));
    return {z / (z + 100.0), 100.0 / (z + 100.0)};
  }
};

// Solves the flow graph of source, error adapter, device and load match node by node (a linear
// system of the four inner waves) and returns the reflected and the transmitted wave for a unit
// incident wave.
std::array<C, 2> Measure(double hz, const std::array<C, 2>& s) {
  const C e00 = kDirectivity.At(hz), e11 = kSourceMatch.At(hz), e10 = kReflectionTracking.At(hz), e01 = 1.0;
  const C e32 = kTransmissionTracking.At(hz) / e10, e22 = kLoadMatch.At(hz);
  // Unknowns x = (d1, r1, d2, o2): into the device at port 1, back out of it, into port 2, out of
  // port 2. d1 = e10 + e11 r1; r1 = S11 d1 + S21 d2; d2 = e22 o2; o2 = S21 d1 + S11 d2.
  C m[4][5] = {{1, -e11, 0, 0, e10}, {-s[0], 1, -s[1], 0, 0}, {0, 0, 1, -e22, 0}, {-s[1], 0, -s[0], 1, 0}};
  for (int col = 0; col < 4; ++col) {
    int pivot = col;
    for (int r = col + 1; r < 4; ++r)
      if (std::abs(m[r][col]) > std::abs(m[pivot][col])) pivot = r;
    for (int k = 0; k < 5; ++k) std::swap(m[col][k], m[pivot][k]);
    for (int r = 0; r < 4; ++r) {
      if (r == col) continue;
      const C f = m[r][col] / m[col][col];
      for (int k = col; k < 5; ++k) m[r][k] -= f * m[col][k];
    }
  }
  const C r1 = m[1][4] / m[1][1], o2 = m[3][4] / m[3][3];
  return {e00 + e01 * r1, e32 * o2};
}

int32_t Word(double v) { return static_cast<int32_t>(std::lround(v * 0.25 * 1073741824.0)); }

class LinkStack : public LinkStackFixture {
 protected:
  void SetUp() override {
    LinkStackFixture::SetUp();
    auto& m = commands.Vna.measurement;
    m.terms.directivity = {kDirectivity.value, kDirectivity.delay};
    m.terms.sourceMatch = {kSourceMatch.value, kSourceMatch.delay};
    m.terms.reflectionTracking = {kReflectionTracking.value, kReflectionTracking.delay};
    m.terms.transmissionTracking = {kTransmissionTracking.value, kTransmissionTracking.delay};
    m.terms.loadMatch = {kLoadMatch.value, kLoadMatch.delay};
    m.dut.kind = simrecords::SimDut::Kind::Resonator;
    m.dut.resonanceHz = 150e6;
    m.dut.q = 40;
    m.dut.seriesOhms = 5;
    command->FileIO.Connect([this](const std::string& name, int32_t action, int32_t rw, int32_t, int32_t length,
                                   const Bytes& data) {
      if (action == 1 || action < 0) fileEvents.push_back({name, action, rw, length, data});
    });
    command->SweepTrace.Connect([this](const SweepPtr&, const TracePtr& t) { traces.push_back(t); });
    command->SweepProgress.Connect([this](int32_t received, int32_t total) { progress.emplace_back(received, total); });
  }

  // 100 MHz to 200 MHz in `steps` steps (10 Hz units), uploaded and run once.
  SweepPtr RunFrequencySweep(int32_t steps) {
    auto manager = command->VNASweepManager();
    auto sweep = std::make_shared<clsVNASweep>();
    sweep->Name = "LinkSweep";
    auto f = manager->Parameter(std::string_view("VNA_FREQUENCY"))->GetCopy();
    f->SetStartValue(10000000);
    f->SetStopValue(20000000);
    f->SetSteps(steps);
    sweep->AddChildParameter(f);
    manager->UploadSweep(sweep);
    manager->RunSweepOnce(sweep);
    return sweep;
  }

  struct FileEvent {
    std::string name;
    int32_t action, rwLength, length;
    Bytes data;
  };
  std::vector<FileEvent> fileEvents;
  std::vector<TracePtr> traces;
  std::vector<std::pair<int32_t, int32_t>> progress;
};

TEST_F(LinkStack, FindsTheInstrumentLoadsItAndMeasuresThroughTheWholeStack) {
  // The scan found the instrument and set its port; nothing connected yet.
  ASSERT_EQ(VNADevices.Count(), 1);
  EXPECT_EQ(VNADevices.Item(1)->Product, "Zarit");
  EXPECT_EQ(VNADevices.Item(1)->Serial, "SIM-0001");
  // The revision "0102" read as a whole number.
  EXPECT_EQ(VNADevices.Item(1)->HardwareVersion, 102);
  EXPECT_EQ(transport->ComportNumber(), 1);
  EXPECT_EQ(ProgramVnaCommand(), command);
  EXPECT_FALSE(transport->Connected());
  EXPECT_EQ(instrument.LinkConnects, 0);

  ASSERT_TRUE(ConnectAndLoad());
  EXPECT_EQ(connects, std::vector<bool>{true});
  std::vector<uint16_t> order;
  for (const auto& h : commands.Vna.received) order.push_back(h.command);
  ASSERT_GE(order.size(), 9u);
  EXPECT_EQ(std::vector<uint16_t>(order.begin(), order.begin() + 9),
            (std::vector<uint16_t>{0x0002, 0x0017, 0x0004, 0x010E, 0x0005, 0x010B, 0x010C, 0x0102, 0x010D}));
  EXPECT_EQ(command->VNASystem()->Product, "Zarit");
  EXPECT_EQ(command->VNASystem()->UsbProductID, 0x21);
  EXPECT_EQ(command->VNASystem()->FwMinor, 1);
  EXPECT_FALSE(command->SingleWrite());
  EXPECT_EQ(command->VNASettings()->Frequency_10Hz, 100000000);
  EXPECT_EQ(command->VNAPort(2)->Capabilities, 0x3F);
  auto manager = command->VNASweepManager();
  EXPECT_EQ(manager->ParameterList().Count(), static_cast<int32_t>(commands.Vna.sweeps.parameters.size()));
  ASSERT_TRUE(manager->Sweep(std::string_view("FrequencySweep")));

  const SweepPtr sweep = RunFrequencySweep(100);
  ASSERT_TRUE(Pump([&] { return !traces.empty(); }));
  ASSERT_EQ(traces.size(), 1u);
  EXPECT_EQ(progress.front(), std::make_pair(0, 101));
  EXPECT_EQ(progress.back(), std::make_pair(101, 101));
  const clsVNATrace& t = *traces[0];
  ASSERT_EQ(t.NrPoints, 101);
  ASSERT_EQ(t.NrChannels(), 3);
  ASSERT_EQ(t.SamplesPerChannel(), 2);
  ASSERT_EQ(t.NrSamples(), 606);
  const Resonator dut;
  for (int32_t p = 0; p < 101; ++p) {
    const double hz = 10.0 * (10000000 + 100000 * p);
    const auto waves = Measure(hz, dut.S(hz));
    const int32_t* w = t.Samples().data() + 6 * p;
    EXPECT_EQ(w[0], Word(1.0)) << p;
    EXPECT_EQ(w[1], 0) << p;
    EXPECT_NEAR(w[2], Word(waves[0].real()), 1) << p;
    EXPECT_NEAR(w[3], Word(waves[0].imag()), 1) << p;
    EXPECT_NEAR(w[4], Word(waves[1].real()), 1) << p;
    EXPECT_NEAR(w[5], Word(waves[1].imag()), 1) << p;
  }
  // At resonance the resonator passes nearly everything (100 / 105 of the wave).
  const auto atF0 = Measure(150e6, dut.S(150e6));
  EXPECT_NEAR(std::abs(atF0[1]), std::abs(kTransmissionTracking.value) * 100.0 / 105.0, 0.05);
  EXPECT_TRUE(hooks.boxes.empty());
}

TEST_F(LinkStack, AFileWrittenToTheInstrumentReadsBackTheSame) {
  ASSERT_TRUE(ConnectAndLoad());
  // The instrument takes reads of at most 1000 bytes: the program learns it from error 18.
  commands.Vna.maxFileRead = 1000;
  const Bytes file = SimPattern(10001, 5);
  fileEvents.clear();
  command->WriteFile("Link.bin", 0, file, true);
  // The write ends with the acknowledgement of its last piece (4000, 4000 and 2001 bytes), which
  // may come after the store holds the file.
  ASSERT_TRUE(Pump([&] { return fileEvents.size() == 3; }));
  // The first piece replaced the file (action 6), the others were written into it (action 2).
  const std::vector<std::pair<int32_t, int32_t>> acks = {{-32762, 4000}, {-32766, 4000}, {-32766, 2001}};
  for (size_t k = 0; k < acks.size(); ++k) {
    EXPECT_EQ(fileEvents[k].name, "LINK.BIN");
    EXPECT_EQ(std::make_pair(fileEvents[k].action, fileEvents[k].rwLength), acks[k]) << k;
  }
  EXPECT_EQ(store.Content("LINK.BIN"), file) << "the instrument's store holds the file";
  fileEvents.clear();
  command->ReadFile("link.BIN", 0, 0);
  ASSERT_TRUE(Pump([&] { return !fileEvents.empty(); }));
  ASSERT_EQ(fileEvents.size(), 1u);
  EXPECT_EQ(fileEvents[0].name, "link.BIN");
  EXPECT_EQ(fileEvents[0].action, 1);
  EXPECT_EQ(fileEvents[0].length, 10001);
  EXPECT_EQ(fileEvents[0].data, file);
  EXPECT_EQ(command->MaxReadSize(), 1000);
  EXPECT_TRUE(Logged("File: LINK.BIN Error 18"));

  // A file the instrument does not have: its error code comes back.
  command->ReadFile("NONE.CAL", 0, 0);
  ASSERT_TRUE(Pump([&] { return fileEvents.size() == 2; }));
  EXPECT_EQ(fileEvents[1].rwLength, 2);
  EXPECT_LT(fileEvents[1].action, 0);
}

TEST_F(LinkStack, TheInstrumentVanishingMidSweepLeavesACleanDisconnectAndAReconnectWorks) {
  ASSERT_TRUE(ConnectAndLoad());
  commands.Vna.sweeps.maxPayload = 8000;
  commands.BytesPerMs = 40;  // the trace takes about a second to arrive
  RunFrequencySweep(2000);
  ASSERT_TRUE(Pump([&] { return progress.size() >= 2; }));
  ASSERT_TRUE(traces.empty());
  sim.Vanish();
  ASSERT_TRUE(Pump([&] { return !connects.back(); }));
  EXPECT_EQ(connects, (std::vector<bool>{true, false}));
  // The port fails at its next look at the line or its next read.
  ASSERT_EQ(portErrors.size(), 1u);
  EXPECT_EQ(portErrors[0].source.rfind("CommRead", 0), 0u) << portErrors[0].source;
  EXPECT_TRUE(Logged(">>> Com error in " + portErrors[0].source));
  EXPECT_TRUE(Logged(">>> Data lost: 1 incomplete trace(s) ended by the disconnect"));
  EXPECT_EQ(command->VNASweepManager()->PartialTraces().Count(), 0);
  EXPECT_EQ(transport->State(), clsTransport::LinkState::Idle);
  EXPECT_FALSE(command->Connected());
  EXPECT_TRUE(command->VNASystem()->Product.empty()) << "the mirror is cleared";
  EXPECT_TRUE(traces.empty());

  // The instrument comes back: connect, load and measure again.
  Reappear();
  commands.BytesPerMs = 0;
  ASSERT_TRUE(ConnectAndLoad());
  EXPECT_EQ(connects.back(), true);
  EXPECT_EQ(command->VNASystem()->Product, "Zarit");
  RunFrequencySweep(50);
  ASSERT_TRUE(Pump([&] { return !traces.empty(); }));
  EXPECT_EQ(traces[0]->NrPoints, 51);
}

TEST_F(LinkStack, TheInstrumentVanishingMidTransferEndsReadsAndWritesClearly) {
  ASSERT_TRUE(ConnectAndLoad());
  store.Put("BIG.CAL", SimPattern(30000, 1));
  int reads = 0;
  bool vanish = false;
  commands.OnCommand = [&](const simrecords::Header& h) {
    if (h.command == 0x16 && h.action == 1 && ++reads == 3) vanish = true;
  };
  command->ReadFile("BIG.CAL", 0, 0);
  ASSERT_TRUE(Pump([&] { return vanish; }));
  sim.Vanish();
  ASSERT_TRUE(Pump([&] { return !connects.back(); }));
  EXPECT_EQ(command->PendingReads().Count(), 0);
  EXPECT_TRUE(fileEvents.empty());
  EXPECT_TRUE(Logged(">>> Data lost: 1 file read(s) ended by the disconnect"));

  // A write whose link goes during its pauses fails with the reason.
  Reappear();
  ASSERT_TRUE(ConnectAndLoad());
  const auto gone = loop.StartTimer(450, [&] { sim.Vanish(); });
  try {
    command->WriteFile("BIG.CAL", 0, SimPattern(20000, 2), true);
    ADD_FAILURE() << "the write reported no failure";
  } catch (const Error& e) {
    EXPECT_EQ(e.Source, "clsVNACommand.WriteFile");
    EXPECT_NE(e.Description.find("lost while writing BIG.CAL"), std::string::npos) << e.Description;
  }
  loop.StopTimer(gone);
  EXPECT_FALSE(command->Connected());
  EXPECT_THROW(command->ReadFile("BIG.CAL", 0, 0), Error);
}

TEST_F(LinkStack, IdleSamplesFlowWhileAsked) {
  ASSERT_TRUE(ConnectAndLoad());
  std::vector<std::shared_ptr<clsVNAIdleSample>> samples;
  command->IdleSample.Connect([&](const std::shared_ptr<clsVNAIdleSample>& s) { samples.push_back(s); });
  command->SendPacket(0x121, 0x800, 0x101, 50, 0, 0, {});
  ASSERT_TRUE(Pump([&] { return samples.size() >= 3; }));
  EXPECT_EQ(samples[0]->Channel(), 0x101);
  EXPECT_EQ(samples[0]->Temp(0), 31500);
  EXPECT_NEAR(samples[0]->IQValue(0).IVal, 0.25 * 1073741824.0 / 214748364.7, 1e-9);
  command->SendPacket(0x121, 0x1000, 0x101, 50, 0, 0, {});
  ASSERT_TRUE(Pump([&] { return !commands.Vna.idleOn; }));
  const size_t seen = samples.size();
  const int64_t until = loop.NowMs() + 300;
  Pump([&] { return loop.NowMs() >= until; });
  EXPECT_LE(samples.size(), seen + 1);
  EXPECT_TRUE(hooks.boxes.empty());
}

}  // namespace
