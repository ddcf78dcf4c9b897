/*
 * Forks a child that runs the work in a loop and waits until the child reports through a pipe that
 * it started. It then sleeps a random moment within the window, kills the child with SIGKILL and
 * reports whether that signal is what ended it.
 */
#include "support/kill_loop.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <thread>

#include "base/file_descriptor.h"

namespace zv::test {

bool kill_at_random_moment(const std::function<void()>& work, std::chrono::microseconds window,
                           std::mt19937& random) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  FileDescriptor readEnd(ends[0]);
  FileDescriptor writeEnd(ends[1]);
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork");
  if (child == 0) {
    const char started = 1;
    // The byte is written before the first round, so the parent's random delay counts from the
    // start of the work.
    if (::write(writeEnd.get(), &started, 1) != 1) ::_exit(2);
    try {
      for (;;) work();
    } catch (...) {
      ::_exit(3);
    }
  }
  // Closing the parent's write end lets the read see end of file if the child dies before writing.
  writeEnd.close();
  pollfd ready{readEnd.get(), POLLIN, 0};
  char started = 0;
  if (::poll(&ready, 1, 10'000) != 1 || ::read(readEnd.get(), &started, 1) != 1) {
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    throw std::runtime_error("the child never started its work");
  }
  std::uniform_int_distribution<long long> moment(0, window.count());
  std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
  ::kill(child, SIGKILL);
  int status = 0;
  // waitpid is retried when a signal interrupts it, so status comes from the child's actual end.
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

}  // namespace zv::test
