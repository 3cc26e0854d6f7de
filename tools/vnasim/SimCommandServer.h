#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "platform/EventLoop.h"
#include "tools/simrecords/SimVna.h"
#include "tools/vnasim/SimFileStore.h"
#include "tools/vnasim/SimInstrument.h"

// The instrument's command channel on the simulated link: every data message the host sends on
// the channel goes to the command set (simrecords::SimVna), whose replies go back on the same
// channel. Idle samples follow their interval on the loop's clock; a continuous run sends pass
// after pass; sweep data may be paced to a rate, as the real instrument streams them while it
// measures.
class SimCommandServer {
 public:
  SimCommandServer(SimInstrument& instrument, IEventLoop& loop, int32_t port = 400);
  ~SimCommandServer();
  SimCommandServer(const SimCommandServer&) = delete;
  SimCommandServer& operator=(const SimCommandServer&) = delete;

  simrecords::SimVna Vna;

  // The file command works on the store of the ASCII file protocol, so both see one set of files.
  void UseFileStore(SimFileStore& store);
  // Reply bytes released per ms of loop time; 0 sends every reply at once.
  double BytesPerMs = 0;
  // Every command message the host sent on the channel (after the command set took it).
  std::function<void(const simrecords::Header&)> OnCommand;
  // Replies still held back by the pacing.
  size_t QueuedReplies() const { return m_queue.size(); }

  // One step: due idle samples, the next pass of a continuous run, paced replies. The timer runs it.
  void Service();

 private:
  struct Reply {
    simrecords::Bytes message;
    bool sweepData;
  };
  void OnMessage(const simrecords::Bytes& message);
  void Queue(std::vector<simrecords::Bytes> replies);
  void Release();

  class StoreFiles;
  SimInstrument& m_instrument;
  IEventLoop& m_loop;
  int32_t m_port;
  IEventLoop::TimerId m_timer = 0;
  std::unique_ptr<StoreFiles> m_storeFiles;
  std::deque<Reply> m_queue;
  double m_budget = 0;
  int64_t m_lastMs = 0;
  int64_t m_nextIdleMs = 0;
  int32_t m_linkConnects = 0;
};
