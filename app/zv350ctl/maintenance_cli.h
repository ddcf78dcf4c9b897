#pragma once
// What reset, upgrade and upgrade-turbo share: the question asked before acting, Ctrl-C while a road runs, and a progress line that is
// rewritten in place on a terminal.

#include <atomic>
#include <csignal>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "cli_context.h"

namespace zv {

// Checks a file named by option `option` before anything is scanned, asked or sent: kExitOk
// when it is a regular file of `minimum` to `maximum` bytes; else told on standard error with
// the reason and kExitUsage when it cannot be read as a file at all (missing, no permission,
// a folder, a device), kExitFailed when its size is one no such file can have. The
// refusal's sentence goes into `why` too, for the outcome document.
int check_named_file(const char* option, const std::string& path, std::size_t minimum, std::size_t maximum,
                     std::string& why);

// Asks `text` (OK/Cancel, caption `caption`) through the notices: --yes or the terminal
// answers. True when agreed.
bool ask_before_acting(CliContext& c, const char* text, const char* caption);

// Ctrl-C while it lives is noted (interrupted()) instead of ending the program, so that
// no road is cut off between two frames; a road that can be cancelled cancels, the others
// tell the user so and go on. take() reads and clears the note. `alsoTermination`: SIGTERM
// is noted the same way (a command that runs as a service until it is stopped).
class InterruptGuard {
 public:
  explicit InterruptGuard(bool alsoTermination = false);
  ~InterruptGuard();
  InterruptGuard(const InterruptGuard&) = delete;
  InterruptGuard& operator=(const InterruptGuard&) = delete;

  static bool take() { return flag_.exchange(false); }

 private:
  static void on_signal(int);
  static std::atomic<bool> flag_;
  bool termination_;
  struct sigaction previous_{};
  struct sigaction previousTermination_{};
};

// "chunk k of n, bytes, rate" on standard error: rewritten in place on a terminal,
// nothing elsewhere (the outcome is printed at the end in any case).
class ProgressLine {
 public:
  explicit ProgressLine(Clock& clock);
  void show(std::uint32_t chunk, std::uint32_t chunks, std::uint64_t bytes, std::uint64_t total);
  // Ends the line on a terminal.
  void finish();

 private:
  Clock& clock_;
  std::uint64_t startUs_;
  bool terminal_;
  bool shown_ = false;
};

// Seconds between two readings of the session's clock.
inline double seconds_between(std::uint64_t fromUs, std::uint64_t toUs) {
  return static_cast<double>(toUs - fromUs) / 1e6;
}

// Prints the outcome document: JSON on standard output with --json, else "key: value"
// lines.
void print_outcome(const CliContext& c, const nlohmann::ordered_json& outcome);

}  // namespace zv
