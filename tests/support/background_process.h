#pragma once
// A program run in the background for a test (a simulator daemon), stopped with SIGTERM
// when the test ends.

#include <functional>
#include <string>
#include <vector>

namespace zv::test {

class BackgroundProcess {
 public:
  // Starts argv[0] (looked up in PATH) with its standard output (and its standard error
  // too, with `withStderr`) readable by wait_for.
  explicit BackgroundProcess(const std::vector<std::string>& argv, bool withStderr = false);
  ~BackgroundProcess();
  BackgroundProcess(const BackgroundProcess&) = delete;
  BackgroundProcess& operator=(const BackgroundProcess&) = delete;

  // True once the program printed `text`; false when it did not within `timeoutMs` or
  // ended first. What it printed so far is in output().
  bool wait_for(const std::string& text, int timeoutMs);
  // True once `holds` is true of what the program printed so far; false as wait_for.
  bool wait_until(const std::function<bool(const std::string&)>& holds, int timeoutMs);
  const std::string& output() const { return output_; }
  // Sends SIGTERM and waits for the end; the wait status (as waitpid gives it), or -1 when
  // it was stopped already.
  int stop();
  // The program's process id (the exec'd command keeps it); -1 once it was stopped.
  int pid() const { return pid_; }
  // Sends `signal` and leaves the program running.
  void signal(int signal);
  // Waits for the program to end by itself, reading what it prints meanwhile; the wait
  // status, or -1 when it was stopped already.
  int wait();

 private:
  int pid_ = -1;
  int stdout_ = -1;
  std::string output_;
};

}  // namespace zv::test
