#include <gtest/gtest.h>

#include "history/history_thinning.h"
#include "history/link_series.h"

namespace zv {
namespace {

constexpr std::int64_t kNow = 1'700'000'000'000;
const MacAddress kA{0x00, 0xB0, 0x52, 0x0A, 0x00, 0x02};
const MacAddress kB{0x00, 0xB0, 0x52, 0x0A, 0x00, 0x03};

LinkSample at(const MacAddress& mac, std::uint16_t rate) {
  LinkSample s;
  s.mac = mac;
  s.deviceType = 4;
  s.rateMbps = s.lowMbps = s.highMbps = rate;
  return s;
}

// One cycle every `stepMs` from `fromAgeMs` ago up to `toAgeMs` ago, station A at `rate`.
std::vector<LinkCycle> cycles_between(std::int64_t fromAgeMs, std::int64_t toAgeMs, std::int64_t stepMs,
                                      std::uint16_t rate = 100) {
  std::vector<LinkCycle> cycles;
  for (std::int64_t age = fromAgeMs; age > toAgeMs; age -= stepMs) cycles.push_back({kNow - age, {at(kA, rate)}});
  return cycles;
}

TEST(HistoryThinning, KeepsTheLastHourPerCycleThenMinutesThenTenMinutesAndDropsWhatIsOlder) {
  std::vector<LinkCycle> cycles = cycles_between(31 * kDayMs, kDayMs, 5 * kMinuteMs);  // a month back
  auto recent = cycles_between(2 * kHourMs, 0, 3 * kSecondMs);                          // a 3 s cycle
  cycles.insert(cycles.end(), recent.begin(), recent.end());
  const auto thinned = thin_history(cycles, kNow);
  std::size_t lastHour = 0, lastDay = 0, older = 0;
  for (const LinkCycle& c : thinned) {
    const std::int64_t age = kNow - c.timeMs;
    ASSERT_LT(age, 30 * kDayMs);
    (age < kHourMs ? lastHour : age < kDayMs ? lastDay : older) += 1;
  }
  EXPECT_EQ(lastHour, 1199u);  // every 3 s cycle younger than an hour
  EXPECT_GE(lastDay, 60u);     // the hour before, per minute (buckets on whole minutes)
  EXPECT_LE(lastDay, 61u);
  EXPECT_GE(older, 29u * 24u * 6u - 1u);  // ten-minute buckets of 5-minute cycles
  EXPECT_LE(older, 29u * 24u * 6u + 1u);
  EXPECT_TRUE(std::is_sorted(thinned.begin(), thinned.end(),
                             [](const LinkCycle& a, const LinkCycle& b) { return a.timeMs < b.timeMs; }));
  EXPECT_EQ(thin_history(thinned, kNow), thinned) << "thinning twice changes nothing";
}

TEST(HistoryThinning, AMergedCycleKeepsTheDropAndTheMedianPerStation) {
  // Six cycles of one minute two hours ago: A at 100 but once 10; B at 50 and once silent.
  const std::int64_t start = (kNow - 2 * kHourMs) / kMinuteMs * kMinuteMs;
  std::vector<LinkCycle> minute;
  const std::uint16_t rates[] = {100, 100, 10, 100, 120, 100};
  for (int i = 0; i < 6; ++i) {
    LinkCycle c{start + i * 5000, {at(kA, rates[i])}};
    if (i == 4)
      c.samples.push_back(at(kB, 0));  // listed, but it gave no rate
    else if (i != 3)
      c.samples.push_back(at(kB, 50));
    minute.push_back(c);
  }
  const auto thinned = thin_history(minute, kNow);
  ASSERT_EQ(thinned.size(), 1u);
  EXPECT_EQ(thinned[0].timeMs, start);
  ASSERT_EQ(thinned[0].samples.size(), 2u);
  const LinkSample& a = thinned[0].samples[0];
  EXPECT_EQ(a.mac, kA);
  EXPECT_EQ(a.rateMbps, 100);
  EXPECT_EQ(a.lowMbps, 10);
  EXPECT_EQ(a.highMbps, 120);
  const LinkSample& b = thinned[0].samples[1];
  EXPECT_EQ(b.rateMbps, 50);
  EXPECT_EQ(b.lowMbps, 50);
}

TEST(HistoryThinning, StaysBoundedWhateverTheClockDid) {
  // A clock far in the future for a while: those cycles count as new but never pile up.
  std::vector<LinkCycle> cycles;
  for (std::int64_t i = 0; i < 30000; ++i) cycles.push_back({kNow + 365 * kDayMs + i * 2000, {at(kA, 100)}});
  EXPECT_LE(thin_history(cycles, kNow).size(), kMaxHistoryCycles);
}

TEST(HistoryThinning, AtTheCapTheNewestCyclesStay) {
  // Cycles a second apart stamped ahead of the clock: none is merged or too old, the cap alone
  // decides, and the ones it drops are the oldest.
  const std::int64_t first = kNow + kDayMs;
  std::vector<LinkCycle> cycles;
  for (std::int64_t i = 0; i < static_cast<std::int64_t>(kMaxHistoryCycles) + 10; ++i)
    cycles.push_back({first + i * kSecondMs, {at(kA, 100)}});
  const auto kept = thin_history(cycles, kNow);
  ASSERT_EQ(kept.size(), kMaxHistoryCycles);
  EXPECT_EQ(kept.back().timeMs, cycles.back().timeMs);
  EXPECT_EQ(kept.front().timeMs, first + 10 * kSecondMs);
}

TEST(LinkSeries, SumsUpEachStationAndMarksTheDrops) {
  std::vector<LinkCycle> cycles;
  const std::uint16_t rates[] = {100, 90, 110, 30, 100, 0, 105};
  for (int i = 0; i < 7; ++i) cycles.push_back({kNow - 7000 + i * 1000, {at(kA, rates[i]), at(kB, 60)}});
  cycles[2].samples[0].lowMbps = 40;  // a thinned point that held a drop
  const auto all = station_series(cycles, kNow - 6500, kNow);
  ASSERT_EQ(all.size(), 2u);
  const StationSeries& a = all[0];
  EXPECT_EQ(a.mac, kA);
  EXPECT_EQ(a.points.size(), 5u) << "the first cycle is outside the window, the one without a rate is left out";
  EXPECT_EQ(a.minMbps, 30);
  EXPECT_EQ(a.medianMbps, 100);
  EXPECT_EQ(a.maxMbps, 110);
  EXPECT_EQ(a.drops, 2u);
  EXPECT_TRUE(a.points[1].drop);
  EXPECT_TRUE(a.points[2].drop);
  EXPECT_EQ(a.lastSeenMs, kNow - 1000);
  EXPECT_EQ(all[1].drops, 0u);
  EXPECT_EQ(station_series(cycles, kNow - 6500, kNow, kB).size(), 1u);
}

}  // namespace
}  // namespace zv
