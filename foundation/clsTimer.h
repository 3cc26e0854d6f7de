#pragma once

#include <cstdint>

#include "platform/Event.h"
#include "platform/EventLoop.h"

// A millisecond timer of its own for any object. It runs while Enabled (the default) and
// Interval > 0; each tick raises Timer with the seconds since the first tick (or the last Reset),
// rounded to four decimals. Stopping and restarting does not reset the elapsed time.
class clsTimer {
 public:
  explicit clsTimer(IEventLoop& loop = EventLoop());
  ~clsTimer();
  clsTimer(const clsTimer&) = delete;
  clsTimer& operator=(const clsTimer&) = delete;

  bool Enabled() const { return m_enabled; }
  void SetEnabled(bool value);
  // Milliseconds; a negative value is ignored.
  int32_t Interval() const { return m_interval; }
  void SetInterval(int32_t value);
  // The next tick reports 0 and counts from there.
  void Reset() { m_startTime = 0; }
  bool Running() const { return m_timerId != 0; }

  Event<double> Timer;

 private:
  void Start();
  void Stop();
  void Tick();

  IEventLoop& m_loop;
  bool m_enabled = true;
  int32_t m_interval = 0;
  double m_startTime = 0;
  IEventLoop::TimerId m_timerId = 0;
};
