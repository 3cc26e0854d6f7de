/*
 * Checks clsVNA's settings object on its own, in its text file block, and against a simulated
 * instrument. The two helpers below write and read that block through a temporary directory. The
 * VnaUpload fixture replays the connection exchange with simrecords before each upload test. The
 * last test covers the program-wide command object that a configuration built without one picks
 * up.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/clsFile.h"
#include "instrument/clsVNA.h"
#include "instrument/clsVNACommand.h"
#include "platform/Error.h"
#include "tests/instrument/CommandFixture.h"
#include "tests/support/TempDir.h"
#include "tools/simrecords/SimSweeps.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Writes the block for the name Meas1 (CREATE_ALWAYS empties any earlier file) and returns the
// text for a byte-exact comparison.
std::string Saved(const clsVNA& vna, const TempDir& dir) {
  const std::string path = dir.Path() + "/vna.txt";
  clsFile f;
  f.SetFileName(path);
  f.FOpen(GENERIC_WRITE, CREATE_ALWAYS);
  vna.SaveToFile(f, "Meas1");
  f.FClose();
  return TempDir::Read(path);
}

// Puts text into in.txt and parses it from the start; the result is the name ReadFromFile reports,
// and any Error it throws reaches the caller.
std::string Read(clsVNA& vna, TempDir& dir, const std::string& text) {
  dir.Write("in.txt", text);
  clsFile f;
  f.SetFileName(dir.Path() + "/in.txt");
  f.FOpen(GENERIC_READ, OPEN_EXISTING);
  std::string name = vna.ReadFromFile(f);
  f.FClose();
  return name;
}

TEST(VnaConfig, DefaultsPropertiesAndTheBiasText) {
  clsVNA vna(nullptr);
  EXPECT_EQ(vna.VideoFilter(), 3.0f);
  EXPECT_EQ(vna.DetectorState(0), 1);
  EXPECT_EQ(vna.DetectorState(1), 1);
  EXPECT_THROW(vna.DetectorState(2), Error);
  EXPECT_THROW(vna.SetDetectorState(-1, 0), Error);
  EXPECT_FALSE(vna.CalibrationComplete());
  EXPECT_EQ(vna.Frequency(), 0.0f);

  std::vector<bool> dirty;
  vna.Dirty.Connect([&](bool f) { dirty.push_back(f); });
  vna.SetBias2Type(0);  // the value it has: still dirty
  vna.SetVideoFilter(3);
  // One entry only: the equal bias type still raises Dirty, while setting the video filter to its
  // current 3 adds nothing.
  EXPECT_EQ(dirty, std::vector<bool>{true});

  // Types 0, 1 and 2 print X, G and V; the 5 on port 1 and the -1 on the third port print nothing
  // after the equals sign, and every entry keeps its trailing space.
  const std::pair<std::array<int32_t, 3>, const char*> cases[] = {
      {{0, 1, 2}, "P1=X P2=G PG=V "}, {{5, 0, 0}, "P1= P2=X PG=X "}, {{2, 2, -1}, "P1=V P2=V PG= "}};
  for (const auto& [types, text] : cases) {
    vna.SetBias1Type(types[0]);
    vna.SetBias2Type(types[1]);
    vna.SetBias3Type(types[2]);
    EXPECT_EQ(vna.BiasPortsString(), text);
  }

  clsVNA copy(nullptr);
  copy.Dirty.Connect([&](bool f) { dirty.push_back(f); });
  vna.SetDetectorState(1, 0);
  vna.SetVideoFilter(1.5f);
  vna.VNACalMode = 7;
  copy.CopyFrom(&vna);
  EXPECT_EQ(copy.Bias1Type(), 2);
  EXPECT_EQ(copy.Bias3Type(), -1);
  EXPECT_EQ(copy.DetectorState(1), 0);
  EXPECT_EQ(copy.VideoFilter(), 1.5f);
  EXPECT_EQ(copy.VNACalMode, 0) << "not copied";
  // The ten entries are one from SetBias2Type(0) and one from each of the nine bias setters in the
  // loop; the detector and video-filter changes and CopyFrom add none.
  EXPECT_EQ(dirty.size(), 10u) << "copying raises nothing";
}

TEST(VnaConfig, TheFileBlockBothWays) {
  TempDir dir;
  clsVNA vna(nullptr);
  vna.SetVideoFilter(1.5f);
  vna.SetBias1Type(1);
  vna.SetBias3Type(2);
  // Port 2 keeps its default 0 and is still written; each line ends in CR LF, and !VNA closes the
  // block.
  EXPECT_EQ(Saved(vna, dir), "<VNA Meas1\r\nVideoFilter 1.5\r\nBiasType 1 1\r\nBiasType 2 0\r\nBiasType 3 2\r\n!VNA\r\n");

  // A nested block of an unknown tag is passed over whole; what the block does not say is default.
  clsVNA other(nullptr);
  other.SetBias2Type(1);
  other.SetDetectorState(0, 0);
  auto sweep = std::make_shared<clsVNASweep>();
  auto f = std::make_shared<clsVNASweepParameter>();
  f->Name = "VNA_FREQUENCY";
  sweep->AddChildParameter(f);
  other.SetSweep(sweep);
  ASSERT_TRUE(other.clsParamFrequency);
  // The BiasType 1 2 inside Extra is skipped with its block, and BiasType 4 9 raises no error; the
  // BiasType 1 1 after !VNA is never read, so port 1 ends at 0 and port 2 back at its default.
  const std::string name = Read(other, dir,
                                "<VNA Meas7\r\nVideoFilter 1.5\r\n<Extra x\r\nBiasType 1 2\r\n!Extra\r\n"
                                "BiasType 3 2\r\nBiasType 4 9\r\n!VNA\r\nBiasType 1 1\r\n");
  EXPECT_EQ(name, "Meas7");
  EXPECT_EQ(other.VideoFilter(), 1.5f);
  EXPECT_EQ(other.Bias1Type(), 0);
  EXPECT_EQ(other.Bias2Type(), 0);
  EXPECT_EQ(other.Bias3Type(), 2);
  EXPECT_EQ(other.DetectorState(0), 1);
  EXPECT_FALSE(other.clsParamFrequency) << "a read drops the references";

  // Without its first line, and ending with the file.
  EXPECT_EQ(Read(other, dir, "BiasType 2 1\r\n"), "");
  EXPECT_EQ(other.Bias2Type(), 1);

  // A value that is not a number gives TypeMismatch; a BiasType line without its value gives
  // SubscriptOutOfRange.
  const std::pair<const char*, int32_t> bad[] = {
      {"VideoFilter x\r\n", RtErr::TypeMismatch},
      {"BiasType 2\r\n", RtErr::SubscriptOutOfRange},
      {"BiasType 2 two\r\n", RtErr::TypeMismatch},
  };
  // Every text starts with BiasType 1 2, so the check in the catch shows that a failing line
  // leaves the lines already applied in place.
  for (const auto& [text, number] : bad) {
    try {
      Read(other, dir, std::string("BiasType 1 2\r\n") + text);
      ADD_FAILURE() << text;
    } catch (const Error& e) {
      EXPECT_EQ(e.Number, number) << text;
      EXPECT_EQ(other.Bias1Type(), 2) << "what was read before stays";
    }
  }
}

class VnaUpload : public CommandFixture {
 protected:
  void SetUp() override {
    CommandFixture::SetUp();
    // The instrument's parameters, loaded the way the command layer loads them.
    channel->Connect(3);
    // Indexed rather than range-based, because delivering a reply can append further requests to
    // sent, and those are answered in the same loop.
    for (size_t i = 0; i < channel->sent.size(); ++i)
      for (const Bytes& r : sim.Handle(channel->sent[i])) channel->Deliver(r);
    ASSERT_FALSE(command.LoadingVNA());
    channel->sent.clear();
  }
  simrecords::SimInstrument sim;
};

TEST_F(VnaUpload, SettingsAndPortsGoOutOnlyWhileConnected) {
  // The fixture owns command, so the shared pointer's deleter does nothing.
  auto shared = std::shared_ptr<clsVNACommand>(&command, [](clsVNACommand*) {});
  clsVNA vna(shared);
  auto manager = command.VNASweepManager();
  auto sweep = std::make_shared<clsVNASweep>();
  for (const char* n : {"VNA_FREQUENCY", "GEN_POWER", "DET_ATTENUATION2"})
    sweep->AddToFixedParameterList(manager->Parameter(std::string_view(n))->GetCopy());
  // Item(1) is the frequency copy, as the Frequency check below shows.
  sweep->FixedParameters.Item(1)->SetCurrentValue(12345678);
  vna.SetSweep(sweep);
  EXPECT_EQ(vna.Frequency(), 12345678.0f);
  EXPECT_TRUE(vna.clsParamAttenuation2);
  EXPECT_FALSE(vna.clsParamBandwidth);

  vna.SetBias1Type(1);
  vna.SetBias3Type(2);
  vna.SetDetectorState(1, 0);
  // While disconnected, neither update sends anything, and the port keeps bias state 0.
  channel->connected = false;
  vna.UpdateSettings();
  vna.UpdateChannelFunctions();
  EXPECT_TRUE(channel->sent.empty());
  EXPECT_EQ(command.VNAPort(0)->BiasState, 0);

  channel->connected = true;
  vna.UpdateSettings();
  // One message per fixed parameter in list order, then one port message for channel 3 carrying 1.
  ASSERT_EQ(channel->sent.size(), 4u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(Sent(i).header.command, 0x105);
    EXPECT_EQ(Sent(i).header.action, 0x63);
  }
  EXPECT_EQ(static_cast<int32_t>(Sent(0).header.param1), manager->Parameter(std::string_view("VNA_FREQUENCY"))->Handle);
  EXPECT_EQ(static_cast<int32_t>(Sent(2).header.param1),
            manager->Parameter(std::string_view("DET_ATTENUATION2"))->Handle);
  auto ports = Sent(3);
  EXPECT_EQ(std::make_tuple(ports.header.command, ports.header.action, ports.header.channel, ports.header.param1),
            std::make_tuple(uint16_t{0x10C}, uint16_t{1}, uint16_t{3}, 1u));

  channel->sent.clear();
  vna.UpdateChannelFunctions();
  ASSERT_EQ(channel->sent.size(), 3u);
  std::vector<simrecords::PortState> states;
  // Detector words follow DetectorState 1 and 0 for ports 1 and 2, bias follows types 1, 0 and 2,
  // and every generator field holds one fixed word.
  for (size_t i = 0; i < 3; ++i) states.push_back(*simrecords::DecodePortState(Sent(i).payload));
  EXPECT_EQ(states[0].detector, 1);
  EXPECT_EQ(states[1].detector, 0);
  EXPECT_EQ(states[2].detector, 0) << "port 3 keeps its detector word";
  for (const auto& s : states) EXPECT_EQ(static_cast<uint32_t>(s.generator), 0x80000000u);
  EXPECT_EQ(static_cast<uint32_t>(states[0].attenuation), 0x80000000u);
  EXPECT_EQ(static_cast<uint32_t>(states[1].attenuation), 0x80000000u);
  EXPECT_EQ(states[0].bias, 1);
  EXPECT_EQ(states[1].bias, 0);
  EXPECT_EQ(states[2].bias, 2);

  std::vector<std::pair<int32_t, int32_t>> pca;
  vna.PCA9554Status.Connect([&](int32_t h, int32_t v) { pca.emplace_back(h, v); });
  // A reply on channel 3 with value 0x21 reaches PCA9554Status as handle 0 with that value.
  Reply(0x0015, 3, 0, 0, 0x21);
  EXPECT_EQ(pca, (std::vector<std::pair<int32_t, int32_t>>{{0, 0x21}}));
}

TEST(VnaConfigWithoutCommand, SendsNothingAndSaysSo) {
  ASSERT_EQ(ProgramVnaCommand(), nullptr);
  clsVNA vna;
  EXPECT_EQ(vna.Command(), nullptr);
  // Without a command, UpdateChannelFunctions returns quietly while UpdateSettings throws
  // ObjectNotSet.
  vna.UpdateChannelFunctions();
  try {
    vna.UpdateSettings();
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.Number, RtErr::ObjectNotSet);
  }
  // Made after the start-up, a configuration takes the program's command object.
  auto command = std::make_shared<clsVNACommand>();
  SetProgramVnaCommand(command);
  clsVNA bound;
  EXPECT_EQ(bound.Command(), command);
  // Cleared so the first check of this test holds when it runs again.
  SetProgramVnaCommand(nullptr);
}

}  // namespace
