// Every scan cycle of the main page goes into the link history, stamped with the time of
// day that moves with the virtual clock.

#include <gtest/gtest.h>

#include "history/link_series.h"
#include "session_fixture.h"
#include "sim/simulated_adapter.h"

namespace zv::test {
namespace {

constexpr std::int64_t kStartMs = 1'714'536'000'000;
const MacAddress kLivingRoom{0x00, 0xB0, 0x52, 0x0A, 0x00, 0x02};
const MacAddress kBedroom{0x00, 0xB0, 0x52, 0x0A, 0x00, 0x03};

class LinkHistorySession : public SessionTest {
 protected:
  void open_with_wall(const std::string& scenario) {
    open(scenario);
    wall = std::make_unique<FollowingWallClock>(env->clock, kStartMs);
    page.reset();  // both made again, on a session with the wall clock
    session.reset();
    wallClock = wall.get();
    session = std::make_unique<Session>(env->backend, env->clock, notice, timer, layout,
                                        SessionSetup{std::filesystem::path(), data, wallClock});
    page = std::make_unique<MainPageCore>(*session, view);
  }
  std::unique_ptr<FollowingWallClock> wall;
};

TEST_F(LinkHistorySession, EachCycleRecordsTheStationsRatesAtTheTimeOfItsFullScan) {
  open_with_wall("av-home");
  page->start();
  run_cycles(4);
  env->network->find(kLivingRoom)->set_phy_rate(30);
  run_cycles(2);
  env->network->find(kLivingRoom)->set_phy_rate(120);
  run_cycles(4);

  const auto& cycles = session->history.cycles();
  ASSERT_GE(cycles.size(), 9u);
  for (std::size_t i = 1; i < cycles.size(); ++i) {
    const std::int64_t gap = cycles[i].timeMs - cycles[i - 1].timeMs;
    EXPECT_GE(gap, 64 * 42) << "a cycle lasts at least 2 × 30 + 4 ticks of 42 ms";
    EXPECT_LT(gap, 60'000);
  }
  EXPECT_GT(cycles.front().timeMs, kStartMs);
  const auto all = station_series(cycles, kStartMs, cycles.back().timeMs);
  const auto living = std::find_if(all.begin(), all.end(), [](const StationSeries& s) { return s.mac == kLivingRoom; });
  ASSERT_NE(living, all.end());
  EXPECT_EQ(living->deviceType, kDeviceAv);
  // The AV rate rule scales what the adapter reports; a quarter of the rate is a drop.
  EXPECT_EQ(living->maxMbps, living->medianMbps);
  EXPECT_LT(living->minMbps, living->medianMbps / 2);
  EXPECT_GT(living->minMbps, 0);
  EXPECT_GE(living->drops, 1u);
  EXPECT_LE(living->drops, 3u);
  const auto bedroom = std::find_if(all.begin(), all.end(), [](const StationSeries& s) { return s.mac == kBedroom; });
  ASSERT_NE(bedroom, all.end());
  EXPECT_EQ(bedroom->drops, 0u);
  EXPECT_EQ(bedroom->minMbps, bedroom->maxMbps);

  // The next program finds it in the data folder.
  FollowingWallClock later(env->clock, cycles.back().timeMs + 1000);
  LinkHistory reread(data / kLinkHistoryFileName, later);
  EXPECT_EQ(reread.cycles(), cycles);
}

TEST_F(LinkHistorySession, HomePlug10StationsKeepTheirCounters) {
  open_with_wall("hp10-network");
  page->start();
  run_cycles(3);
  const auto& cycles = session->history.cycles();
  ASSERT_FALSE(cycles.empty());
  const LinkCycle& last = cycles.back();
  ASSERT_FALSE(last.samples.empty());
  for (const LinkSample& sample : last.samples) {
    EXPECT_EQ(sample.deviceType, kDeviceHomePlug10);
    EXPECT_TRUE(sample.hasCounters);
  }
}

TEST_F(LinkHistorySession, NoAdapterNoRecord) {
  open_with_wall("no-adapter");
  page->start();
  run_cycles(2);
  EXPECT_TRUE(session->history.cycles().empty());
  EXPECT_FALSE(std::filesystem::exists(data / kLinkHistoryFileName));
}

}  // namespace
}  // namespace zv::test
