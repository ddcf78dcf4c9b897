// The link history written by a process killed with SIGKILL at any moment, in an append
// or in a rewrite: the next load finds every cycle that was there before, whole and in
// order, and loses at most the cycle being appended.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <random>
#include <thread>

#include "history/history_thinning.h"
#include "history/link_history.h"
#include "support/kill_loop.h"
#include "support/temp_dir.h"

namespace zv {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

constexpr std::int64_t kNowMs = 1'700'000'000'000;
constexpr std::int64_t kStepMs = 1000;
constexpr int kMostAppendsPerRound = 16;

class FixedWallClock final : public WallClock {
 public:
  std::int64_t now_ms() override { return kNowMs; }
};

// The n-th cycle: everything in it follows from n, so a mixed or shifted record shows.
// Its time lies after the clock's now, which keeps thinning from merging anything.
LinkCycle nth_cycle(std::size_t n) {
  LinkCycle cycle{kNowMs + static_cast<std::int64_t>(n) * kStepMs, {}};
  for (std::uint8_t s = 0; s < 1 + n % 5; ++s) {
    LinkSample sample;
    sample.mac = MacAddress{0x00, 0xB0, 0x52, s, static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)};
    sample.deviceType = 4;
    sample.rateMbps = sample.lowMbps = sample.highMbps = static_cast<std::uint16_t>(n % 600);
    cycle.samples.push_back(sample);
  }
  return cycle;
}

// Appends the next cycle, and rewrites the file whole after every fourth one.
void record_next(LinkHistory& history) {
  const std::size_t n = history.cycles().size();
  history.record(nth_cycle(n));
  if (n % 4 == 3) history.compact();
}

TEST(HistoryKill, KeepsEveryCycleThatWasThereAndLosesAtMostTheOneBeingAppended) {
  const TempDir temp;
  const fs::path& folder = temp.path();
  const fs::path file = folder / kLinkHistoryFileName;
  FixedWallClock wall;

  const auto started = steady_clock::now();
  {
    LinkHistory history(file, wall);
    for (int i = 0; i < 8; ++i) record_next(history);
  }
  const auto eightRecords = duration_cast<microseconds>(steady_clock::now() - started);

  std::mt19937 random(14);
  std::optional<LinkHistory> history;  // made in the child, which loads what the last kill left
  int appendedThisRound = 0;          // counted in the child only
  std::size_t known = 8;
  int cut = 0;         // a record cut short left to skip
  int midRewrite = 0;  // the rewrite's temporary left beside the file
  constexpr int kKills = 1000;
  static_assert(kMostAppendsPerRound * kKills + 8 < kMaxHistoryCycles);
  for (int kill = 0; kill < kKills; ++kill) {
    SCOPED_TRACE(kill);
    ASSERT_TRUE(test::kill_at_random_moment(
        [&] {
          if (!history) history.emplace(file, wall);
          // A bounded number a round keeps the history below the size where the oldest
          // cycles would be dropped, however fast the machine runs the child.
          if (++appendedThisRound > kMostAppendsPerRound) {
            std::this_thread::sleep_for(seconds(1));
            return;
          }
          record_next(*history);
        },
        eightRecords, random));
    const HistoryRead read = read_history_file(file);
    ASSERT_TRUE(read.opened && read.ours);
    ASSERT_GE(read.cycles.size(), known);
    for (std::size_t n = 0; n < read.cycles.size(); ++n) ASSERT_EQ(read.cycles[n], nth_cycle(n)) << "cycle " << n;
    if (read.damagedBytes > 0) ++cut;
    if (fs::exists(file.string() + ".tmp")) ++midRewrite;
    known = read.cycles.size();
    // At most the one temporary of an interrupted rewrite beside the file.
    ASSERT_LE(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);
  }
  std::printf("%d kills, %zu cycles kept, %d inside a rewrite, %d left a cut record\n", kKills, known, midRewrite,
              cut);
  EXPECT_GT(midRewrite, 0) << "no kill fell inside a rewrite";
}

}  // namespace
}  // namespace zv
