#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

// The one way to wait in this single-threaded program: timers, posted calls, "let pending
// messages run" and the clock. The programs run a Qt-backed loop; headless code and tests run
// PlainEventLoop, whose fake clock makes waits and timeouts instant and deterministic.
class IEventLoop {
 public:
  using TimerId = uint64_t;
  virtual ~IEventLoop() = default;

  // A periodic timer calling fn every intervalMs (at least 1 ms) on the loop's thread. A timer is
  // never re-entered: while its callback runs (and pumps the loop) it does not fire again.
  virtual TimerId StartTimer(int32_t intervalMs, std::function<void()> fn) = 0;
  // Stops a timer; safe from inside its own callback and for ids already stopped.
  virtual void StopTimer(TimerId id) = 0;
  // Runs fn after the current callback has returned (used to report errors outside timer ticks).
  virtual void Post(std::function<void()> fn) = 0;
  // Lets pending work run once: posted calls and due timers.
  virtual void DoEvents() = 0;
  // Milliseconds since the loop started; wraps like the system's 32-bit tick count.
  virtual uint32_t TickCount() const = 0;
  // Monotonic seconds since the loop started.
  virtual double Seconds() const = 0;
};

// The program's loop; a real-clock PlainEventLoop until a program or test installs its own.
IEventLoop& EventLoop();
// Installs a loop (nullptr restores the default); the caller keeps ownership.
void SetEventLoop(IEventLoop* loop);

// Installs a loop for the lifetime of a scope (tests).
class ScopedEventLoop {
 public:
  explicit ScopedEventLoop(IEventLoop& loop);
  ~ScopedEventLoop();
  ScopedEventLoop(const ScopedEventLoop&) = delete;
  ScopedEventLoop& operator=(const ScopedEventLoop&) = delete;

 private:
  IEventLoop* m_previous;
};

class PlainEventLoop : public IEventLoop {
 public:
  enum class Clock { Real, Fake };
  explicit PlainEventLoop(Clock clock = Clock::Fake);
  ~PlainEventLoop() override;

  TimerId StartTimer(int32_t intervalMs, std::function<void()> fn) override;
  void StopTimer(TimerId id) override;
  void Post(std::function<void()> fn) override;
  // Fake clock: when nothing is due, moves the clock to the next timer (or 1 ms on), so that
  // loops that wait for a time to pass end without real waiting.
  void DoEvents() override;
  uint32_t TickCount() const override;
  double Seconds() const override;

  // Runs everything due within the next ms milliseconds (fake clock: moves the clock; real clock:
  // sleeps between timers).
  void RunFor(int64_t ms);
  // Runs until pred() holds or timeoutMs passed; returns pred().
  bool RunUntil(const std::function<bool()>& pred, int64_t timeoutMs);
  // Fake clock only: moves the clock by ms, firing due timers in time order.
  void Advance(int64_t ms) { RunFor(ms); }
  int64_t NowMs() const;
  size_t TimerCount() const { return m_timers.size(); }

 private:
  struct Timer {
    int64_t interval;
    int64_t due;
    std::function<void()> fn;
    bool running = false;
    bool stopped = false;
  };
  bool RunPosted();
  // Fires the earliest timer due at or before `until`; false when none is.
  bool FireNext(int64_t until);

  Clock m_clock;
  int64_t m_fakeNow = 0;
  int64_t m_realStart;
  TimerId m_nextId = 1;
  std::map<TimerId, std::shared_ptr<Timer>> m_timers;
  std::vector<std::function<void()>> m_posted;
};
