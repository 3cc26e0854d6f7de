/*
 * Starts, polls and kills child processes through posix_spawnp and waitpid, carrying process ids
 * as int64_t. Start searches PATH for argv[0]. Wait polls without blocking every 5 ms until the
 * child ends or the time is up, and Stop kills and reaps it.
 */
#include <cerrno>
#include <csignal>
#include <ctime>

#include <spawn.h>
#include <sys/wait.h>

#include "caltools/CalKitEditor.h"
#include "platform/Error.h"

extern char** environ;

namespace {

constexpr const char* kSource = "ProgramRunner.Start";

// Exit gives the code and a signal gives 128 plus its number, so SIGKILL (9) gives 137; any other
// status gives none.
std::optional<int32_t> StatusOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return std::nullopt;
}

}  // namespace

int64_t PosixProgramRunner::Start(const std::vector<std::string>& argv) {
  if (argv.empty() || argv[0].empty()) throw Error::Runtime(RtErr::InvalidCall, kSource);
  std::vector<char*> args;
  // posix_spawnp takes non-const pointers; the strings stay owned by argv for the call.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
  if (rc != 0) {
    // posix_spawnp returns its error code rather than setting errno.
    Error e = Error::System(rc, kSource);
    throw Error(e.Number, e.Source, e.Description + ": " + argv[0]);
  }
  return pid;
}

std::optional<int32_t> PosixProgramRunner::Wait(int64_t id, int32_t ms) {
  const pid_t pid = static_cast<pid_t>(id);
  // Polls before checking the time, so ms 0 polls once and ms 12 polls at 0, 5, 10 and 15 before
  // giving up.
  for (int32_t waited = 0;; waited += 5) {
    int status = 0;
    const pid_t w = ::waitpid(pid, &status, WNOHANG);
    if (w == pid) return StatusOf(status);
    // EINTR only skips this poll.
    if (w < 0 && errno != EINTR) throw Error::System(errno, "ProgramRunner.Wait");
    if (waited >= ms) return std::nullopt;
    timespec ts{0, 5'000'000};
    nanosleep(&ts, nullptr);
  }
}

void PosixProgramRunner::Stop(int64_t id) {
  const pid_t pid = static_cast<pid_t>(id);
  // Reaps only after a successful kill, so no zombie is left; SIGKILL cannot be caught.
  if (::kill(pid, SIGKILL) == 0) ::waitpid(pid, nullptr, 0);
}
