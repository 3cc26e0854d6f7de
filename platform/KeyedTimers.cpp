/*
 * Maps text keys to loop timers and restarts a key's underlying timer whenever its interval or
 * enabled state changes; each tick raises Timer with that key.
 */
#include "platform/KeyedTimers.h"

KeyedTimers::KeyedTimers(IEventLoop& loop) : m_loop(loop) {}

KeyedTimers::~KeyedTimers() {
  for (auto& [key, e] : m_timers)
    if (e.id) m_loop.StopTimer(e.id);
}

void KeyedTimers::Restart(const std::string& key, Entry& e) {
  if (e.id) {
    m_loop.StopTimer(e.id);
    e.id = 0;
  }
  // The callback captures this, which is why the destructor stops every live timer.
  if (e.enabled && e.interval > 0) e.id = m_loop.StartTimer(e.interval, [this, key] { Timer(key); });
}

void KeyedTimers::Add(const std::string& key, int32_t intervalMs, bool enabled) {
  // operator[] makes a default entry for a new key; an existing entry keeps its id, so Restart
  // stops the old timer.
  Entry& e = m_timers[key];
  e.interval = intervalMs;
  e.enabled = enabled;
  Restart(key, e);
}

void KeyedTimers::Remove(const std::string& key) {
  auto it = m_timers.find(key);
  if (it == m_timers.end()) return;
  if (it->second.id) m_loop.StopTimer(it->second.id);
  m_timers.erase(it);
}

void KeyedTimers::SetInterval(const std::string& key, int32_t intervalMs) {
  auto it = m_timers.find(key);
  if (it == m_timers.end()) return;
  it->second.interval = intervalMs;
  Restart(key, it->second);
}

void KeyedTimers::SetEnabled(const std::string& key, bool enabled) {
  auto it = m_timers.find(key);
  if (it == m_timers.end()) return;
  // Skips the restart when the flag is unchanged and the timer already matches it, so enabling a
  // running timer again keeps its period.
  if (it->second.enabled == enabled && (it->second.id != 0) == (enabled && it->second.interval > 0)) return;
  it->second.enabled = enabled;
  Restart(key, it->second);
}

bool KeyedTimers::Enabled(const std::string& key) const {
  auto it = m_timers.find(key);
  return it != m_timers.end() && it->second.enabled;
}

int32_t KeyedTimers::Interval(const std::string& key) const {
  auto it = m_timers.find(key);
  return it == m_timers.end() ? 0 : it->second.interval;
}
