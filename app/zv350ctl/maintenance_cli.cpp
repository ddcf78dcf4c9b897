/*
 * Holds the helpers that the maintenance commands share: a size and readability check of a named
 * file before anything is sent, the OK/Cancel question, a signal guard, a progress line, and
 * printing of the outcome document. The guard swaps in a SIGINT (and optionally SIGTERM) handler
 * that only sets an atomic flag. Commands poll that flag through take(), and the destructor puts
 * the earlier handlers back.
 */
#include "maintenance_cli.h"

#include <unistd.h>

#include <cstdio>

#include "base/bounded_file.h"
#include "base/printable_text.h"

namespace zv {

// There is one flag for all guards, and it is the only thing the signal handler touches.
std::atomic<bool> InterruptGuard::flag_{false};


int check_named_file(const char* option, const std::string& path, std::size_t minimum, std::size_t maximum,
                     std::string& why) {
  const BoundedFile file = read_bounded_file(path, minimum, maximum);
  if (file.ok()) return kExitOk;
  why = std::string(option) + " " + escape_for_terminal(path) + " " + file_problem_text(file, minimum, maximum);
  std::fprintf(stderr, "zv350ctl: %s; nothing was sent\n", why.c_str());
  // A size outside minimum..maximum gives kExitFailed, and any other problem gives kExitUsage.
  // `why` is filled either way.
  const bool badSize = file.problem == FileProblem::TooShort || file.problem == FileProblem::TooLong;
  return badSize ? kExitFailed : kExitUsage;
}

bool ask_before_acting(CliContext& c, const char* text, const char* caption) {
  const NoticeAnswer answer =
      c.notice().show(Notice{text, caption, NoticeIcon::Information, NoticeButtons::OkCancel, kMainPageOwner});
  // Cancel, or a question refused for lack of a terminal, counts as not agreed.
  return answer == NoticeAnswer::Ok;
}

InterruptGuard::InterruptGuard(bool alsoTermination) : termination_(alsoTermination) {
  // Clearing the flag first stops a signal noted under an earlier guard from ending this one.
  flag_.store(false);
  struct sigaction action{};
  action.sa_handler = on_signal;
  sigemptyset(&action.sa_mask);
  // The old action is kept so the destructor can restore it.
  sigaction(SIGINT, &action, &previous_);
  if (termination_) sigaction(SIGTERM, &action, &previousTermination_);
}

InterruptGuard::~InterruptGuard() {
  sigaction(SIGINT, &previous_, nullptr);
  if (termination_) sigaction(SIGTERM, &previousTermination_, nullptr);
}

void InterruptGuard::on_signal(int) { flag_.store(true); }

ProgressLine::ProgressLine(Clock& clock)
    : clock_(clock), startUs_(clock.now_us()), terminal_(::isatty(STDERR_FILENO) != 0) {}

void ProgressLine::show(std::uint32_t chunk, std::uint32_t chunks, std::uint64_t bytes,
                        std::uint64_t total) {
  if (!terminal_) return;
  const double seconds = seconds_between(startUs_, clock_.now_us());
  // The rate is in KiB/s; for example, 2048 bytes after 2 s gives 1.0. With no elapsed time it is
  // 0, which avoids a division by zero.
  const double rate = seconds > 0 ? static_cast<double>(bytes) / 1024.0 / seconds : 0.0;
  // The \r returns to the start of the line, and the trailing spaces cover any leftover characters
  // of a longer earlier line.
  std::fprintf(stderr, "\r  chunk %u of %u, %llu of %llu bytes, %.1f KiB/s   ", chunk, chunks,
               static_cast<unsigned long long>(bytes), static_cast<unsigned long long>(total), rate);
  std::fflush(stderr);
  shown_ = true;
}

void ProgressLine::finish() {
  // The newline is printed only after a shown line, so later output starts on its own line.
  if (terminal_ && shown_) std::fprintf(stderr, "\n");
  shown_ = false;
}

void print_outcome(const CliContext& c, const nlohmann::ordered_json& outcome) {
  if (c.options.json) {
    std::fprintf(stdout, "%s\n", outcome.dump(2).c_str());
    return;
  }
  // Strings print without quotes, and other values print as compact JSON.
  for (const auto& [key, value] : outcome.items())
    std::fprintf(stdout, "%s: %s\n", key.c_str(),
                 value.is_string() ? value.get<std::string>().c_str() : value.dump().c_str());
}

}  // namespace zv
