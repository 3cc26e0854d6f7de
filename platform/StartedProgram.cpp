/*
 * Keeps one StartedProgram per watched child. Watch creates it, registers it by pid under a weak
 * reference and starts a detached thread that holds a strong reference and blocks in waitpid for
 * that pid alone. Reap records the end and wakes anyone in WaitEnd. When no thread can be made,
 * the object is marked polled and WaitEnd reaps without blocking on each call; every field but the
 * pid is guarded by m_mutex.
 */
#include "platform/StartedProgram.h"

#include <cerrno>
#include <map>
#include <system_error>
#include <thread>
#include <sys/wait.h>

namespace {

// Watches by pid, for callers that know only the number. Never destroyed: watching threads may
// still be running while the program exits.
struct Registry {
  std::mutex mutex;
  std::map<pid_t, std::weak_ptr<StartedProgram>> watches;
};
Registry& TheRegistry() {
  static Registry* registry = new Registry;
  return *registry;
}

}  // namespace

std::shared_ptr<StartedProgram> StartedProgram::Watch(pid_t pid) {
  auto program = std::make_shared<StartedProgram>(pid);
  {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    // Expired watches are dropped on each Watch, so the map holds only programs still referenced;
    // a newer watch of the same pid replaces the old entry.
    for (auto it = r.watches.begin(); it != r.watches.end();) it = it->second.expired() ? r.watches.erase(it) : ++it;
    r.watches[pid] = program;
  }
  try {
    // The thread's copy keeps the object, and so the registry entry, alive until the child is
    // reaped.
    std::thread([program] { program->Reap(true); }).detach();
  } catch (const std::system_error&) {
    std::lock_guard<std::mutex> lock(program->m_mutex);
    program->m_polled = true;
  }
  return program;
}

std::shared_ptr<StartedProgram> StartedProgram::Find(pid_t pid) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  auto it = r.watches.find(pid);
  return it == r.watches.end() ? nullptr : it->second.lock();
}

void StartedProgram::Reap(bool block) {
  int status = 0;
  pid_t r;
  do r = ::waitpid(m_pid, &status, block ? 0 : WNOHANG);
  while (r < 0 && errno == EINTR);
  if (r == 0) return;  // still running (only without blocking)
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_ended = true;
    m_status = r == m_pid ? status : -1;
  }
  // Notified after the lock is released, so woken waiters can take it at once.
  m_endedCv.notify_all();
}

bool StartedProgram::Ended() const { return WaitEnd(std::chrono::milliseconds(0)); }

bool StartedProgram::WaitEnd(std::chrono::milliseconds timeout) const {
  if (timeout.count() < 0) timeout = std::chrono::milliseconds(0);
  std::unique_lock<std::mutex> lock(m_mutex);
  if (m_polled) {
    // Without a thread of its own: look now, and again at short steps while the time lasts.
    const auto until = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      if (m_ended) return true;
      // Reap takes m_mutex itself, so the lock is released around the call.
      lock.unlock();
      const_cast<StartedProgram*>(this)->Reap(false);
      lock.lock();
      if (m_ended || std::chrono::steady_clock::now() >= until) return m_ended;
      // The short step means a child that ends between polls is seen within about 10 ms.
      m_endedCv.wait_for(lock, std::chrono::milliseconds(10));
    }
  }
  return m_endedCv.wait_for(lock, timeout, [this] { return m_ended; });
}

int StartedProgram::Status() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_status;
}
