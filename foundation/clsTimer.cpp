/*
 * Each setter stops and restarts the loop's timer so a change applies at once; Start registers a
 * callback only when no timer is held, the timer is enabled and the interval is non-zero.
 */
#include "foundation/clsTimer.h"

#include <cmath>

clsTimer::clsTimer(IEventLoop& loop) : m_loop(loop) {}

clsTimer::~clsTimer() { Stop(); }

void clsTimer::SetEnabled(bool value) {
  m_enabled = value;
  Stop();
  Start();
}

void clsTimer::SetInterval(int32_t value) {
  if (value < 0) return;
  Stop();
  m_interval = value;
  Start();
}

void clsTimer::Start() {
  if (m_timerId != 0 || !m_enabled || m_interval == 0) return;
  m_timerId = m_loop.StartTimer(m_interval, [this] { Tick(); });
}

void clsTimer::Stop() {
  if (m_timerId == 0) return;
  m_loop.StopTimer(m_timerId);
  m_timerId = 0;
}

void clsTimer::Tick() {
  // Seconds with four decimals, from the loop's 32-bit millisecond tick count.
  double now = std::round(static_cast<double>(m_loop.TickCount()) / 1000.0 * 10000.0) / 10000.0;
  double elapsed = 0;
  // A start time of 0 means no tick has happened yet, so this tick stores its own time and reports
  // 0 seconds.
  if (m_startTime > 0) elapsed = std::round((now - m_startTime) * 10000.0) / 10000.0;
  else m_startTime = now;
  Timer(elapsed);
}
