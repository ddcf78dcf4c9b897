#pragma once
// Keeping the link history bounded: recent cycles stay as they were, older ones are merged
// into one cycle per time bucket, and the oldest are dropped.

#include <cstdint>
#include <vector>

#include "history/link_sample.h"

namespace zv {

inline constexpr std::int64_t kSecondMs = 1000;
inline constexpr std::int64_t kMinuteMs = 60 * kSecondMs;
inline constexpr std::int64_t kHourMs = 60 * kMinuteMs;
inline constexpr std::int64_t kDayMs = 24 * kHourMs;

// Cycles younger than maxAgeMs (and older than the tier before) are merged per bucketMs,
// buckets aligned on multiples of it since 1970.
struct ThinningTier {
  std::int64_t maxAgeMs;
  std::int64_t bucketMs;
};

// The last hour at cycle resolution (at most one a second), the last day per minute, the
// last 30 days per ten minutes; older cycles are dropped.
inline constexpr ThinningTier kHistoryTiers[] = {
    {kHourMs, kSecondMs},
    {kDayMs, kMinuteMs},
    {30 * kDayMs, 10 * kMinuteMs},
};
inline constexpr std::int64_t kHistoryKeptMs = 30 * kDayMs;
// A backstop whatever the clock did: the newest this many cycles are kept.
inline constexpr std::size_t kMaxHistoryCycles = 20000;

// Merges `cycles` (any order; returned in time order) by the tiers relative to `nowMs`.
// Cycles stamped after nowMs count as new. A merged cycle takes the time of its first
// cycle; per station the median of its non-zero rates, the lowest low and the highest
// high among them, and the type and counters of its last sample. Thinning what was
// thinned already changes nothing.
std::vector<LinkCycle> thin_history(std::vector<LinkCycle> cycles, std::int64_t nowMs);

// The lower median (0 for none); reorders `values`.
std::uint16_t median_of(std::vector<std::uint16_t>& values);

// Merges cycles into one, as above.
LinkCycle merge_cycles(const std::vector<const LinkCycle*>& cycles);

}  // namespace zv
