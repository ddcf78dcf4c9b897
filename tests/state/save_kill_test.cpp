// A save killed with SIGKILL at any moment leaves the state file as it was before or as
// the save made it, whole: never a mixture, a truncation, or a pile of temporaries.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>

#include "records/fixed_text.h"
#include "state/state_file.h"
#include "state_test_support.h"
#include "support/kill_loop.h"

namespace zv {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

// Two states that differ in every record and in their size.
void fill(test::StateSystem& s, int variant) {
  const int records = variant == 0 ? 3 : 32;
  s.net.transport.currentNic = variant;
  for (int i = 0; i < records; ++i) {
    DeviceRecord& record = s.discovery.deviceRecords[i];
    set_fixed_text(record.name, "variant" + std::to_string(variant) + "-" + std::to_string(i));
    record.mac = {0x00, 0xB0, 0x52, 0x00, static_cast<std::uint8_t>(variant), static_cast<std::uint8_t>(i)};
    record.lastSeen = 1700000000 + variant;
  }
  s.discovery.deviceCount = records;
  s.discovery.stationBlocks[0].stationCount = variant;
}

TEST(SaveKill, TheFileIsAlwaysTheOldOrTheNewOneWhole) {
  test::StateSystem s;
  // The child saves the two states in turn, so each kill lands inside some save.
  std::vector<std::uint8_t> versions[2];
  for (int variant : {0, 1}) {
    fill(s, variant);
    ASSERT_EQ(save_state(s.context), SaveResult::Saved);
    versions[variant] = test::read_file(s.context.stateFile);
  }
  const auto started = steady_clock::now();
  for (int i = 0; i < 10; ++i) save_state(s.context);
  const auto oneSave = duration_cast<microseconds>(steady_clock::now() - started) / 10;

  std::mt19937 random(14);
  const fs::path temporary = s.context.stateFile.string() + ".tmp";
  int midSave = 0;
  constexpr int kKills = 1000;
  for (int kill = 0; kill < kKills; ++kill) {
    SCOPED_TRACE(kill);
    int variant = 0;
    ASSERT_TRUE(test::kill_at_random_moment(
        [&] {
          fill(s, variant);
          save_state(s.context);
          variant ^= 1;
        },
        oneSave * 3, random));
    const auto bytes = test::read_file(s.context.stateFile);
    ASSERT_TRUE(bytes == versions[0] || bytes == versions[1]) << "a file of " << bytes.size() << " bytes";
    if (fs::exists(temporary)) ++midSave;
    // At most the one temporary of the interrupted save is left beside the file.
    ASSERT_LE(std::distance(fs::directory_iterator(s.folder.path()), fs::directory_iterator()), 2);
  }
  RecordProperty("kills", kKills);
  RecordProperty("kills_inside_a_save", midSave);
  std::printf("%d kills, %d of them with the save's temporary file open (one save: %lld us)\n", kKills,
              midSave, static_cast<long long>(oneSave.count()));
  EXPECT_GT(midSave, 0) << "no kill fell inside a save";

  // The next start loads whatever the last kill left, and a save still works.
  test::StateSystem next;
  next.context.stateFile = s.context.stateFile;
  EXPECT_EQ(load_state(next.context).result, LoadResult::Loaded);
  EXPECT_EQ(save_state(next.context), SaveResult::Saved);
}

}  // namespace
}  // namespace zv
