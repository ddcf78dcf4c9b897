/*
 * Runs a program in a forked child whose standard output, and with withStderr its standard error
 * too, feeds one pipe, and collects what the parent reads from it into output_. wait_for and
 * wait_until read the pipe in chunks until a condition on the text holds. wait reads to the end of
 * the pipe and reaps the child, while stop sends SIGTERM and reaps it. Once a child is reaped,
 * pid_ is set to -1, so stop, wait and the destructor can run in any order without waiting for the
 * same child twice.
 */
#include "support/background_process.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace zv::test {

BackgroundProcess::BackgroundProcess(const std::vector<std::string>& argv, bool withStderr) {
  int pipeFds[2];
  if (argv.empty() || ::pipe(pipeFds) != 0) throw std::runtime_error("cannot start a process");
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("cannot fork");
  // Only dup2, close and exec run in the child. If exec fails, it exits with 127, so the child
  // never returns into the test's own code.
  if (pid_ == 0) {
    ::dup2(pipeFds[1], STDOUT_FILENO);
    if (withStderr) ::dup2(pipeFds[1], STDERR_FILENO);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    std::vector<char*> args;
    // The const_cast only fits execvp's signature; the strings are not changed, and argv outlives
    // the call.
    for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  ::close(pipeFds[1]);
  // The parent has already closed its write end, so reads on this end return 0 once every copy
  // held by the child is closed.
  stdout_ = pipeFds[0];
}

BackgroundProcess::~BackgroundProcess() {
  stop();
  if (stdout_ >= 0) ::close(stdout_);
}

int BackgroundProcess::stop() {
  if (pid_ <= 0) return -1;
  ::kill(pid_, SIGTERM);
  int status = 0;
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
  return status;
}

void BackgroundProcess::signal(int signal) {
  if (pid_ > 0) ::kill(pid_, signal);
}

int BackgroundProcess::wait() {
  if (pid_ <= 0) return -1;
  // Read to the end first: a program blocked on a full pipe would never end.
  char chunk[512];
  for (ssize_t n; (n = ::read(stdout_, chunk, sizeof chunk)) > 0;) output_.append(chunk, static_cast<std::size_t>(n));
  int status = 0;
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
  return status;
}

bool BackgroundProcess::wait_for(const std::string& text, int timeoutMs) {
  return wait_until([&](const std::string& output) { return output.find(text) != std::string::npos; }, timeoutMs);
}

bool BackgroundProcess::wait_until(const std::function<bool(const std::string&)>& holds, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!holds(output_)) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{stdout_, POLLIN, 0};
    // A timeout (0) or an error from poll ends the wait with false. The time left is recomputed
    // each round, so the polls together stay within timeoutMs.
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
    char chunk[512];
    const ssize_t n = ::read(stdout_, chunk, sizeof chunk);
    // A read of 0 means the child closed its output, so the text can no longer come.
    if (n <= 0) return false;
    output_.append(chunk, static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace zv::test
