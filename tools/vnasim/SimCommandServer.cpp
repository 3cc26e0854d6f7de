/*
 * Serves the simulated instrument's command channel. The constructor chains onto the instrument's
 * OnData, so messages on m_port reach OnMessage and all others reach the previous handler, and it
 * starts a timer that calls Service. OnMessage hands each message to the command set Vna and
 * queues its replies, marking which are sweep data. Release sends queued replies in order while
 * the channel is open, limited by a byte budget when BytesPerMs is set. Service resets everything
 * when the link drops or reconnects, adds due idle samples and the next pass of a continuous run,
 * then releases.
 */
#include "tools/vnasim/SimCommandServer.h"

#include <algorithm>

#include "tools/vnasim/VnaSimulator.h"

namespace {

constexpr uint16_t kSweepRun = 0x120;
constexpr uint16_t kStop = 0x1000;
// A continuous run makes its next pass only once the terminal has taken most of the last one.
constexpr size_t kPassBacklog = 64 * 1024;

}  // namespace

class SimCommandServer::StoreFiles : public simrecords::SimFiles {
 public:
  explicit StoreFiles(SimFileStore& store) : m_store(store) {}
  simrecords::Bytes* Find(const std::string& name) override {
    auto it = m_store.Files.find(name);
    return it == m_store.Files.end() ? nullptr : &it->second.data;
  }
  // An empty file is made only when none exists, so an existing file keeps its data.
  simrecords::Bytes& Create(const std::string& name) override {
    if (!m_store.Has(name)) m_store.Put(name, {});
    return m_store.Files[name].data;
  }
  bool Remove(const std::string& name) override { return m_store.Files.erase(name) > 0; }

 private:
  SimFileStore& m_store;
};

SimCommandServer::SimCommandServer(SimInstrument& instrument, IEventLoop& loop, int32_t port)
    : m_instrument(instrument), m_loop(loop), m_port(port) {
  m_lastMs = static_cast<int64_t>(m_loop.Seconds() * 1000.0);
  instrument.OnData = [this, forward = instrument.OnData](int32_t p, const std::vector<uint8_t>& data) {
    if (p == m_port) OnMessage(data);
    else if (forward) forward(p, data);
  };
  m_timer = m_loop.StartTimer(1, [this] { Service(); });
}

SimCommandServer::~SimCommandServer() {
  if (m_timer != 0) m_loop.StopTimer(m_timer);
}

void SimCommandServer::UseFileStore(SimFileStore& store) {
  m_storeFiles = std::make_unique<StoreFiles>(store);
  Vna.files = m_storeFiles.get();
}

void SimCommandServer::OnMessage(const simrecords::Bytes& message) {
  auto decoded = simrecords::DecodeMessage(message);
  const bool wasIdle = Vna.idleOn;
  // The stop is handled before the command set sees the message, so an abort removes only sweep
  // data queued earlier and never the command set's replies to the stop itself.
  if (decoded && decoded->header.command == kSweepRun && decoded->header.action == kStop) {
    const bool any = std::any_of(m_queue.begin(), m_queue.end(), [](const Reply& r) { return r.sweepData; });
    if (decoded->header.param1 != 0) {
      // An abort: what the instrument had not sent yet is never sent.
      m_queue.erase(std::remove_if(m_queue.begin(), m_queue.end(), [](const Reply& r) { return r.sweepData; }),
                    m_queue.end());
    } else if (Vna.sweeps.Running() && !any) {
      // A plain stop ends a continuous run after the pass it is measuring.
      Queue(Vna.sweeps.NextPass());
    }
  }
  std::vector<simrecords::Bytes> replies = Vna.Handle(message);
  // The idle schedule starts only when command 0x121 turns idle on from off, so the first sample
  // comes one interval later; a repeat while idle is already on keeps the running schedule.
  if (decoded && decoded->header.command == 0x121 && Vna.idleOn && !wasIdle)
    m_nextIdleMs = static_cast<int64_t>(m_loop.Seconds() * 1000.0) + Vna.idleIntervalMs;
  Queue(std::move(replies));
  if (decoded && OnCommand) OnCommand(decoded->header);
  Release();
}

void SimCommandServer::Queue(std::vector<simrecords::Bytes> replies) {
  for (auto& r : replies) {
    auto d = simrecords::DecodeMessage(r);
    // A reply is sweep data when it carries kSweepRun with either bit of 0xC00 set in its action;
    // a reply that does not decode is never sweep data.
    const bool data = d && d->header.command == kSweepRun && (d->header.action & 0xC00);
    m_queue.push_back({std::move(r), data});
  }
}

void SimCommandServer::Release() {
  const int64_t now = static_cast<int64_t>(m_loop.Seconds() * 1000.0);
  // A clock reading earlier than the last one counts as 0 elapsed ms.
  const int64_t elapsed = std::max<int64_t>(now - m_lastMs, 0);
  m_lastMs = now;
  if (BytesPerMs > 0) {
    m_budget += BytesPerMs * static_cast<double>(elapsed);
    // An idle instrument saves no burst for later.
    const double cap = std::max(BytesPerMs * 20.0, m_queue.empty() ? 0.0 : double(m_queue.front().message.size()));
    m_budget = std::min(m_budget, cap);
  }
  // Replies go strictly in order: a front reply that does not fit the budget stops the loop, even
  // when later replies are smaller.
  while (!m_queue.empty() && m_instrument.ChannelOpen(m_port)) {
    const double size = static_cast<double>(m_queue.front().message.size());
    if (BytesPerMs > 0) {
      if (m_budget < size) break;
      m_budget -= size;
    }
    m_instrument.SendData(m_port, m_queue.front().message);
    m_queue.pop_front();
  }
}

void SimCommandServer::Service() {
  const int64_t now = static_cast<int64_t>(m_loop.Seconds() * 1000.0);
  if (!m_instrument.ChannelOpen(m_port) || !m_instrument.Simulator().IsOpen() ||
      m_instrument.LinkConnects != m_linkConnects) {
    // The host has gone (or has come again): the instrument stops what it was doing.
    m_linkConnects = m_instrument.LinkConnects;
    Vna.sweeps.Stop();
    m_queue.clear();
    Vna.idleOn = false;
    // m_lastMs moves to now so the time the link was down adds no budget.
    m_lastMs = now;
    return;
  }
  if (Vna.idleOn && now >= m_nextIdleMs) {
    Queue({Vna.IdleSampleMessage()});
    // The next sample is scheduled from now, not from when it was due, so a late Service pushes
    // back every later sample.
    m_nextIdleMs = now + Vna.idleIntervalMs;
  }
  // A new pass is queued only when no sweep data is still waiting here and the simulator holds
  // less than kPassBacklog bytes of output.
  if (Vna.sweeps.Running() && std::none_of(m_queue.begin(), m_queue.end(), [](const Reply& r) { return r.sweepData; }) &&
      m_instrument.Simulator().PendingOutput() < kPassBacklog)
    Queue(Vna.sweeps.NextPass());
  Release();
}
