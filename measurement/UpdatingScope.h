#pragma once

// Holds a bulk-update flag set for a scope and gives it its previous value back on every way
// out, an error included, or earlier through End.
class UpdatingScope {
 public:
  explicit UpdatingScope(bool& flag) : m_flag(flag), m_previous(flag) { m_flag = true; }
  ~UpdatingScope() { End(); }
  UpdatingScope(const UpdatingScope&) = delete;
  UpdatingScope& operator=(const UpdatingScope&) = delete;

  void End() {
    if (m_active) m_flag = m_previous;
    m_active = false;
  }

 private:
  bool& m_flag;
  bool m_previous;
  bool m_active = true;
};
