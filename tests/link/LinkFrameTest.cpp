/*
 * Checks the link frame codec against frames written out byte by byte: frame building, the 16-bit
 * payload checksum, the round trip of the 16-byte big-endian header, and the payload records for
 * time, ping tests and connect sizes.
 */
#include <gtest/gtest.h>

#include <vector>

#include "link/LinkFrame.h"

namespace {

using Bytes = std::vector<uint8_t>;

TEST(LinkFrame, ConnectRequestOfTheLinkIsTheKnownTwentyBytes) {
  Bytes payload = LinkFrame::ConnectPayload(16384, 16384);
  Bytes frame = LinkFrame::BuildFrame(FrameKind::Connect, 0, 1, 0, 3, payload);
  // Both sizes 16384 encode as 40 00, so the checksum is 0x40 + 0x40 = 0x80, and the length field
  // is 4.
  const Bytes expected = {0xAB, 0x11, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x04,
                          0x00, 0x80, 0x00, 0x03, 0x00, 0x00, 0x40, 0x00, 0x40, 0x00};
  EXPECT_EQ(frame, expected);
}

TEST(LinkFrame, KeepAlivePingWithCounterFive) {
  const Bytes expected = {0xAB, 0x15, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x05, 0, 0};
  // With no payload the length and checksum both stay zero, and the counter lands in the sequence
  // field.
  EXPECT_EQ(LinkFrame::BuildFrame(FrameKind::Ping, 0, 0, 0, 5), expected);
}

TEST(LinkFrame, ChecksumIsTheSixteenBitSumOfThePayload) {
  const Bytes abc = {0x41, 0x42, 0x43};
  EXPECT_EQ(static_cast<uint16_t>(LinkFrame::PayloadChecksum(abc)), 0x00C6);
  const Bytes ff(300, 0xFF);  // 76500 modulo 65536
  // 300 × 255 = 76500, and 76500 − 65536 = 10964 = 0x2AD4.
  EXPECT_EQ(static_cast<uint16_t>(LinkFrame::PayloadChecksum(ff)), 0x2AD4);
  EXPECT_EQ(LinkFrame::PayloadChecksum({}), 0);
}

TEST(LinkFrame, HeaderFieldsAreBigEndianAndSignedInMemory) {
  const uint8_t wire[16] = {0xAB, 0x20, 0x01, 0x90, 0x00, 0x03, 0x00, 0x02, 0x00, 0x32,
                            0xFF, 0xFE, 0x7F, 0xFF, 0x00, 0x00};
  LinkHeader h = LinkFrame::DecodeHeader(wire);
  EXPECT_EQ(h.Mark, 0xAB);
  EXPECT_EQ(h.Kind, FrameKind::Data);
  EXPECT_EQ(h.Port, 400);
  EXPECT_EQ(h.PacketCount, 3);
  EXPECT_EQ(h.PacketNumber, 2);
  EXPECT_EQ(h.Length, 50);
  // The sums are held signed, so FFFE reads as -2 and 7FFF as the largest positive sequence.
  EXPECT_EQ(h.Checksum, -2);  // 0xFFFE
  EXPECT_EQ(h.Sequence, 32767);
  EXPECT_EQ(h.Reserved, 0);
  uint8_t back[16];
  LinkFrame::EncodeHeader(h, back);
  EXPECT_EQ(Bytes(back, back + 16), Bytes(wire, wire + 16));
}

TEST(LinkFrame, BuiltFrameCarriesLengthChecksumAndPayload) {
  const Bytes payload = {0x41, 0x42, 0x43};
  Bytes frame = LinkFrame::BuildFrame(FrameKind::Ascii, 400, 1, 0, 9, payload);
  const Bytes expected = {0xAB, 0x21, 0x01, 0x90, 0x00, 0x01, 0x00, 0x00, 0x00, 0x03,
                          0x00, 0xC6, 0x00, 0x09, 0x00, 0x00, 0x41, 0x42, 0x43};
  EXPECT_EQ(frame, expected);
}

TEST(LinkFrame, PayloadRecords) {
  // The year is kept modulo 100, so 2100 becomes 0, and the milliseconds take two big-endian
  // bytes: 999 = 03 E7.
  EXPECT_EQ(LinkFrame::TimePayload(2024, 3, 9, 23, 59, 58, 999), (Bytes{24, 3, 9, 23, 59, 58, 0x03, 0xE7}));
  EXPECT_EQ(LinkFrame::TimePayload(2100, 1, 1, 0, 0, 0, 0), (Bytes{0, 1, 1, 0, 0, 0, 0, 0}));
  EXPECT_EQ(LinkFrame::PingTestPayload(4), (Bytes{3, 2, 1, 0}));
  Bytes big = LinkFrame::PingTestPayload(300);
  // The values count down from n − 1 modulo 256: index 43 holds 299 − 43 = 256, which wraps to 0.
  EXPECT_EQ(big[0], 299 % 256);
  EXPECT_EQ(big[43], 0);
  EXPECT_EQ(big[299], 0);

  int16_t first = 1, second = 1;
  EXPECT_TRUE(LinkFrame::DecodeConnectPayload(Bytes{0x04, 0x00, 0x02, 0x00}, first, second));
  EXPECT_EQ(first, 1024);
  EXPECT_EQ(second, 512);
  // A payload shorter than four bytes is refused and zeroes both outputs.
  EXPECT_FALSE(LinkFrame::DecodeConnectPayload(Bytes{0x04, 0x00, 0x02}, first, second));
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 0);
}

TEST(LinkFrame, UtcTimePayloadIsAPlausibleClockReading) {
  Bytes t = LinkFrame::UtcTimePayload();
  ASSERT_EQ(t.size(), 8u);
  EXPECT_GE(t[1], 1);
  EXPECT_LE(t[1], 12);
  EXPECT_GE(t[2], 1);
  EXPECT_LE(t[2], 31);
  EXPECT_LE(t[3], 23);
  EXPECT_LE(t[4], 59);
  EXPECT_LE(t[5], 59);
  // The year byte is left unchecked.
  EXPECT_LE((t[6] << 8) | t[7], 999);
}

}  // namespace
