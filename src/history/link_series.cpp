/*
 * Groups the samples of a time-ordered list of cycles into one series per station, then sums each
 * series up. A binary search finds the first cycle at or after fromMs, and the walk stops at the
 * first cycle past toMs, so both ends of the window are included. A second pass runs only after
 * every sample is gathered, because the median, and so the drops, need all of a station's points.
 */
#include "history/link_series.h"

#include <algorithm>

#include "history/history_thinning.h"

namespace zv {

std::vector<StationSeries> station_series(const std::vector<LinkCycle>& cycles, std::int64_t fromMs,
                                          std::int64_t toMs, const MacAddress& onlyMac) {
  std::vector<StationSeries> all;
  // lower_bound needs `cycles` sorted by timeMs.
  const auto first = std::lower_bound(cycles.begin(), cycles.end(), fromMs,
                                      [](const LinkCycle& c, std::int64_t t) { return c.timeMs < t; });
  for (auto cycle = first; cycle != cycles.end() && cycle->timeMs <= toMs; ++cycle) {
    for (const LinkSample& sample : cycle->samples) {
      if (!is_zero_mac(onlyMac.data()) && sample.mac != onlyMac) continue;
      // A linear search keeps stations in order of first appearance; its cost grows with the
      // number of stations.
      auto at = std::find_if(all.begin(), all.end(), [&sample](const StationSeries& s) { return s.mac == sample.mac; });
      if (at == all.end()) {
        StationSeries fresh;
        fresh.mac = sample.mac;
        all.push_back(std::move(fresh));
        at = all.end() - 1;
      }
      ++at->samples;
      at->deviceType = sample.deviceType;
      at->lastSeenMs = cycle->timeMs;
      // A rate of 0 means no rate: the sample still counts in `samples` and `lastSeenMs` but adds
      // no point.
      if (sample.rateMbps != 0)
        at->points.push_back(SeriesPoint{cycle->timeMs, sample.rateMbps, sample.lowMbps, sample.highMbps, false});
    }
  }
  for (StationSeries& series : all) {
    if (series.points.empty()) continue;
    std::vector<std::uint16_t> rates;
    rates.reserve(series.points.size());
    // The minimum starts from the first point's low, since the field's default of 0 would always
    // win; the maximum can start from 0.
    series.minMbps = series.points.front().lowMbps;
    for (const SeriesPoint& p : series.points) {
      rates.push_back(p.rateMbps);
      series.minMbps = std::min(series.minMbps, p.lowMbps);
      series.maxMbps = std::max(series.maxMbps, p.highMbps);
    }
    series.medianMbps = median_of(rates);
    for (SeriesPoint& p : series.points) {
      // With a median of 100, the threshold is 0.5 × 100 = 50: a low of 49 is a drop, a low of 50
      // is not.
      p.drop = p.lowMbps < kDropShare * series.medianMbps;
      if (p.drop) ++series.drops;
    }
  }
  return all;
}

}  // namespace zv
