/*
 * Bounds the link history: thin_history sorts cycles by time, gives each a tier bucket by its age
 * against nowMs, gathers adjacent cycles of one bucket and replaces each group of two or more with
 * merge_cycles' result. Cycles too old for every tier are dropped, then only the newest
 * kMaxHistoryCycles stay.
 */
#include "history/history_thinning.h"

#include <algorithm>
#include <iterator>
#include <optional>

namespace zv {
namespace {

// Cycles merge only when both the tier and the bucket number match.
struct Bucket {
  int tier = 0;
  std::int64_t index = 0;
  bool operator==(const Bucket&) const = default;
};

std::optional<Bucket> bucket_of(std::int64_t timeMs, std::int64_t nowMs) {
  // Cycles stamped after nowMs get age 0 and land in the first tier.
  const std::int64_t age = std::max<std::int64_t>(0, nowMs - timeMs);
  for (int tier = 0; tier < static_cast<int>(std::size(kHistoryTiers)); ++tier) {
    const ThinningTier& t = kHistoryTiers[tier];
    // Tiers are tried in order; the first whose maxAgeMs exceeds the age wins. Example: an age of
    // two hours skips the hour tier and gets one-minute buckets.
    if (age >= t.maxAgeMs) continue;
    // Floor division, so that times before 1970 still fall into one bucket each.
    const std::int64_t q = timeMs / t.bucketMs;
    // Example: -1500 ms with 1000 ms buckets gives q = -1 and remainder -500, so bucket -2.
    return Bucket{tier, timeMs % t.bucketMs < 0 ? q - 1 : q};
  }
  return std::nullopt;
}

}  // namespace

std::uint16_t median_of(std::vector<std::uint16_t>& values) {
  if (values.empty()) return 0;
  // (size - 1) / 2 picks the lower middle: of 4 values, index 1, the second smallest.
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>((values.size() - 1) / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

LinkCycle merge_cycles(const std::vector<const LinkCycle*>& cycles) {
  LinkCycle merged;
  if (cycles.empty()) return merged;
  // thin_history passes its cycles in time order, so this is the earliest time.
  merged.timeMs = cycles.front()->timeMs;
  std::vector<std::vector<std::uint16_t>> rates;
  for (const LinkCycle* cycle : cycles) {
    for (const LinkSample& sample : cycle->samples) {
      auto at = std::find_if(merged.samples.begin(), merged.samples.end(),
                             [&sample](const LinkSample& s) { return s.mac == sample.mac; });
      // A new station gets a fresh sample and an empty rate list at the same index in rates and
      // merged.samples.
      if (at == merged.samples.end()) {
        LinkSample fresh;
        fresh.mac = sample.mac;
        merged.samples.push_back(fresh);
        rates.emplace_back();
        at = std::prev(merged.samples.end());
      }
      LinkSample& into = *at;
      const auto i = static_cast<std::size_t>(at - merged.samples.begin());
      // Zero rates are left out, so low and high come from rated samples only; a station never
      // rated keeps rate, low and high at 0.
      if (sample.rateMbps != 0) {
        const bool first = rates[i].empty();
        rates[i].push_back(sample.rateMbps);
        into.lowMbps = first ? sample.lowMbps : std::min(into.lowMbps, sample.lowMbps);
        into.highMbps = first ? sample.highMbps : std::max(into.highMbps, sample.highMbps);
      }
      // Later samples overwrite, so type and counters are the last cycle's.
      into.deviceType = sample.deviceType;
      into.hasCounters = sample.hasCounters;
      into.counterA = sample.counterA;
      into.counterB = sample.counterB;
    }
  }
  for (std::size_t i = 0; i < merged.samples.size(); ++i) merged.samples[i].rateMbps = median_of(rates[i]);
  return merged;
}

std::vector<LinkCycle> thin_history(std::vector<LinkCycle> cycles, std::int64_t nowMs) {
  std::stable_sort(cycles.begin(), cycles.end(),
                   [](const LinkCycle& a, const LinkCycle& b) { return a.timeMs < b.timeMs; });
  std::vector<LinkCycle> kept;
  std::vector<std::size_t> group;  // indices into cycles, one bucket
  std::optional<Bucket> groupBucket;
  auto flush = [&] {
    // A lone cycle is moved over unchanged.
    if (group.size() == 1) {
      kept.push_back(std::move(cycles[group.front()]));
    } else if (!group.empty()) {
      std::vector<const LinkCycle*> members;
      for (const std::size_t i : group) members.push_back(&cycles[i]);
      kept.push_back(merge_cycles(members));
    }
    group.clear();
  };
  for (std::size_t i = 0; i < cycles.size(); ++i) {
    const std::optional<Bucket> bucket = bucket_of(cycles[i].timeMs, nowMs);
    if (!bucket) continue;  // older than everything kept
    // Sorting keeps each bucket's cycles adjacent, so one open group is enough.
    if (bucket != groupBucket) flush();
    groupBucket = bucket;
    group.push_back(i);
  }
  flush();
  // kept is in time order, so erasing from the front drops the oldest.
  if (kept.size() > kMaxHistoryCycles)
    kept.erase(kept.begin(), kept.end() - static_cast<std::ptrdiff_t>(kMaxHistoryCycles));
  return kept;
}

}  // namespace zv
