#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// An event of a class: owners subscribe, the object raises. Handlers may subscribe or unsubscribe
// while the event is being raised; a handler removed during a raise is not called afterwards.
// Arguments may be references, for events whose handlers fill in values.
template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

 private:
  struct Slot {
    Handler handler;
    bool active;
  };

 public:

  // Keeps a handler subscribed for as long as it lives; move-only.
  class Subscription {
   public:
    Subscription() = default;
    Subscription(std::weak_ptr<std::vector<std::shared_ptr<Slot>>> list, std::shared_ptr<Slot> slot)
        : m_list(std::move(list)), m_slot(std::move(slot)) {}
    Subscription(Subscription&& o) noexcept = default;
    Subscription& operator=(Subscription&& o) noexcept {
      if (this != &o) {
        Reset();
        m_list = std::move(o.m_list);
        m_slot = std::move(o.m_slot);
      }
      return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { Reset(); }

    void Reset() {
      if (m_slot) {
        m_slot->active = false;
        if (auto list = m_list.lock()) {
          auto& v = *list;
          v.erase(std::remove(v.begin(), v.end(), m_slot), v.end());
        }
        m_slot.reset();
      }
    }
    explicit operator bool() const { return m_slot != nullptr; }

   private:
    std::weak_ptr<std::vector<std::shared_ptr<Slot>>> m_list;
    std::shared_ptr<Slot> m_slot;
  };

  Event() = default;
  // Copying an object does not copy who listens to it.
  Event(const Event&) : Event() {}
  Event& operator=(const Event&) { return *this; }

  // Subscribes for the lifetime of the returned token.
  [[nodiscard]] Subscription Subscribe(Handler h) {
    auto slot = std::make_shared<Slot>(Slot{std::move(h), true});
    m_slots->push_back(slot);
    return Subscription(m_slots, slot);
  }

  // Subscribes for the lifetime of the event's owner (for owners that outlive or own the object).
  void Connect(Handler h) { m_slots->push_back(std::make_shared<Slot>(Slot{std::move(h), true})); }

  void Raise(Args... args) const {
    if (m_slots->empty()) return;
    auto keep = m_slots;  // a handler may destroy the object that owns this event
    auto snapshot = *keep;
    for (auto& s : snapshot)
      if (s->active) s->handler(std::forward<Args>(args)...);
  }
  void operator()(Args... args) const { Raise(std::forward<Args>(args)...); }

  bool HasHandlers() const { return !m_slots->empty(); }
  void Clear() {
    for (auto& s : *m_slots) s->active = false;
    m_slots->clear();
  }

 private:
  std::shared_ptr<std::vector<std::shared_ptr<Slot>>> m_slots =
      std::make_shared<std::vector<std::shared_ptr<Slot>>>();
};
