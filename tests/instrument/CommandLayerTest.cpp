/*
 * Tests for the command layer above the codec: what opening a channel sends, and how replies fill
 * the mirrored system, settings and port records and raise the layer's events. It also covers how
 * error replies become user reports or go to other handlers, what a disconnect clears, and how
 * uploads and one-shot commands are framed. A command is bound to a recorded fake channel and a
 * fake-clock event loop. Replies are built with the instrument side's encoder, and the events are
 * collected in the fixture's lists. Replies to sent requests come from hand-built frames or from
 * the simulated instrument's Handle.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "instrument/clsVNACommand.h"
#include "platform/Error.h"
#include "tests/instrument/CommandFixture.h"
#include "tools/simrecords/SimRecords.h"
#include "tools/simrecords/SimSweeps.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Command = CommandFixture;

TEST_F(Command, OpeningTheChannelQueuesTheWholeLoadBeforeAnyoneHearsOfIt) {
  size_t sentAtConnect = 0;
  // Recorded when Connect fires: the full load of nine requests has already gone out by then.
  command.Connect.Connect([&](bool) { sentAtConnect = channel->sent.size(); });
  channel->Connect(3);
  ASSERT_EQ(connects, std::vector<bool>{true});
  EXPECT_EQ(SentCommands(), (std::vector<int32_t>{0x0002, 0x0017, 0x0004, 0x010E, 0x0005, 0x010B, 0x010C, 0x0102,
                                                   0x010D}));
  EXPECT_EQ(sentAtConnect, 9u);
  EXPECT_EQ(Sent(5).header.param1, 1u);    // current settings
  EXPECT_EQ(Sent(6).header.channel, 7u);   // all three ports
  // Loading stays on until both list replies have arrived.
  EXPECT_TRUE(command.LoadingVNA());

  // The instrument's lists, through its own sweep engine.
  simrecords::SimInstrument sim;
  std::vector<std::string> events;
  command.SweepsParameterListLoaded.Connect([&] { events.push_back("parameters loaded"); });
  command.SweepListLoaded.Connect([&] { events.push_back("sweeps loaded"); });
  command.SweepsParameterListChange.Connect([&] { events.push_back("parameters changed"); });
  command.SweepListChange.Connect([&] { events.push_back("sweeps changed"); });
  auto serve = [&] {
    // The bound is re-read each pass, so requests sent in answer to the simulator's replies are
    // served by the same loop.
    for (size_t done = 0; done < channel->sent.size(); ++done)
      for (const Bytes& r : sim.Handle(channel->sent[done])) channel->Deliver(r);
  };
  const size_t before = channel->sent.size();
  serve();
  EXPECT_EQ(events, (std::vector<std::string>{"parameters loaded", "sweeps loaded"}));
  EXPECT_FALSE(command.LoadingVNA());
  EXPECT_EQ(command.VNASweepManager()->ParameterList().Count(), static_cast<int32_t>(sim.parameters.size()));
  ASSERT_TRUE(command.VNASweepManager()->Sweep(std::string_view("FrequencySweep")));
  // Completing the sweep list caused further requests beyond the initial load.
  EXPECT_GT(channel->sent.size(), before);

  // A full refresh completes the lists again: now they changed, they did not load.
  events.clear();
  channel->sent.clear();
  // RefreshAll sends the load again from 0x0002; this time completion raises the change events,
  // not the loaded ones.
  command.RefreshAll();
  serve();
  EXPECT_EQ(events, (std::vector<std::string>{"parameters changed", "sweeps changed"}));
  EXPECT_EQ(SentCommands().front(), 0x0002);
}

TEST_F(Command, EmptyListsStillEndTheLoading) {
  int loaded = 0;
  command.SweepsParameterListLoaded.Connect([&] { ++loaded; });
  command.SweepListLoaded.Connect([&] { ++loaded; });
  channel->Connect(3);
  // An empty parameter list reply alone does not end the loading; the empty sweep list reply ends
  // it, and each raised its loaded event.
  Reply(0x0102, 1, 0, 0, 0);
  EXPECT_TRUE(command.LoadingVNA());
  Reply(0x010D, 1, 0, 0, 0);
  EXPECT_FALSE(command.LoadingVNA());
  EXPECT_EQ(loaded, 2);
}

TEST_F(Command, FirmwareVersionDecidesHowFilesAreWritten) {
  struct Case {
    uint32_t major, minor, build;
    bool single;
  };
  // In these cases version 1.0 switches to multiple writes from build 283 on, and version 129.0
  // does so somewhere between builds 250 and 300.
  const Case cases[] = {{1, 0, 282, true}, {1, 0, 283, false}, {1, 1, 0, false}, {129, 0, 250, true}, {129, 0, 300, false}};
  int changes = 0;
  command.SystemChange.Connect([&] { ++changes; });
  for (const Case& c : cases) {
    hooks.debugLines.clear();
    Reply(0x0005, 1, 0, 0, 0, simrecords::Encode(simrecords::FirmwareVersion{c.major, c.minor, c.build, 1, 0}));
    EXPECT_EQ(command.SingleWrite(), c.single) << c.major << "." << c.minor << "." << c.build;
    // Each version reply logs exactly one line naming the chosen write mode and raises
    // SystemChange once.
    EXPECT_EQ(hooks.debugLines, std::vector<std::string>{c.single ? "Single WriteFile" : "Multiple WriteFile"});
  }
  EXPECT_EQ(changes, 5);
  EXPECT_TRUE(command.VNASystem()->IsBootloader());
}

TEST_F(Command, IdentityRecordsAreMirrored) {
  int changes = 0;
  command.SystemChange.Connect([&] { ++changes; });
  simrecords::HardwareConfig hw{7, 3, 33, "Dovex", "Zarit", "Z-0042", 5};
  Reply(0x0004, 1, 0, 0, 0, simrecords::Encode(hw));
  simrecords::UsbConfig usb{0xFFFF, 0x21, 0x100, "Dovex", "Zarit VNA", "0042"};
  Reply(0x0017, 1, 0, 0, 0, simrecords::Encode(usb));
  simrecords::Options opt{1, 7, 2, 1, 0, 3, 4, 0x02, 0x01, 261, 96000};
  Reply(0x010E, 1, 0, 0, 0, simrecords::Encode(opt));
  simrecords::DeviceInfo info{0x411, 96000000, 9, 2, {1, 2, 3, 4}};
  Reply(0x0002, 1, 0, 0, 0, simrecords::Encode(info));
  const clsVNASystem& s = *command.VNASystem();
  EXPECT_EQ(s.Product, "Zarit");
  EXPECT_EQ(s.DeviceType, 33);
  EXPECT_EQ(s.UsbProductID, 0x21);
  EXPECT_EQ(s.UsbSerial, "0042");
  EXPECT_EQ(s.HwoPORT_A, 7);
  EXPECT_EQ(s.CpldBuild, 261);
  EXPECT_EQ(s.CpuSerial(3), 4);
  // One SystemChange per identity record, four in all.
  EXPECT_EQ(changes, 4);
}

TEST_F(Command, ShortRecordsAreReadAndLoggedOncePerConnection) {
  auto shortLines = [&] {
    size_t n = 0;
    for (const auto& l : hooks.debugLines) n += l.find(">>> Short record") != std::string::npos;
    return n;
  };
  simrecords::HardwareConfig hw{7, 3, 33, "Dovex", "Zarit", "Z-0042", 5};
  Bytes cut = simrecords::Encode(hw);
  // Fields before the cut are read and the rest left zero or empty; no error report is queued.
  cut.resize(80);  // ends before the serial
  channel->Connect(3);
  Reply(0x0004, 1, 0, 0, 0, cut);
  Reply(0x0004, 1, 0, 0, 0, cut);
  Bytes port = simrecords::Encode(simrecords::PortState{1, 2, 3, 4, 5, 6});
  port.resize(12);
  Reply(0x010C, 1, 1, 1, 0, port);
  EXPECT_TRUE(Reports().empty());
  EXPECT_EQ(command.VNASystem()->Product, "Zarit");
  EXPECT_EQ(command.VNASystem()->Serial, "");
  EXPECT_EQ(command.VNASystem()->HwoFLASH_A, 0);
  EXPECT_TRUE(Logged(">>> Short record: command 0x0004 carries 80 of 148 bytes"));
  EXPECT_TRUE(Logged(">>> Short record: command 0x010C carries 12 of 28 bytes"));
  // The repeated cut 0x0004 record was not logged again, so two lines only.
  EXPECT_EQ(shortLines(), 2u);
  // A new connection may be other firmware: its short records are logged again.
  channel->connected = false;
  channel->Connect(0);
  channel->connected = true;
  // Disconnecting and reconnecting resets the once-per-connection memory.
  channel->Connect(3);
  Reply(0x0004, 1, 0, 0, 0, cut);
  EXPECT_EQ(shortLines(), 3u);
}

TEST_F(Command, ErrorRepliesAreReportedInTheirGroupsWording) {
  int sweepNotices = 0;
  command.SweepProgress.Connect([&](int32_t r, int32_t t) { sweepNotices += (r == 0 && t == 0); });
  Reply(0x0004, 0x8001, 0, 212, 0, Text("cfg.c"));
  Reply(0x010B, 0x8001, 0, 212, 0, Text("cfg.c"));
  // Bit 12 beside the error bit: handled as a reply (here the stop notice of a run).
  Reply(0x0120, 0x9000, 0, 0x40, 0);
  // A file error is the file transfer's business.
  Reply(0x0016, 0x8001, 0, 3, 0, Text("X.CAL"));
  // Reports queue until the loop runs; each names the command in hex, the line from param1 and the
  // file from the payload text.
  EXPECT_EQ(Reports(), (std::vector<std::string>{
                           "Error 80040000 in clsVNACommand: \r\nError in command 0x0004\r\nLine 212, File cfg.c",
                           "Error 80040000 in clsVNACommand: \r\nError in command 0x010B\r\nLine 212, Filecfg.c"}));
  EXPECT_EQ(sweepNotices, 1);
  EXPECT_EQ(files.size(), 1u);
  // The error reply to 0x0004 wrote nothing into the mirror.
  EXPECT_EQ(command.VNASystem()->HardwareVersion, 0) << "an error reply changes nothing";
}

TEST_F(Command, SettingsAndPortRepliesByParam1AndChannel) {
  std::vector<std::tuple<int32_t, int32_t, bool>> changes;
  command.SettingsChange.Connect([&](int32_t port, int32_t cmd, bool def) { changes.emplace_back(port, cmd, def); });
  simrecords::Settings s{100000000, -10000, 3, 0, 0, 96000, 1000};
  // For settings, param1 1 fills the current record and 0 the defaults; the 2 two lines below is
  // ignored.
  Reply(0x010B, 1, 0, 1, 0, simrecords::Encode(s));
  Reply(0x010B, 1, 0, 0, 0, simrecords::Encode(simrecords::Settings{5}));
  Reply(0x010B, 1, 0, 2, 0, simrecords::Encode(simrecords::Settings{9}));  // neither: nothing
  // Channel bits pick the port through ChannelToPort: 3 gives port 1, 4 gives port 2, and 8 gives
  // 4, outside the three ports, which queues the "Subscript out of range" report.
  Reply(0x010C, 1, 3, 2, 0, simrecords::Encode(simrecords::PortState{1, 2}));  // read-back, port 2
  Reply(0x010C, 1, 4, 0, 0, simrecords::Encode(simrecords::PortState{7}));     // default, port 3
  Reply(0x010C, 1, 8, 1, 0, simrecords::Encode(simrecords::PortState{9}));     // no such port
  EXPECT_EQ(command.VNASettings()->Frequency_10Hz, 100000000);
  EXPECT_EQ(command.VNASettings()->GeneratorPower_mdB, -10000);
  EXPECT_EQ(command.DefaultSettings()->Frequency_10Hz, 5);
  EXPECT_EQ(command.VNAPort(1)->Capabilities, 1);
  EXPECT_EQ(command.VNAPort(1)->GeneratorState, 2);
  EXPECT_EQ(command.DefaultPort(2)->Capabilities, 7);
  EXPECT_EQ(command.VNAPort(0)->Capabilities, 0);
  EXPECT_EQ(command.VNAPort(3), nullptr);
  // Each tuple is port, command and whether the default record changed.
  EXPECT_EQ(changes, (std::vector<std::tuple<int32_t, int32_t, bool>>{
                         {0, 0x10B, false}, {0, 0x10B, true}, {1, 0x10C, false}, {2, 0x10C, true}}));
  ASSERT_EQ(Reports().size(), 1u);
  EXPECT_NE(hooks.boxes[0].prompt.find("Subscript out of range"), std::string::npos);

  // Temperatures: every port of the channel bits takes Param1 thousandths of a degree.
  int temperatureEvents = 0;
  command.TemperatureEvent.Connect([&] { ++temperatureEvents; });
  // Channel 2 sets port 1 to 25.0 degrees; channel 5 has bits 0 and 2, so ports 0 and 2 both get
  // -1.5, sent as two's complement.
  Reply(0x0304, 1, 2, 25000, 0);
  Reply(0x0304, 1, 5, static_cast<uint32_t>(-1500), 0);
  EXPECT_EQ(command.Temperatures(), (std::array<double, 3>{-1.5, 25.0, -1.5}));
  EXPECT_EQ(temperatureEvents, 2);
  // Only ports 0 to 2 exist, so index 3 throws.
  EXPECT_THROW(command.Temperature(3), Error);

  // A disconnect clears the current mirror; defaults and temperatures stay.
  channel->Connect(0);
  EXPECT_EQ(connects.back(), false);
  EXPECT_EQ(command.VNASettings()->Frequency_10Hz, 0);
  EXPECT_EQ(command.VNAPort(1)->Capabilities, 0);
  EXPECT_EQ(command.DefaultPort(2)->Capabilities, 7);
  EXPECT_EQ(command.VNASystem()->UsbSerial, "0");
  EXPECT_EQ(command.Temperature(0), -1.5);
}

TEST_F(Command, UploadsCarryTheRecords) {
  command.VNASettings()->Frequency_10Hz = 100000000;
  command.VNAPort(2)->BiasState = 2;
  // UploadSettings(true) sends one settings frame with action 3 and param1 1; UploadPorts then
  // sends one frame per port.
  command.UploadSettings(true);
  command.UploadPorts();
  ASSERT_EQ(channel->sent.size(), 4u);
  auto settings = Sent(0);
  EXPECT_EQ(settings.header.action, 3);
  EXPECT_EQ(settings.header.param1, 1u);
  EXPECT_EQ(simrecords::DecodeSettings(settings.payload)->frequency10Hz, 100000000);
  for (size_t i = 1; i < 4; ++i) {
    auto port = Sent(i);
    EXPECT_EQ(port.header.command, 0x010C);
    EXPECT_EQ(port.header.action, 2);
    // Port i goes out with channel bit 1 << i and the 28-byte port record.
    EXPECT_EQ(port.header.channel, 1u << (i - 1));
    EXPECT_EQ(port.header.length, 28);
  }
  EXPECT_EQ(simrecords::DecodePortState(Sent(3).payload)->bias, 2);

  command.SetSerial("Z42");
  // OverrideLedState's three arguments go out as channel, param1 and param2.
  command.OverrideLedState(4, 2, 3);
  auto serial = Sent(4);
  EXPECT_EQ(serial.payload, Text("Z42"));
  auto led = Sent(5);
  EXPECT_EQ(led.header.channel, 4u);
  EXPECT_EQ(led.header.param1, 2u);
  EXPECT_EQ(led.header.param2, 3u);
}

TEST_F(Command, SelfTestsExpanderAndSuspendAreRaised) {
  std::vector<std::string> seen;
  command.SelfTest.Connect([&](int32_t l, int32_t r, const std::string& t) {
    seen.push_back("1:" + std::to_string(l) + "," + std::to_string(r) + "," + t);
  });
  command.SelfTest2.Connect([&](int32_t l, int32_t r, const std::string& t) {
    seen.push_back("2:" + std::to_string(l) + "," + std::to_string(r) + "," + t);
  });
  command.PCA9554Status.Connect([&](int32_t h, int32_t v) {
    seen.push_back("pca:" + std::to_string(h) + "," + std::to_string(v));
  });
  command.Suspend.Connect([&](int32_t s) { seen.push_back("suspend:" + std::to_string(s)); });
  // Action 3 raises SelfTest and 0x13 SelfTest2, each with param1 and param2 first; the text stops
  // at the first zero byte, so "fan" loses its trailing x.
  Reply(0x0011, 3, 0, 1, 0, Text("passed"));
  Reply(0x0011, 0x13, 0, 2, 5, Bytes{'f', 'a', 'n', 0, 'x'});
  // 0x0014 raises PCA9554Status with param1 and a value of 0; 0x0015 carries its value in param2,
  // 0x55 being 85.
  Reply(0x0014, 3, 0, 9, 0);
  Reply(0x0015, 3, 0, 9, 0x55);
  // Each call raises Suspend with its own code, in call order: 1, 2, 0, 3.
  command.SuspendSweep();
  command.HaltSweep();
  command.ResumeSweep();
  command.ResetSuspend();
  EXPECT_EQ(seen, (std::vector<std::string>{"1:1,0,passed", "2:2,5,fan", "pca:9,0", "pca:9,85", "suspend:1",
                                            "suspend:2", "suspend:0", "suspend:3"}));
  // The expander's handle came with the install reply: its last value was written again.
  ASSERT_EQ(channel->sent.size(), 1u);
  EXPECT_EQ(Sent(0).header.command, 0x0015);
}

TEST_F(Command, RebootIsTheLastFrameAndNotAnnounced) {
  int announced = 0;
  command.SendPacketEvent.Connect([&](int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, const Bytes&) {
    ++announced;
  });
  // Reboot(2) sends a single terminating 0x0013 frame with param1 2, skips SendPacketEvent and
  // beeps once.
  command.Reboot(2);
  ASSERT_EQ(channel->sent.size(), 1u);
  EXPECT_EQ(Sent(0).header.command, 0x0013);
  EXPECT_EQ(Sent(0).header.param1, 2u);
  EXPECT_TRUE(channel->terminates[0]);
  EXPECT_EQ(announced, 0);
  EXPECT_EQ(hooks.beeps, 1);
}

TEST(CommandText, PacketsAsTheMonitorShowsThem) {
  // Fields are hex without leading zeros, comma separated, followed by the payload bytes as
  // two-digit hex separated by spaces.
  EXPECT_EQ(clsVNACommand::GetEventText(0x010B, 2, 0, 1, 0, 3, {0x00, 0x20, 0xFF}), "10B,2,0,1,0,3,00 20 FF");
  // Negative fields print as 32-bit hex, and a zero Length leaves out both the length and the
  // data.
  EXPECT_EQ(clsVNACommand::GetEventText(0x0016, -32767, 0, -1, 16, 0, {1}), "16,FFFF8001,0,FFFFFFFF,10");
  // A Length beyond the data shows the bytes there are.
  EXPECT_EQ(clsVNACommand::GetEventText(1, 1, 0, 0, 0, 4, {0xAB}), "1,1,0,0,0,1,AB");
}

TEST(CommandPorts, ChannelBitsToPortIndex) {
  // In these cases the highest of bits 0 to 2 picks the port, 0 gives port 0, and any bit 3 gives
  // 4, outside the three ports.
  const std::pair<int32_t, int32_t> cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}, {7, 2}, {8, 4}, {15, 4}};
  for (const auto& c : cases) EXPECT_EQ(clsVNACommand::ChannelToPort(c.first), c.second) << c.first;
}

TEST(CommandWithoutLink, OwnsTheMirrorButSendsNothing) {
  // Built without a loop or channel, the command holds no mirror at first.
  clsVNACommand command;
  EXPECT_EQ(command.VNASystem(), nullptr);
  // InitTransport(nullptr) creates the system and port records but no sweep manager; every send
  // then fails and the transmit speed reads 0.
  command.InitTransport(nullptr);
  ASSERT_NE(command.VNASystem(), nullptr);
  ASSERT_NE(command.VNAPort(2), nullptr);
  EXPECT_EQ(command.VNASweepManager(), nullptr);
  EXPECT_EQ(command.Socket(), nullptr);
  EXPECT_FALSE(command.Connected());
  EXPECT_FALSE(command.SendPacket(2, 1, 0, 0, 0, 0, {}));
  EXPECT_EQ(command.TransmitSpeed(), 0);
}

}  // namespace
