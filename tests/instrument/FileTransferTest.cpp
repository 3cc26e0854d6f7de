/*
 * Exercises the file commands of clsVNACommand over a fake link: writes split into pieces with a
 * pause after each, reads asked for in pieces and put back together, piece sizes that follow the
 * firmware build, refusals, errors and timeouts. The Files fixture builds on CommandFixture. It
 * records the loop time of every outgoing packet of command 0x16 and plays the instrument by
 * answering read requests through Reply. Steps inside one test share the fixture, so a firmware
 * build set by Firmware or a cleared `sent` list carries over to the steps after it. The last test
 * drives clsVNACommandFile directly, without the fixture.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "instrument/clsVNACommand.h"
#include "platform/Error.h"
#include "tests/instrument/CommandFixture.h"
#include "tools/simrecords/SimRecords.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Each byte is seed + 7i + i/251, cut to 8 bits, so a piece placed at the wrong offset shows up as
// a mismatch. With seed 3, byte 2 is 17 and byte 251 is (3 + 1757 + 1) mod 256 = 225.
Bytes Pattern(size_t n, uint8_t seed) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(seed + i * 7 + i / 251);
  return b;
}

class Files : public CommandFixture {
 protected:
  void SetUp() override {
    CommandFixture::SetUp();
    // Only packets of command 0x16 are timestamped, so sentAtMs[i] lines up with channel->sent[i]
    // in the write tests, where nothing else is sent.
    command.SendPacketEvent.Connect([this](int32_t c, int32_t, int32_t, int32_t, int32_t, int32_t, const Bytes&) {
      if (c == 0x16) sentAtMs.push_back(loop.NowMs());
    });
  }
  // Replies to command 0x0005 with an encoded firmware version 1.0.build. The command object takes
  // its piece sizes from this reply: build 300 and the default use 4000-byte write pieces and
  // 2000-byte reads, while build 200 sends one write packet and reads 13000 bytes.
  void Firmware(uint32_t build) {
    Reply(0x0005, 1, 0, 0, 0, simrecords::Encode(simrecords::FirmwareVersion{1, 0, build, 1, 0}));
  }
  // The name, its 0 byte and the bytes of the file from offset, as the instrument answers a read.
  void AnswerRead(const std::string& name, const Bytes& file, uint32_t wanted, uint32_t offset) {
    Bytes payload = Text(name);
    // n is the count of file bytes the answer carries: zero at or past the end, otherwise `wanted`
    // cut to what is left. For a 4500-byte file, wanted 2000 at offset 4000 gives 500, and offset
    // 4500 gives 0, the empty answer that ends a read.
    size_t n = offset >= file.size() ? 0 : std::min<size_t>(wanted, file.size() - offset);
    // Clamping the start to the file size keeps both iterators inside `file` when the offset lies
    // past the end and n is 0.
    payload.insert(payload.end(), file.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(offset, file.size())),
                   file.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(offset, file.size()) + n));
    // Action 1 answers a read: param1 carries the byte count and param2 the offset the bytes came
    // from.
    Reply(0x16, 1, 0, static_cast<uint32_t>(n), offset, payload);
  }
  // Answers every read request sent since `from` until none is left; returns the requests.
  std::vector<std::pair<uint32_t, uint32_t>> Serve(const std::string& replyName, const Bytes& file, size_t from = 0) {
    std::vector<std::pair<uint32_t, uint32_t>> requests;
    // `sent` grows during the loop because each answer can make the command ask for its next
    // piece, and the size is read again on every pass. One call therefore serves a whole read and
    // stops once an answer brings no new request.
    for (size_t i = from; i < channel->sent.size(); ++i) {
      auto m = Sent(i);
      // Writes, deletes and other commands are passed over. Only read requests, action 1 of
      // command 0x16, are answered.
      if (m.header.command != 0x16 || m.header.action != 1) continue;
      requests.emplace_back(m.header.param1, m.header.param2);
      AnswerRead(replyName, file, m.header.param1, m.header.param2);
    }
    return requests;
  }
  std::vector<int64_t> sentAtMs;
};

TEST_F(Files, WritesGoInPiecesWithAPauseAfterEach) {
  struct Case {
    size_t size;
    std::vector<std::tuple<uint16_t, uint32_t, uint32_t>> packets;  // action, Param1, Param2
  };
  // Pieces are at most 4000 bytes. The first uses action 6 and later ones action 2, with param1
  // the length and param2 the offset. 10000 bytes make 4000+4000+2000, and 4001 bytes leave a
  // 1-byte second piece.
  const Case cases[] = {
      {10000, {{6, 4000, 0}, {2, 4000, 4000}, {2, 2000, 8000}}},
      {4000, {{6, 4000, 0}}},
      {4001, {{6, 4000, 0}, {2, 1, 4000}}},
  };
  for (const Case& c : cases) {
    // Packet indices are matched from 0, so each case starts with empty records.
    channel->sent.clear();
    sentAtMs.clear();
    const Bytes data = Pattern(c.size, 3);
    const int64_t start = loop.NowMs();
    command.WriteFile("PCALA1.CAL", 0, data, true);
    ASSERT_EQ(channel->sent.size(), c.packets.size()) << c.size;
    Bytes joined;
    for (size_t i = 0; i < c.packets.size(); ++i) {
      auto m = Sent(i);
      EXPECT_EQ(std::make_tuple(m.header.action, m.header.param1, m.header.param2), c.packets[i]) << c.size << "#" << i;
      // Each payload opens with the 11 bytes of "PCALA1.CAL" and its 0. The file bytes follow
      // behind them.
      ASSERT_GE(m.payload.size(), 11u);
      EXPECT_EQ(Bytes(m.payload.begin(), m.payload.begin() + 11), Text("PCALA1.CAL"));
      joined.insert(joined.end(), m.payload.begin() + 11, m.payload.end());
      // Piece i leaves exactly 300·i ms after the start, because each send waits out a 300 ms
      // pause before the next.
      EXPECT_EQ(sentAtMs[i] - start, static_cast<int64_t>(300 * i)) << "a pause after every piece";
    }
    EXPECT_EQ(joined, data);
    // The pause after the last piece is waited as well, so a write of k pieces takes at least
    // 300·k ms.
    EXPECT_GE(loop.NowMs() - start, static_cast<int64_t>(300 * c.packets.size()));
  }

  // Older firmware: one packet, no pause; a write that no packet can carry fails before sending.
  Firmware(200);
  channel->sent.clear();
  const int64_t start = loop.NowMs();
  // The whole 10000 bytes go out as one action 2 packet at offset 16, and no loop time passes.
  command.WriteFile("GENPWR.CAL", 16, Pattern(10000, 1), false);
  ASSERT_EQ(channel->sent.size(), 1u);
  EXPECT_EQ(Sent(0).header.action, 2);
  EXPECT_EQ(Sent(0).header.param1, 10000u);
  EXPECT_EQ(Sent(0).header.param2, 16u);
  EXPECT_EQ(loop.NowMs(), start);
  // 32760 bytes do not fit one packet on this build. The error is raised before anything is sent,
  // so the count stays at 1.
  EXPECT_THROW(command.WriteFile("GENPWR.CAL", 0, Bytes(32760, 0), false), Error);
  EXPECT_EQ(channel->sent.size(), 1u);
  // Empty data sends nothing and raises no error.
  command.WriteFile("GENPWR.CAL", 0, {}, false);
  EXPECT_EQ(channel->sent.size(), 1u);
}

TEST_F(Files, AWriteThatCannotArriveFailsAloud) {
  channel->connected = false;
  EXPECT_THROW(command.WriteFile("A.CAL", 0, Pattern(10, 0), false), Error);
  EXPECT_TRUE(channel->sent.empty());

  // The link drops during the first pause: no further piece, and the caller hears of it.
  channel->connected = true;
  // The first packet sent drops the link, so the pause after the first 4000-byte piece finds it
  // gone. The error text counts the bytes already sent against the total.
  command.SendPacketEvent.Connect([&](int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, const Bytes&) {
    channel->connected = false;
  });
  try {
    command.WriteFile("A.CAL", 0, Pattern(9000, 0), true);
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.Number, static_cast<int32_t>(0x80040000));
    EXPECT_NE(e.Description.find("lost while writing A.CAL (4000 of 9000 bytes sent)"), std::string::npos);
  }
  EXPECT_EQ(channel->sent.size(), 1u);
}

TEST_F(Files, AWriteInsideTheWaitOfAnotherIsRefused) {
  bool refused = false;
  // The timer fires 100 ms in, inside the pause between the two pieces of A.CAL. The write it
  // starts must be refused and must send nothing.
  auto id = loop.StartTimer(100, [&] {
    try {
      command.WriteFile("B.CAL", 0, Pattern(10, 0), false);
    } catch (const Error&) {
      refused = true;
    }
  });
  command.WriteFile("A.CAL", 0, Pattern(5000, 0), false);
  loop.StopTimer(id);
  EXPECT_TRUE(refused);
  // Both packets belong to A.CAL's two pieces, so the refused write sent nothing.
  EXPECT_EQ(channel->sent.size(), 2u);
  // Once it has ended the next write runs.
  command.WriteFile("B.CAL", 0, Pattern(10, 0), false);
  EXPECT_EQ(channel->sent.size(), 3u);
}

TEST_F(Files, AReadAsksInPiecesAndEndsWithTheFile) {
  const Bytes file = Pattern(4500, 9);
  // The second argument is the size, where 0 means the build's default, and the third is the start
  // offset (param2). The read asks 2000 bytes at a time, and the 500-byte third answer, shorter
  // than asked, ends it.
  command.ReadFile("pcala1.cal", 0, 0);
  // The instrument names its files in capitals; the read is found all the same.
  auto requests = Serve("PCALA1.CAL", file);
  EXPECT_EQ(requests, (std::vector<std::pair<uint32_t, uint32_t>>{{2000, 0}, {2000, 2000}, {2000, 4000}}));
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].name, "pcala1.cal");
  EXPECT_EQ(files[0].action, 1);
  EXPECT_EQ(files[0].rwLength, 25000);
  EXPECT_EQ(files[0].length, 4500);
  EXPECT_EQ(files[0].data, file);
  EXPECT_EQ(command.PendingReads().Count(), 0);

  // A file of exactly two pieces ends with the empty third answer.
  files.clear();
  // Requests of the first read, already answered, are skipped.
  const size_t from = channel->sent.size();
  command.ReadFile("DETIQA.CAL", 0, 0);
  requests = Serve("DETIQA.CAL", Pattern(4000, 1), from);
  // Two full pieces cannot tell the read that the file has ended. The third request, answered with
  // 0 bytes, does.
  EXPECT_EQ(requests.size(), 3u);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].length, 4000);
  EXPECT_EQ(files[0].data, Pattern(4000, 1));
}

TEST_F(Files, ReadSizesFollowTheFirmware) {
  // Each case is (build, size, first piece asked). On build 300 the default is 2000 and an
  // explicit 500 stays 500. On build 200 the default is 13000, a size of 20000 is capped at 13000,
  // and 500 stays 500.
  const std::tuple<uint32_t, int32_t, uint32_t> cases[] = {{300, 0, 2000}, {300, 500, 500}, {200, 0, 13000},
                                                           {200, 20000, 13000}, {200, 500, 500}};
  int n = 0;
  for (const auto& [build, size, asked] : cases) {
    Firmware(build);
    channel->sent.clear();
    // A new name for each case, because reads left unanswered stay pending and a second read of
    // the same name is refused.
    const std::string name = "F" + std::to_string(n++);
    command.ReadFile(name, size, 100);
    ASSERT_EQ(channel->sent.size(), 1u);
    EXPECT_EQ(Sent(0).header.param1, asked) << build << "/" << size;
    EXPECT_EQ(Sent(0).header.param2, 100u);
    EXPECT_EQ(Sent(0).payload, Text(name));
  }
}

TEST_F(Files, ErrorEighteenHalvesThePiecesWithinBounds) {
  command.ReadFile("GENPWR.CAL", 0, 0);
  // A refusal with code 18 (action 0x8001, param1 18) halves the piece size and asks again from
  // offset 0: 2000, then 1000, then 500.
  Reply(0x16, 0x8001, 0, 18, 0, Text("GENPWR.CAL"));
  Reply(0x16, 0x8001, 0, 18, 0, Text("GENPWR.CAL"));
  EXPECT_EQ(command.MaxReadSize(), 500);
  ASSERT_EQ(channel->sent.size(), 3u);
  EXPECT_EQ(Sent(1).header.param1, 1000u);
  EXPECT_EQ(Sent(2).header.param1, 500u);
  EXPECT_EQ(Sent(2).header.param2, 0u) << "restarted from the beginning";
  EXPECT_TRUE(files.empty());
  EXPECT_TRUE(Logged("File: GENPWR.CAL Error 18"));

  // The instrument keeps refusing: the read gives up with its error instead of asking for nothing.
  for (int i = 0; i < 20 && files.empty(); ++i) Reply(0x16, 0x8001, 0, 18, 0, Text("GENPWR.CAL"));
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].rwLength, 18);
  EXPECT_LT(files[0].action, 0);
  EXPECT_GE(command.MaxReadSize(), clsVNACommand::kMinReadSize);
  EXPECT_LE(channel->sent.size(), 3u + clsVNACommand::kMaxReadRetries);
  EXPECT_EQ(command.PendingReads().Count(), 0);

  // A new connection restores the default piece size.
  channel->Connect(0);
  EXPECT_EQ(command.MaxReadSize(), 2000);
}

TEST_F(Files, OneReadPerNameLetterCaseIgnored) {
  command.ReadFile("PCALA1.CAL", 0, 0);
  try {
    // The names differ only in letter case, so the second read is refused with 0x80043039.
    command.ReadFile("pcala1.cal", 0, 0);
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.Number, static_cast<int32_t>(0x80043039));
  }
  command.ReadFile("PCALA2.CAL", 0, 0);  // another file may run beside it
  EXPECT_EQ(command.PendingReads().Count(), 2);
  EXPECT_EQ(channel->sent.size(), 2u);
  channel->connected = false;
  EXPECT_THROW(command.ReadFile("PCALB1.CAL", 0, 0), Error);
  // A disconnect drops the reads without a word to FileIO.
  channel->Connect(0);
  // Pending reads are dropped on reconnect without a report in `files`.
  EXPECT_EQ(command.PendingReads().Count(), 0);
  EXPECT_TRUE(files.empty());
}

TEST_F(Files, FailuresAndAcknowledgementsReachFileIO) {
  // An error other than 18 ends the read with the instrument's code.
  command.ReadFile("A.CAL", 0, 0);
  // Code 2 ends A.CAL. Its report carries action -32767, which is the same int32 value as
  // 0xFFFF8001.
  Reply(0x16, 0x8001, 0, 2, 0, Text("A.CAL"));
  // Data that do not fit: before the read's start.
  command.ReadFile("B.CAL", 100, 50);
  Bytes data = Text("B.CAL");
  data.insert(data.end(), 10, 0xEE);
  Reply(0x16, 1, 0, 10, 10, data);
  // A reply promising more than it carries is not taken either.
  command.ReadFile("C.CAL", 100, 0);
  Bytes shortReply = Text("C.CAL");
  shortReply.insert(shortReply.end(), 10, 0xEE);
  // Param1 promises 50 bytes while only 10 follow the name.
  Reply(0x16, 1, 0, 50, 0, shortReply);
  // A write acknowledgement belongs to no read.
  Reply(0x16, 2, 0, 4000, 0, Text("D.CAL"));
  ASSERT_EQ(files.size(), 4u);
  EXPECT_EQ(std::make_tuple(files[0].name, files[0].action, files[0].rwLength, files[0].length),
            std::make_tuple(std::string("A.CAL"), -32767, 2, 0));
  EXPECT_EQ(files[0].data, Text("A.CAL"));
  EXPECT_EQ(std::make_tuple(files[1].name, files[1].action, files[1].rwLength, files[1].offset),
            std::make_tuple(std::string("B.CAL"), static_cast<int32_t>(0xFFFF8001), 10, 10));
  EXPECT_EQ(files[1].data, data);
  EXPECT_EQ(files[2].name, "C.CAL");
  EXPECT_EQ(std::make_tuple(files[3].name, files[3].action, files[3].rwLength),
            std::make_tuple(std::string("D.CAL"), static_cast<int32_t>(0xFFFF8002), 4000));
  EXPECT_EQ(command.PendingReads().Count(), 0);

  command.DeleteFile("D.CAL");
  // Delete goes out as action 4 with the name as its only payload.
  EXPECT_EQ(Sent(channel->sent.size() - 1).header.action, 4);
  EXPECT_EQ(Sent(channel->sent.size() - 1).payload, Text("D.CAL"));
}

// A read asked for while the instrument still acknowledges a write of the same file: the
// acknowledgement is the write's, and the read goes on to its own end.
TEST_F(Files, AWritesAcknowledgementDuringAReadOfTheSameFileIsTheWritesOwn) {
  const Bytes file = Pattern(3000, 4);
  command.ReadFile("link.bin", 0, 0);
  ASSERT_EQ(command.PendingReads().Count(), 1);
  // An action 2 acknowledgement under the capitalised name is reported on its own with 0xFFFF8002,
  // and the read of "link.bin" stays pending.
  Reply(0x16, 2, 0, 2001, 8000, Text("LINK.BIN"));
  // A refused delete of the same name is no failure of the read either.
  Reply(0x16, 0x8004, 0, 2, 0, Text("LINK.BIN"));
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(std::make_tuple(files[0].name, files[0].action, files[0].rwLength, files[0].offset, files[0].length),
            std::make_tuple(std::string("LINK.BIN"), static_cast<int32_t>(0xFFFF8002), 2001, 8000, 0));
  EXPECT_EQ(std::make_tuple(files[1].action, files[1].rwLength),
            std::make_tuple(static_cast<int32_t>(0xFFFF8004), 2));
  EXPECT_EQ(command.PendingReads().Count(), 1);
  // The read then completes under the name it was started with.
  Serve("LINK.BIN", file);
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files[2].name, "link.bin");
  EXPECT_EQ(files[2].action, 1);
  EXPECT_EQ(files[2].data, file);
  EXPECT_EQ(command.PendingReads().Count(), 0);
}

TEST_F(Files, AnUnansweredReadEndsAfterItsTimeout) {
  command.FileTimeoutMs = 1000;
  command.ReadFile("A.CAL", 0, 0);
  // The first 2000 bytes arrive at once. The timeout then runs from that point, so nothing is
  // reported at 900 ms and the report comes by 1300 ms.
  AnswerRead("A.CAL", Pattern(3000, 0), 2000, 0);  // the second piece never comes
  loop.RunFor(900);
  EXPECT_TRUE(files.empty());
  loop.RunFor(400);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].rwLength, clsVNACommand::kFileErrorTimedOut);
  // The report's offset is where the missing piece would have started.
  EXPECT_EQ(files[0].offset, 2000);
  EXPECT_LT(files[0].action, 0);
  EXPECT_EQ(command.PendingReads().Count(), 0);
  EXPECT_EQ(loop.TimerCount(), 0u) << "no timer runs without a read";
}

TEST(CommandFile, PiecesArePlacedByOffset) {
  clsVNACommandFile f;
  // The test's numbers show a read of 10 bytes starting at offset 100.
  f.StartRead("X", 100, 10);
  f.CurrentReadSize = 4;
  Bytes reply = {0, 1, 2, 3, 4};
  // The last argument skips that many leading bytes of the reply, so {0,1,2,3,4} contributes
  // 1,2,3,4. Offset 104 places them at buffer index 4.
  EXPECT_TRUE(f.HandleReadData(4, 104, reply, 1));
  EXPECT_FALSE(f.Eof);
  EXPECT_FALSE(f.HandleReadData(4, 99, reply, 1)) << "before the start";
  EXPECT_FALSE(f.HandleReadData(4, 108, reply, 1)) << "past the end";
  // The piece at offset 100 fills index 0 to 3. The read keeps pieces in offset order however they
  // arrive.
  EXPECT_TRUE(f.HandleReadData(4, 100, reply, 1));
  EXPECT_EQ(f.BytesRead, 8);
  EXPECT_EQ(f.Data(), (Bytes{1, 2, 3, 4, 1, 2, 3, 4}));
  // Only 110 − 108 = 2 bytes are still wanted, so two of the four nines are kept and the read
  // reaches its end.
  EXPECT_TRUE(f.HandleReadData(9, 108, Bytes{9, 9, 9, 9}, 0)) << "cut to what the read still wants";
  EXPECT_TRUE(f.Eof);
  EXPECT_EQ(f.BytesRead, 10);
  EXPECT_EQ(f.TakeData(), (Bytes{1, 2, 3, 4, 1, 2, 3, 4, 9, 9}));
}

}  // namespace
