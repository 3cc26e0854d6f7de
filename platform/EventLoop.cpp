/*
 * Chooses the process-wide loop and implements PlainEventLoop, a single-threaded loop of periodic
 * timers kept by id in a map plus a queue of posted calls. Every wait drains posted calls and
 * fires due timers through shared Timer records. The running flag keeps a timer from re-entering
 * itself while its callback pumps the loop, and the stopped flag lets code skip a record already
 * erased from the map. Under the fake clock, time moves only when these methods move m_fakeNow.
 */
#include "platform/EventLoop.h"

#include <chrono>
#include <thread>

namespace {

int64_t RealMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

IEventLoop* g_loop = nullptr;

}  // namespace

IEventLoop& EventLoop() {
  if (!g_loop) {
    // Created on first use and kept for the program's life, so this clock starts at the first call
    // that finds no loop installed.
    static PlainEventLoop fallback(PlainEventLoop::Clock::Real);
    return fallback;
  }
  return *g_loop;
}

void SetEventLoop(IEventLoop* loop) { g_loop = loop; }

ScopedEventLoop::ScopedEventLoop(IEventLoop& loop) : m_previous(g_loop) { g_loop = &loop; }
ScopedEventLoop::~ScopedEventLoop() { g_loop = m_previous; }

PlainEventLoop::PlainEventLoop(Clock clock) : m_clock(clock), m_realStart(RealMs()) {}

PlainEventLoop::~PlainEventLoop() = default;

int64_t PlainEventLoop::NowMs() const { return m_clock == Clock::Fake ? m_fakeNow : RealMs() - m_realStart; }

uint32_t PlainEventLoop::TickCount() const { return static_cast<uint32_t>(NowMs()); }

double PlainEventLoop::Seconds() const {
  if (m_clock == Clock::Fake) return static_cast<double>(m_fakeNow) / 1000.0;
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count() - static_cast<double>(m_realStart) / 1000.0;
}

IEventLoop::TimerId PlainEventLoop::StartTimer(int32_t intervalMs, std::function<void()> fn) {
  auto t = std::make_shared<Timer>();
  // Intervals below 1 ms are raised to 1, so due always moves forward and a timer cannot fire
  // twice at the same time.
  t->interval = intervalMs < 1 ? 1 : intervalMs;
  t->due = NowMs() + t->interval;
  t->fn = std::move(fn);
  TimerId id = m_nextId++;
  m_timers.emplace(id, std::move(t));
  return id;
}

void PlainEventLoop::StopTimer(TimerId id) {
  auto it = m_timers.find(id);
  if (it == m_timers.end()) return;
  it->second->stopped = true;
  // Erasing drops only the map's reference: FireNext holds its own copy while a callback runs, and
  // DoEvents skips a collected record by its stopped flag.
  m_timers.erase(it);
}

void PlainEventLoop::Post(std::function<void()> fn) { m_posted.push_back(std::move(fn)); }

bool PlainEventLoop::RunPosted() {
  if (m_posted.empty()) return false;
  // The queue is moved out first, so calls posted by these callbacks wait for the next pass
  // instead of extending this one.
  auto calls = std::move(m_posted);
  m_posted.clear();
  for (auto& c : calls) c();
  return true;
}

bool PlainEventLoop::FireNext(int64_t until) {
  std::shared_ptr<Timer> bt;
  for (auto& [id, t] : m_timers) {
    if (t->running || t->due > until) continue;
    if (!bt || t->due < bt->due) bt = t;
  }
  if (!bt) return false;
  if (m_clock == Clock::Fake && bt->due > m_fakeNow) m_fakeNow = bt->due;
  int64_t now = NowMs();
  bt->due += bt->interval;
  // Missed periods are not caught up: a timer due at 100 with interval 10, fired at now 135, gets
  // due 110, which is not after 135, so it becomes 145.
  if (bt->due <= now) bt->due = now + bt->interval;
  bt->running = true;
  auto keep = bt;  // the callback may stop its own timer
  keep->fn();
  keep->running = false;
  return true;
}

void PlainEventLoop::DoEvents() {
  bool ran = RunPosted();
  int64_t now = NowMs();
  // Each timer due now fires at most once per pass, so a pass always ends.
  std::vector<std::shared_ptr<Timer>> due;
  for (auto& [id, t] : m_timers)
    if (!t->running && t->due <= now) due.push_back(t);
  for (auto& t : due) {
    if (t->stopped || t->running) continue;
    t->due += t->interval;
    if (t->due <= now) t->due = now + t->interval;
    t->running = true;
    t->fn();
    t->running = false;
    ran = true;
  }
  if (RunPosted()) ran = true;
  // Nothing ran under the fake clock, so the clock jumps to the earliest timer and fires one timer
  // there. A timer more than 1000 ms ahead moves it only 1 ms; e.g. at 50 with the earliest due at
  // 3000, the clock goes to 51.
  if (!ran && m_clock == Clock::Fake) {
    int64_t next = -1;
    for (auto& [id, t] : m_timers)
      if (!t->running && (next < 0 || t->due < next)) next = t->due;
    if (next < 0 || next > m_fakeNow + 1000) next = m_fakeNow + 1;
    if (next <= m_fakeNow) next = m_fakeNow + 1;
    m_fakeNow = next;
    FireNext(m_fakeNow);
    RunPosted();
  }
}

void PlainEventLoop::RunFor(int64_t ms) {
  int64_t until = NowMs() + ms;
  for (;;) {
    RunPosted();
    if (FireNext(until)) continue;
    if (m_clock == Clock::Fake) {
      m_fakeNow = until;
      RunPosted();
      return;
    }
    int64_t now = NowMs();
    if (now >= until) return;
    int64_t next = until;
    for (auto& [id, t] : m_timers)
      if (!t->running && t->due < next) next = t->due;
    if (next > now) std::this_thread::sleep_for(std::chrono::milliseconds(next - now));
  }
}

bool PlainEventLoop::RunUntil(const std::function<bool()>& pred, int64_t timeoutMs) {
  int64_t until = NowMs() + timeoutMs;
  while (!pred()) {
    if (NowMs() >= until) return pred();
    RunPosted();
    if (pred()) return true;
    if (FireNext(NowMs())) continue;
    // Nothing due now: move to the next timer (fake) or sleep a little (real).
    int64_t next = until;
    for (auto& [id, t] : m_timers)
      if (!t->running && t->due < next) next = t->due;
    if (m_clock == Clock::Fake) {
      // Jumps to the earliest due time, or 1 ms on when that is not ahead, so every turn advances
      // fake time and the timeout is always reached.
      m_fakeNow = std::max(next, m_fakeNow + (next > m_fakeNow ? 0 : 1));
    } else {
      int64_t now = NowMs();
      // Real waits are capped at 5 ms, so pred is checked again soon even when no timer is close.
      int64_t wait = std::min<int64_t>(next - now, 5);
      if (wait > 0) std::this_thread::sleep_for(std::chrono::milliseconds(wait));
    }
  }
  return true;
}
