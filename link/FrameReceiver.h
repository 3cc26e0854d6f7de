#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "link/LinkFrame.h"
#include "platform/Event.h"

// The receive side of the link: a ring buffer that collects the bytes read from the port and a
// three-state parser that finds frames in them, checks them and raises FrameReceived for each good
// one. Frames may be split across calls and one call may hold many. Every byte thrown away is
// reported to the diagnostic log; nothing is raised for bad input.
class FrameReceiver {
 public:
  enum ParserState : int32_t { Hunt = 0, Header = 1, Payload = 2 };

  static constexpr int32_t StorageSize = 128000;
  // One slot always stays free, so head = tail means empty.
  static constexpr int32_t Capacity = StorageSize - 1;

  FrameReceiver();

  // Largest Length accepted; the transport's receive packet size. Bytes held stay held.
  int32_t ReceivePacketSize() const { return m_receivePacketSize; }
  void SetReceivePacketSize(int32_t size) { m_receivePacketSize = size; }

  // Empties the buffer and starts hunting for a mark: called whenever the port is (re)opened, so
  // no half-parsed frame of an earlier connection is completed with new bytes.
  void Reset();

  // Takes the count bytes and parses. Each checked frame is raised, in order, before Receive
  // returns. Returns the number of bytes taken: all of them, except when the buffer overflowed
  // (the rest are lost and logged), and 0 for a call made while a pass is running.
  int32_t Receive(const uint8_t* bytes, int32_t count);

  // Gives up the frame being waited for (its header is taken as a false one: a corrupt Length
  // would otherwise hold every later frame until that many bytes arrived), drops its mark and
  // parses the bytes held behind it. Nothing while hunting or while a pass runs.
  void Resync();

  // Whether the bytes held behind the frame being waited for include a whole frame that checks
  // out: then that frame's header was a false one (a corrupt Length), as a true frame's own
  // payload rarely holds a checked frame. False while hunting.
  bool HoldsCheckedFrameBehind() const;

  // A checked frame: its header and exactly Length payload bytes.
  Event<const LinkHeader&, const std::vector<uint8_t>&> FrameReceived;

  // Where diagnostic lines go; the debug log when not set.
  std::function<void(const std::string&)> LogSink;

  int32_t Count() const { return m_count; }
  int32_t Head() const { return m_head; }
  int32_t Tail() const { return m_tail; }
  ParserState State() const { return m_state; }

 private:
  // Buffer operations, positions counted from the tail.
  int32_t Write(const uint8_t* bytes, int32_t count);
  void Skip(int32_t n);
  int32_t Find(uint8_t value) const;
  void Peek(int32_t offset, int32_t n, uint8_t* out) const;
  bool PeekHeader(LinkHeader& header) const;
  uint16_t Sum(int32_t offset, int32_t n) const;

  void Pass(const uint8_t* bytes, int32_t count, int32_t& remaining);
  // Runs a pass, reporting an unexpected failure after the running callback.
  void GuardedPass(const uint8_t* bytes, int32_t count, int32_t& remaining);
  bool Logging() const;
  void Log(const std::string& line) const;
  void ReportDataLost(int32_t n, const std::string& text) const;

  std::vector<uint8_t> m_storage;
  int32_t m_count = 0;
  int32_t m_head = 0;
  int32_t m_tail = 0;
  ParserState m_state = Hunt;
  int32_t m_receivePacketSize = 16384;
  bool m_busy = false;
};
