#pragma once
// The calendar-time seam, for what is stamped with the time of day (the link history).
// Production reads the system clock; a run on the virtual clock uses a wall clock that
// moves with it, so its time stamps follow the simulated time.

#include <cstdint>

#include "base/clock.h"

namespace zv {

class WallClock {
 public:
  virtual ~WallClock() = default;
  // Milliseconds since 1970-01-01 00:00 UTC.
  virtual std::int64_t now_ms() = 0;
};

class SystemWallClock final : public WallClock {
 public:
  std::int64_t now_ms() override;
};

// Starts at `startMs` (default: the system clock now) and advances with `clock`.
class FollowingWallClock final : public WallClock {
 public:
  explicit FollowingWallClock(Clock& clock);
  FollowingWallClock(Clock& clock, std::int64_t startMs);
  std::int64_t now_ms() override;

 private:
  Clock& clock_;
  std::int64_t startMs_;
  std::uint64_t startUs_;
};

}  // namespace zv
