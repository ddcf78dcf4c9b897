#pragma once
// The round-trip benchmarks' figures: microseconds, and the median and 99th percentile of
// a set of samples.

#include <algorithm>
#include <chrono>
#include <vector>

namespace zv::bench {

using Steady = std::chrono::steady_clock;

inline double micros(Steady::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

struct Stats {
  double median, p99;
};

inline Stats stats_of(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  return {samples[samples.size() / 2], samples[samples.size() * 99 / 100]};
}

}  // namespace zv::bench
