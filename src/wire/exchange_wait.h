#pragma once
// How both ends of the helper's socket pair wait while an exchange is outstanding: a frame
// went out and its answer may come within microseconds on a local wire, or an answer was
// handed over and the next request may follow at once. Waking a sleeping process then
// costs more than the exchange itself (twice each way through the helper), so for a
// bounded while each end looks for work without sleeping, yielding the CPU to a process
// that shares it. With nothing outstanding both ends sleep: an idle helper costs no CPU.

#include <cstdint>
#include <ctime>

namespace zv::wire {

// Longer than an answer on a local wire takes; short enough that a station that does not
// answer costs little CPU.
inline constexpr std::uint64_t kExchangeAwakeNs = 150'000;

// Whether to stay awake while an exchange is outstanding: yes unless the last kMisses
// exchanges took longer than the awake time or were not answered (an adapter on the mains
// answers in milliseconds: staying awake for it would only burn CPU). Each exchange is
// judged by the time it took, awake or not, so a far end that answers fast again is
// noticed with its first answer.
class AwakeChoice {
 public:
  static constexpr unsigned kMisses = 2;

  bool stay_awake() const { return misses_ < kMisses; }
  // The exchange started at `startNs` (monotonic) ended at `endNs`.
  void ended(std::uint64_t startNs, std::uint64_t endNs) {
    if (endNs - startNs <= kExchangeAwakeNs)
      misses_ = 0;
    else
      unanswered();
  }
  void unanswered() {
    if (misses_ < kMisses) ++misses_;
  }

 private:
  unsigned misses_ = 0;
};

inline std::uint64_t monotonic_ns() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1'000'000'000u + static_cast<std::uint64_t>(now.tv_nsec);
}

}  // namespace zv::wire
