/*
 * Calendar time in milliseconds, read either from the system clock or from a start value advanced
 * by a monotonic Clock's elapsed microseconds.
 */
#include "base/wall_clock.h"

#include <chrono>

namespace zv {

std::int64_t SystemWallClock::now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

FollowingWallClock::FollowingWallClock(Clock& clock) : FollowingWallClock(clock, SystemWallClock().now_ms()) {}

FollowingWallClock::FollowingWallClock(Clock& clock, std::int64_t startMs)
    : clock_(clock), startMs_(startMs), startUs_(clock.now_us()) {}

std::int64_t FollowingWallClock::now_ms() {
  // Elapsed microseconds are truncated, so 250,999 µs adds 250 ms.
  return startMs_ + static_cast<std::int64_t>((clock_.now_us() - startUs_) / 1000);
}

}  // namespace zv
