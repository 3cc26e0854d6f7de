#pragma once

#include <map>
#include <memory>

#include <QElapsedTimer>

#include "platform/EventLoop.h"

class QTimer;

// The programs' event loop: timers are precise QTimers, DoEvents lets Qt process pending events.
class QtEventLoop : public IEventLoop {
 public:
  QtEventLoop();
  ~QtEventLoop() override;

  TimerId StartTimer(int32_t intervalMs, std::function<void()> fn) override;
  void StopTimer(TimerId id) override;
  void Post(std::function<void()> fn) override;
  void DoEvents() override;
  uint32_t TickCount() const override;
  double Seconds() const override;

 private:
  struct Entry;
  QElapsedTimer m_clock;
  TimerId m_nextId = 1;
  std::map<TimerId, std::shared_ptr<Entry>> m_timers;
};
