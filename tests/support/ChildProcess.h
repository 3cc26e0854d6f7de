#pragma once

#include <csignal>
#include <string>
#include <vector>

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

// A program started with its standard output (and error) on a pipe.
struct ChildProcess {
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid = 0;
  int out = -1;

  explicit ChildProcess(std::vector<std::string> args, bool withStderr = false) {
    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    if (withStderr) posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = 0;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    out = fds[0];
  }
  ~ChildProcess() {
    if (out >= 0) close(out);
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
  // Reads until the text holds a full line (untilLine) or the output ends; at most timeoutMs.
  std::string Read(bool untilLine, int timeoutMs) {
    std::string text;
    pollfd p{out, POLLIN, 0};
    while ((!untilLine || text.find('\n') == std::string::npos) && poll(&p, 1, timeoutMs) > 0) {
      char buf[512];
      ssize_t n = read(out, buf, sizeof buf);
      if (n <= 0) break;
      text.append(buf, static_cast<size_t>(n));
    }
    return text;
  }
  // The exit code, or -1 when it did not end within timeoutMs.
  int Wait(int timeoutMs) {
    for (int waited = 0; waited < timeoutMs; waited += 10) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        pid = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      usleep(10000);
    }
    return -1;
  }
  // Asks the program to end (SIGTERM); its exit code, or -1 when it did not end within timeoutMs.
  int Stop(int timeoutMs) {
    if (pid > 0) kill(pid, SIGTERM);
    return Wait(timeoutMs);
  }
};
