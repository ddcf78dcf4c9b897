// The upgrade roads on a lossy wire: with 30 % of the local adapter's answers lost and as
// many others late, each road ends, in bounded time, either with the adapter holding
// exactly what was written or with one of the road's failure texts; never with a success
// that did not happen.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>

#include "maintenance/av_upgrade.h"
#include "maintenance/maintenance_texts.h"
#include "maintenance/pib_test_block.h"
#include "maintenance/turbo_upgrade.h"
#include "maintenance_fixture.h"
#include "support/firmware_images.h"

namespace zv {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kSeeds = 12;
// No road takes longer on the virtual clock, whatever is lost (the longest, the AV
// upgrade, has 26 s of fixed waits and a bounded wait per frame).
constexpr std::uint64_t kRoadBoundUs = 600'000'000;

sim::Faults lossy() {
  sim::Faults f;
  f.dropShare = 0.3;
  f.lateShare = 0.3;
  f.lateMs = 1500;  // past the 1 s wait for a chunk's answer
  return f;
}

Bytes pattern(std::size_t length, std::uint8_t seed) {
  Bytes bytes(length);
  for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<std::uint8_t>(i * 13 + seed);
  return bytes;
}

class LossyRoad : public test::MaintenanceTest, public ::testing::WithParamInterface<std::uint32_t> {
 protected:
  // The texts shown since the road began.
  std::vector<std::string> shown_since(std::size_t first) const {
    std::vector<std::string> texts;
    for (std::size_t i = first; i < net.notice.shown.size(); ++i) texts.push_back(net.notice.shown[i].text);
    return texts;
  }
  // The local adapter found on a clean wire, then losing and delaying its answers.
  sim::SimulatedAdapter& lossy_local(const sim::AdapterConfig& config) {
    start({nic(0, config)}, GetParam());
    sim::SimulatedAdapter& local = adapter(config.mac);
    local.faults() = lossy();
    return local;
  }
  void report(const char* road, const std::string& outcome) {
    std::printf("%s, 30 %% lost, 30 %% late, seed %u: %s\n", road, GetParam(), outcome.c_str());
  }
};

using LossyAvUpgrade = LossyRoad;

TEST_P(LossyAvUpgrade, SucceedsOrEndsWithItsFailureText) {
  const sim::AdapterConfig config = av(1);
  sim::SimulatedAdapter& local = lossy_local(config);
  const Bytes nvm = test::image_file({{0x01000000, 3000, 0x11, 0x22}, {0x01100000, 5000, 0x33, 0x44}});
  const Bytes pib = test::make_valid_pib();
  const auto nvmPath = write_file("firmware.nvm", nvm);
  const auto pibPath = write_file("block.pib", pib);
  const std::size_t firstNotice = net.notice.shown.size();
  const std::uint64_t begin = net.clock.now_us();

  AvUpgradeOutcome outcome;
  bool started = false;
  {
    AvUpgrade upgrade(d, cycle);
    if (upgrade.start_av_upgrade() && upgrade.prepare(nvmPath, pibPath)) {
      started = upgrade.start([](const AvUpgradeProgress&) {});
      outcome = upgrade.finish();
    }
  }
  EXPECT_LT(net.clock.now_us() - begin, kRoadBoundUs);
  EXPECT_EQ(cycle.autoScanSuspended, 0);
  const auto shown = shown_since(firstNotice);
  if (!started) {
    // Only the adapter's questions can be lost before the transfer.
    ASSERT_EQ(shown, std::vector<std::string>{texts::kNoSoftwareType});
    report("AV upgrade", shown[0]);
    return;
  }
  if (outcome.result == AvUpgradeResult::Succeeded) {
    const sim::WriteRecord& w = local.writes();
    ASSERT_TRUE(w.modules.contains(1) && w.modules.contains(2));
    EXPECT_EQ(w.modules.at(1), nvm);
    EXPECT_EQ(Bytes(w.modules.at(2).begin() + 18, w.modules.at(2).end()), Bytes(pib.begin() + 18, pib.end()));
    EXPECT_FALSE(w.commits.empty());
    EXPECT_TRUE(shown.empty());
    report("AV upgrade", "succeeded");
    return;
  }
  ASSERT_EQ(outcome.result, AvUpgradeResult::Failed);
  ASSERT_NE(outcome.failure, nullptr);
  EXPECT_STREQ(outcome.failure, texts::kUpgradeFailed);
  // A transfer that failed was never committed or started.
  EXPECT_TRUE(local.writes().commits.empty());
  EXPECT_TRUE(local.writes().started.empty());
  report("AV upgrade", outcome.failure);
}

INSTANTIATE_TEST_SUITE_P(Seeds, LossyAvUpgrade, ::testing::Range(1u, kSeeds + 1));

using LossyTurboUpgrade = LossyRoad;

TEST_P(LossyTurboUpgrade, SucceedsOrEndsWithItsFailureText) {
  const sim::AdapterConfig config = hp10(sim::Family::Turbo, 1);
  sim::SimulatedAdapter& local = lossy_local(config);
  const Bytes image = pattern(2500, 1);
  const Bytes configuration = pattern(960, 2);
  const auto imagePath = write_file("fw.img", image);
  const auto configPath = write_file("fw.cfg", configuration);
  const std::size_t firstNotice = net.notice.shown.size();
  const std::uint64_t begin = net.clock.now_us();

  int result = 0;
  {
    TurboUpgrade road(d, cycle);
    result = road.run(imagePath, configPath);
  }
  EXPECT_LT(net.clock.now_us() - begin, kRoadBoundUs);
  EXPECT_EQ(cycle.autoScanSuspended, 0);
  const auto shown = shown_since(firstNotice);
  ASSERT_FALSE(shown.empty());
  if (result != 0) {
    EXPECT_EQ(shown, std::vector<std::string>{texts::kTurboUpgradeSucceeded});
    const auto& modules = local.writes().loaderModules;
    ASSERT_TRUE(modules.contains(0x100));
    EXPECT_EQ(modules.at(0x100), image);
    report("Turbo upgrade", "succeeded");
    return;
  }
  // The road's own failure texts, and never its success text.
  const std::set<std::string> failures{texts::kLoaderResetFailed, texts::kImageSendingFailed,
                                       texts::kCommitFailed, texts::kVerifyFailed,
                                       texts::kHardwareResetFailed, texts::kPacketSendingFailure,
                                       texts::kNoResponse, texts::kImageVerificationFailed,
                                       texts::kIdentityVerificationFailed,
                                       texts::kOptionVerificationFailed,
                                       texts::kParameterVerificationFailed};
  for (const std::string& text : shown) EXPECT_TRUE(failures.contains(text)) << text;
  report("Turbo upgrade", shown.back());
}

INSTANTIATE_TEST_SUITE_P(Seeds, LossyTurboUpgrade, ::testing::Range(1u, kSeeds + 1));

}  // namespace
}  // namespace zv
