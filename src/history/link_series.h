#pragma once
// A station's link over a time window, as the history tab draws it and the history
// command sums it up: its points, their median, lowest and highest rate, and the drops.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "history/link_sample.h"

namespace zv {

// A point whose lowest rate falls below this share of the station's median is a drop.
inline constexpr double kDropShare = 0.5;

struct SeriesPoint {
  std::int64_t timeMs = 0;
  std::uint16_t rateMbps = 0;
  std::uint16_t lowMbps = 0;
  std::uint16_t highMbps = 0;
  bool drop = false;
};

struct StationSeries {
  MacAddress mac{};
  std::uint8_t deviceType = 0;      // of its last sample
  std::size_t samples = 0;          // every sample in the window, with a rate or without
  std::vector<SeriesPoint> points;  // in time order; samples without a rate are left out
  std::uint16_t minMbps = 0;        // lowest low
  std::uint16_t medianMbps = 0;     // median of the points' rates
  std::uint16_t maxMbps = 0;        // highest high
  std::size_t drops = 0;
  std::int64_t lastSeenMs = 0;      // the last cycle that listed it
};

// Every station listed by a cycle of `cycles` (time order) stamped in [fromMs, toMs], in
// order of first appearance; `onlyMac` (non-zero) keeps that station alone.
std::vector<StationSeries> station_series(const std::vector<LinkCycle>& cycles, std::int64_t fromMs,
                                          std::int64_t toMs, const MacAddress& onlyMac = {});

}  // namespace zv
