#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <sys/types.h>

// A program this one started, waited for by a thread of its own from the start, so that it never
// lingers as a zombie once it ends, however long its starter keeps it or forgets it. Only that
// child is waited for (never "any child"), so code that starts and waits for its own processes
// elsewhere is not disturbed, and no signal handler is involved.
class StartedProgram {
 public:
  // Starts watching pid, a child just started by the caller.
  static std::shared_ptr<StartedProgram> Watch(pid_t pid);
  // The latest watch of pid while anyone (its starter or its watching thread) holds it; else none.
  static std::shared_ptr<StartedProgram> Find(pid_t pid);

  pid_t Pid() const { return m_pid; }
  // It has ended and is reaped.
  bool Ended() const;
  // Waits up to timeout for the end; true when it has ended.
  bool WaitEnd(std::chrono::milliseconds timeout) const;
  // The wait status as waitpid reports it, once ended; -1 while running or when someone else
  // reaped the child first.
  int Status() const;

  explicit StartedProgram(pid_t pid) : m_pid(pid) {}

 private:
  void Reap(bool block);

  const pid_t m_pid;
  mutable std::mutex m_mutex;
  mutable std::condition_variable m_endedCv;
  bool m_ended = false;
  int m_status = -1;
  // No thread could be made: the end is looked for on each question instead.
  bool m_polled = false;
};
