/*
 * Implements IEventLoop on Qt. Each timer is an Entry that owns its QTimer and callback, kept in
 * m_timers under an id taken from a rising counter. The timer's signal reaches the callback
 * through a weak reference, so an entry that has been stopped does nothing.
 */
#include "platform/qt/QtEventLoop.h"

#include <QCoreApplication>
#include <QTimer>

struct QtEventLoop::Entry {
  std::unique_ptr<QTimer> timer;
  std::function<void()> fn;
  bool running = false;
};

QtEventLoop::QtEventLoop() { m_clock.start(); }

QtEventLoop::~QtEventLoop() = default;

IEventLoop::TimerId QtEventLoop::StartTimer(int32_t intervalMs, std::function<void()> fn) {
  auto e = std::make_shared<Entry>();
  e->fn = std::move(fn);
  e->timer = std::make_unique<QTimer>();
  e->timer->setTimerType(Qt::PreciseTimer);
  // Intervals below 1 ms, including 0, become 1 ms.
  e->timer->setInterval(intervalMs < 1 ? 1 : intervalMs);
  std::weak_ptr<Entry> weak = e;
  QObject::connect(e->timer.get(), &QTimer::timeout, [weak] {
    auto self = weak.lock();
    if (!self || self->running) return;  // never re-enter a timer from a wait inside it
    self->running = true;
    // The strong copy keeps the entry alive while fn runs, even if fn stops its own timer.
    auto keep = self;
    keep->fn();
    keep->running = false;
  });
  e->timer->start();
  TimerId id = m_nextId++;
  m_timers.emplace(id, std::move(e));
  return id;
}

void QtEventLoop::StopTimer(TimerId id) {
  auto it = m_timers.find(id);
  if (it == m_timers.end()) return;
  it->second->timer->stop();
  // The QTimer may be the sender of the signal now running; delete it later.
  it->second->timer.release()->deleteLater();
  m_timers.erase(it);
}

void QtEventLoop::Post(std::function<void()> fn) {
  // Runs fn on a later pass of the application's event loop, not inside this call.
  QTimer::singleShot(0, QCoreApplication::instance(), std::move(fn));
}

void QtEventLoop::DoEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

// Milliseconds since construction, wrapping around after 2^32 ms.
uint32_t QtEventLoop::TickCount() const { return static_cast<uint32_t>(m_clock.elapsed()); }

double QtEventLoop::Seconds() const { return static_cast<double>(m_clock.nsecsElapsed()) / 1e9; }
