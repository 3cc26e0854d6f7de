#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "foundation/AppHooks.h"
#include "link/FrameReceiver.h"
#include "link/LinkFrame.h"
#include "platform/Error.h"
#include "platform/EventLoop.h"
#include "tests/support/FakeHooks.h"
#include "tests/support/ScopedOptions.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Frames written out by hand from the wire format.
const Bytes kPing = {0xAB, 0x15, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x05, 0, 0};
const Bytes kAbc = {0xAB, 0x21, 0x01, 0x90, 0x00, 0x01, 0x00, 0x00, 0x00, 0x03,
                    0x00, 0xC6, 0x00, 0x09, 0x00, 0x00, 0x41, 0x42, 0x43};
// Data frame, port 400, packet 2 of 3, sequence 7, payload AB AB 00 01 (sum 0x0157): marks inside
// a payload must not confuse the parser.
const Bytes kData = {0xAB, 0x20, 0x01, 0x90, 0x00, 0x03, 0x00, 0x02, 0x00, 0x04,
                     0x01, 0x57, 0x00, 0x07, 0x00, 0x00, 0xAB, 0xAB, 0x00, 0x01};

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

struct Got {
  LinkHeader header;
  Bytes payload;
  bool operator==(const Got&) const = default;
};

Got Expect(const Bytes& frame) {
  return Got{LinkFrame::DecodeHeader(frame.data()), Bytes(frame.begin() + 16, frame.end())};
}

// A receiver with its frames and diagnostic lines collected.
class Rx {
 public:
  explicit Rx(bool log = true) {
    if (log) rx.LogSink = [this](const std::string& line) { lines.push_back(line); };
    m_sub = rx.FrameReceived.Subscribe(
        [this](const LinkHeader& h, const Bytes& payload) { frames.push_back(Got{h, payload}); });
  }
  int32_t Feed(const Bytes& b) { return rx.Receive(b.data(), static_cast<int32_t>(b.size())); }
  int32_t Feed(const Bytes& b, size_t from, size_t to) {
    return rx.Receive(b.data() + from, static_cast<int32_t>(to - from));
  }

  FrameReceiver rx;
  std::vector<Got> frames;
  std::vector<std::string> lines;

 private:
  Event<const LinkHeader&, const Bytes&>::Subscription m_sub;
};

// Stray bytes, a ping, an ASCII frame, a false mark, a data frame with marks in its payload, and
// trailing garbage.
const Bytes kStream = Cat({{0x01, 0x02, 0x03}, kPing, kAbc, {0xAB}, kData, {0xFF, 0xFF}});
const std::vector<Got> kStreamFrames = {Expect(kPing), Expect(kAbc), Expect(kData)};

TEST(FrameReceiver, FindsEveryFrameOfAStreamWithGarbageAndAFalseMark) {
  Rx r;
  EXPECT_EQ(r.Feed(kStream), static_cast<int32_t>(kStream.size()));
  EXPECT_EQ(r.frames, kStreamFrames);
  // The misaligned header behind the false mark has Reserved = 07 00 (the sequence's low byte).
  ASSERT_EQ(r.lines.size(), 6u);
  EXPECT_NE(r.lines[0].find("Flush 3 bytes"), std::string::npos);
  EXPECT_NE(r.lines[2].find("; Invalid Reserved: 1792"), std::string::npos);
  EXPECT_EQ(r.lines[3], "Data: AB ");
  EXPECT_NE(r.lines[4].find("Flush 2 bytes"), std::string::npos);
  EXPECT_EQ(r.rx.Count(), 0);
  EXPECT_EQ(r.rx.State(), FrameReceiver::Hunt);
}

TEST(FrameReceiver, SameFramesWhereverTheStreamIsSplit) {
  for (size_t cut = 0; cut <= kStream.size(); ++cut) {
    Rx r(false);
    r.Feed(kStream, 0, cut);
    r.Feed(kStream, cut, kStream.size());
    EXPECT_EQ(r.frames, kStreamFrames) << "split at " << cut;
  }
  Rx bytewise(false);
  for (size_t i = 0; i < kStream.size(); ++i) bytewise.Feed(kStream, i, i + 1);
  EXPECT_EQ(bytewise.frames, kStreamFrames);
}

TEST(FrameReceiver, FrameSplitAfterTenBytesWaitsInTheHeaderState) {
  Rx r;
  r.Feed(kAbc, 0, 10);
  EXPECT_EQ(r.rx.State(), FrameReceiver::Header);
  EXPECT_EQ(r.rx.Count(), 10);
  EXPECT_TRUE(r.frames.empty());
  r.Feed(kAbc, 10, kAbc.size());
  EXPECT_EQ(r.frames, std::vector<Got>{Expect(kAbc)});
  EXPECT_TRUE(r.lines.empty());
}

TEST(FrameReceiver, ResyncGivesUpAFrameWhoseLengthWasCorrupted) {
  // The ping's Length reads 1000 after a bit error: the frames behind it wait inside its "payload".
  Bytes corrupt = kPing;
  corrupt[8] = 0x03;
  corrupt[9] = 0xE8;
  Rx r;
  r.Feed(Cat({corrupt, kAbc, kData}));
  EXPECT_TRUE(r.frames.empty());
  EXPECT_EQ(r.rx.State(), FrameReceiver::Payload);
  r.rx.Resync();
  EXPECT_EQ(r.frames, (std::vector<Got>{Expect(kAbc), Expect(kData)}));
  EXPECT_NE(r.lines[0].find("; Resync: frame incomplete"), std::string::npos);
  EXPECT_EQ(r.rx.State(), FrameReceiver::Hunt);
  r.rx.Resync();  // nothing to give up
  EXPECT_EQ(r.frames.size(), 2u);
}

TEST(FrameReceiver, ReportsStrayBytesWithTheBufferBeforeTheyAreDropped) {
  Rx r;
  r.Feed(Cat({{0x01, 0x02, 0x03}, kPing}));
  ASSERT_EQ(r.lines.size(), 2u);
  EXPECT_EQ(r.lines[0], ">>> Data lost: 3; Buffer: 19 H=19 T=0; State: 1; Flush 3 bytes");
  EXPECT_EQ(r.lines[1], "Data: 01 02 03 ");
  EXPECT_EQ(r.frames, std::vector<Got>{Expect(kPing)});
}

TEST(FrameReceiver, RefusesBadHeadersAndChecksumsOneByteAtATime) {
  struct Case {
    const char* name;
    Bytes frame;
    std::string report;
  };
  Bytes reserved = kPing;
  reserved[15] = 1;
  Bytes tooLong = kPing;
  tooLong[8] = 0x4E;  // 20000
  tooLong[9] = 0x20;
  Bytes negative = kPing;
  negative[8] = 0xFF;
  negative[9] = 0xFF;
  Bytes emptyWithSum = kPing;
  emptyWithSum[11] = 0x05;
  Bytes badSum = kAbc;
  badSum[11] = 0xC7;
  Bytes bigSum = Cat({{0xAB, 0x20, 0, 1, 0, 1, 0, 0, 0x00, 0xC8, 0x80, 0x01, 0, 0, 0, 0}, Bytes(200, 0xFF)});
  // Each bad frame is followed by a good one, so the buffer holds both when the report is made.
  const Case cases[] = {
      {"reserved", reserved, ">>> Data lost: 1; Buffer: 35 H=35 T=0; State: 1; Invalid Reserved: 1"},
      {"length above the packet size", tooLong, ">>> Data lost: 1; Buffer: 35 H=35 T=0; State: 1; Invalid length: 20000"},
      {"negative length", negative, ">>> Data lost: 1; Buffer: 35 H=35 T=0; State: 1; Invalid length: -1"},
      {"checksum of an empty frame", emptyWithSum,
       ">>> Data lost: 1; Buffer: 35 H=35 T=0; State: 1; Checksum 0 <> 5; PLength = 0"},
      {"checksum", badSum, ">>> Data lost: 1; Buffer: 38 H=38 T=0; State: 2; Checksum C6 <> C7; PLength = 3"},
      // Sums shown as signed 16-bit values: 51000 = 0xC738 and 0x8001.
      {"signed sums", bigSum,
       ">>> Data lost: 1; Buffer: 235 H=235 T=0; State: 2; Checksum FFFFC738 <> FFFF8001; PLength = 200"},
  };
  for (const Case& c : cases) {
    Rx r;
    r.Feed(Cat({c.frame, kAbc}));
    ASSERT_GE(r.lines.size(), 2u) << c.name;
    EXPECT_EQ(r.lines[0], c.report) << c.name;
    EXPECT_EQ(r.lines[1], "Data: AB ") << c.name;
    // The hunt resumes behind the refused mark and finds the next frame.
    EXPECT_EQ(r.frames, std::vector<Got>{Expect(kAbc)}) << c.name;
  }
}

TEST(FrameReceiver, ReceivePacketSizeBoundsTheLengthAndKeepsHeldBytes) {
  Rx r;
  r.rx.SetReceivePacketSize(2);
  r.Feed(kAbc);
  EXPECT_TRUE(r.frames.empty());
  ASSERT_FALSE(r.lines.empty());
  EXPECT_NE(r.lines[0].find("Invalid length: 3"), std::string::npos);

  Rx k(false);
  const Bytes payload(100, 0x5A);
  const Bytes frame = LinkFrame::BuildFrame(FrameKind::Data, 1, 1, 0, 0, payload);
  k.Feed(frame, 0, 20);
  k.rx.SetReceivePacketSize(128);
  k.Feed(frame, 20, frame.size());
  ASSERT_EQ(k.frames.size(), 1u);
  EXPECT_EQ(k.frames[0].payload, payload);
}

TEST(FrameReceiver, FramesStraddlingTheEndOfTheBufferAreReadWhole) {
  // The tail and head are moved near the end with mark-free filler, then one frame is written
  // across the wrap: its header, its payload, or only its last byte lands at index 0.
  for (int32_t start : {127984, 127990, 127997, 127999}) {
    Rx r(false);
    const Bytes filler(static_cast<size_t>(start), 0x00);
    r.Feed(filler);
    ASSERT_EQ(r.rx.Head(), start);
    ASSERT_EQ(r.rx.Count(), 0);
    const Bytes frame = Cat({kData, kAbc});
    EXPECT_EQ(r.Feed(frame), static_cast<int32_t>(frame.size()));
    EXPECT_EQ(r.frames, (std::vector<Got>{Expect(kData), Expect(kAbc)})) << "start " << start;
    EXPECT_EQ(r.rx.Head(), (start + static_cast<int32_t>(frame.size())) % FrameReceiver::StorageSize);
    EXPECT_EQ(r.rx.Tail(), r.rx.Head());
  }
}

TEST(FrameReceiver, AChunkLargerThanTheBufferIsParsedWithoutLoss) {
  Bytes chunk;
  std::vector<Got> sent;
  for (int i = 0; static_cast<int32_t>(chunk.size()) < 2 * FrameReceiver::StorageSize + 50000; ++i) {
    Bytes payload(1000 + static_cast<size_t>(i % 7), static_cast<uint8_t>(i));
    Bytes frame = LinkFrame::BuildFrame(FrameKind::Data, 400, 1, 0, static_cast<int16_t>(i), payload);
    chunk.insert(chunk.end(), frame.begin(), frame.end());
    sent.push_back(Expect(frame));
  }
  Rx r;
  EXPECT_EQ(r.Feed(chunk), static_cast<int32_t>(chunk.size()));
  EXPECT_EQ(r.frames.size(), sent.size());
  EXPECT_TRUE(r.frames == sent);
  EXPECT_TRUE(r.lines.empty());
}

TEST(FrameReceiver, ResetForgetsAHalfParsedFrame) {
  // Port closed while a header was half in: without a reset of the parse state, the next
  // connection's first bytes would be taken as that header (here an unmarked connect frame).
  Rx r(false);
  r.Feed(kAbc, 0, 10);
  ASSERT_EQ(r.rx.State(), FrameReceiver::Header);
  r.rx.Reset();
  EXPECT_EQ(r.rx.State(), FrameReceiver::Hunt);
  EXPECT_EQ(r.rx.Count(), 0);
  EXPECT_EQ(r.rx.Head(), 0);
  EXPECT_EQ(r.rx.Tail(), 0);
  const Bytes unmarked = {0x00, 0x11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  r.Feed(Cat({unmarked, kPing}));
  EXPECT_EQ(r.frames, std::vector<Got>{Expect(kPing)});
}

TEST(FrameReceiver, ACallFromInsideAPassTakesNothing) {
  Rx r;
  int32_t nested = -1;
  auto sub = r.rx.FrameReceived.Subscribe([&](const LinkHeader&, const Bytes&) {
    const Bytes more(5, 0x00);
    nested = r.rx.Receive(more.data(), 5);
  });
  r.Feed(kPing);
  EXPECT_EQ(nested, 0);
  EXPECT_EQ(r.lines, std::vector<std::string>{"*** Receive Function Busy: Count = 5; BufferCount = 0"});
  EXPECT_EQ(r.Feed(kPing), 16);  // the pass ended cleanly
  EXPECT_EQ(r.frames.size(), 2u);
}

TEST(FrameReceiver, AFailingHandlerIsReportedOutsideThePassAndParsingGoesOn) {
  PlainEventLoop loop;
  ScopedEventLoop scope(loop);
  FakeHooks hooks;
  FrameReceiver rx;
  int calls = 0;
  rx.FrameReceived.Connect([&](const LinkHeader&, const Bytes&) {
    if (++calls == 1) throw Error::Object(9, "Handler", "boom");
  });
  const Bytes two = Cat({kPing, kAbc});
  rx.Receive(two.data(), static_cast<int32_t>(two.size()));
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(hooks.boxes.empty());  // not from inside the pass
  loop.DoEvents();
  ASSERT_EQ(hooks.boxes.size(), 1u);
  EXPECT_NE(hooks.boxes[0].prompt.find("boom"), std::string::npos);
  EXPECT_NE(hooks.boxes[0].prompt.find("Handler"), std::string::npos);
  // The frame behind the failing one is still held and comes with the next bytes.
  rx.Receive(kPing.data(), 16);
  EXPECT_EQ(calls, 3);
}

TEST(FrameReceiver, DiagnosticsGoToTheDebugLogInDebugModeOnly) {
  FakeHooks hooks;
  FrameReceiver rx;
  const Bytes junk = {0x01, 0x02};
  rx.Receive(junk.data(), 2);
  EXPECT_TRUE(hooks.debugLines.empty());
  ScopedOptions options(true);
  rx.Receive(junk.data(), 2);
  EXPECT_EQ(hooks.debugLines,
            (std::vector<std::string>{">>> Data lost: 2; Buffer: 2 H=4 T=2; State: 0; Flush 2 bytes", "Data: 01 02 "}));
}

}  // namespace
