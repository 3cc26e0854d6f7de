#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "platform/Event.h"
#include "platform/EventLoop.h"

// A set of periodic timers addressed by text keys, each with an interval and an enabled flag;
// every tick raises Timer with the key of the timer that fired. An interval of 0 never fires.
class KeyedTimers {
 public:
  explicit KeyedTimers(IEventLoop& loop = EventLoop());
  ~KeyedTimers();
  KeyedTimers(const KeyedTimers&) = delete;
  KeyedTimers& operator=(const KeyedTimers&) = delete;

  // Adds or replaces the timer of that key.
  void Add(const std::string& key, int32_t intervalMs, bool enabled);
  void Remove(const std::string& key);
  // Changes the interval; a running timer restarts its period now.
  void SetInterval(const std::string& key, int32_t intervalMs);
  void SetEnabled(const std::string& key, bool enabled);
  bool Enabled(const std::string& key) const;
  int32_t Interval(const std::string& key) const;
  bool Exists(const std::string& key) const { return m_timers.count(key) != 0; }

  Event<const std::string&> Timer;

 private:
  struct Entry {
    int32_t interval = 0;
    bool enabled = false;
    IEventLoop::TimerId id = 0;
  };
  void Restart(const std::string& key, Entry& e);

  IEventLoop& m_loop;
  std::map<std::string, Entry> m_timers;
};
