/*
 * Tests that link cycles recorded through LinkHistory are persisted to a file and read back,
 * either by a new LinkHistory on the same path or by read_history_file. The fixture gives each
 * test a fresh folder named after the test and a settable wall clock, so timestamps and the age
 * used by compaction follow whatever nowMs is set to. The cases cover the file's permissions, a
 * torn last record, bounded size over 40 days of cycles, a foreign file at the path, and a folder
 * that cannot be opened.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "history/history_record.h"
#include "history/history_thinning.h"
#include "history/link_history.h"

namespace zv {
namespace {

// Wall clock that reports whatever nowMs holds; tests move time by assigning to it.
class SetWallClock final : public WallClock {
 public:
  std::int64_t now_ms() override { return nowMs; }
  std::int64_t nowMs = 1'700'000'000'000;
};

// Builds a one-sample cycle with a fixed station and device type, and with rate, low and high all
// equal to `rate`, so two cycles compare equal exactly when their time and rate match.
LinkCycle cycle_at(std::int64_t timeMs, std::uint16_t rate) {
  LinkSample s;
  s.mac = MacAddress{0x00, 0xB0, 0x52, 0x0A, 0x00, 0x02};
  s.deviceType = 4;
  s.rateMbps = s.lowMbps = s.highMbps = rate;
  return {timeMs, {s}};
}

class LinkHistoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test gets its own folder, named after the test, under gtest's temp dir; remove_all
    // first clears anything a previous run left there.
    folder = std::filesystem::path(testing::TempDir()) /
             ("zv-history-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    file = folder / kLinkHistoryFileName;
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  std::filesystem::path folder, file;
  SetWallClock wall;
};

TEST_F(LinkHistoryTest, WhatIsRecordedIsReadBackByTheNextProgramOwnerOnly) {
  {
    LinkHistory history(file, wall);
    // Records at nowMs, +3000 and +6000 ms with rates 100, 101 and 102, so the third cycle read
    // back must equal cycle_at(nowMs + 6000, 102).
    for (int i = 0; i < 3; ++i) history.record(cycle_at(wall.nowMs + i * 3000, static_cast<std::uint16_t>(100 + i)));
    EXPECT_TRUE(history.last_error().empty());
  }
  struct stat info{};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  // Masking with 0777 keeps only the permission bits; 0600 means only the owner can read or write
  // the file.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  LinkHistory again(file, wall);
  ASSERT_EQ(again.cycles().size(), 3u);
  EXPECT_EQ(again.cycles()[2], cycle_at(wall.nowMs + 6000, 102));
}

TEST_F(LinkHistoryTest, ACrashInTheMiddleOfAnAppendLosesOnlyThatCycle) {
  {
    LinkHistory history(file, wall);
    for (int i = 0; i < 3; ++i) history.record(cycle_at(wall.nowMs + i * 3000, 100));
  }
  // Cutting 5 bytes off the end leaves the last record incomplete, as an interrupted append would;
  // reopening must keep the two whole cycles.
  std::filesystem::resize_file(file, std::filesystem::file_size(file) - 5);
  {
    LinkHistory history(file, wall);
    EXPECT_EQ(history.cycles().size(), 2u);
    history.record(cycle_at(wall.nowMs + 9000, 90));
  }
  // read_history_file counts bytes it could not parse as damagedBytes, so zero shows the new
  // record was not appended after the torn one.
  const HistoryRead read = read_history_file(file);
  EXPECT_EQ(read.damagedBytes, 0u) << "the torn record was cleared before the next append";
  ASSERT_EQ(read.cycles.size(), 3u);
  EXPECT_EQ(read.cycles.back().samples[0].rateMbps, 90);
}

TEST_F(LinkHistoryTest, StaysBoundedOverAMonthOfCycles) {
  LinkHistory history(file, wall);
  const std::int64_t start = wall.nowMs;
  // A cycle every 5 minutes over 40 days: compactions along the way keep the file small.
  for (std::int64_t t = start; t < start + 40 * kDayMs; t += 5 * kMinuteMs) {
    wall.nowMs = t;
    history.record(cycle_at(t, 100));
  }
  EXPECT_TRUE(history.last_error().empty()) << history.last_error();
  history.compact();
  const auto& kept = history.cycles();
  EXPECT_GE(kept.front().timeMs, wall.nowMs - kHistoryKeptMs);
  // 120 + 23×60 + 29×144 + 10 = 5686, an upper bound well under the 11520 cycles recorded.
  EXPECT_LT(kept.size(), 120u + 23u * 60u + 29u * 144u + 10u);
  // After compact() the file on disk must hold exactly the cycles kept in memory.
  EXPECT_EQ(read_history_file(file).cycles, kept);
}

TEST_F(LinkHistoryTest, AFileThatIsNotOursIsPutAsideNeverOverwritten) {
  // Puts text that is not a history record at the history file's path before LinkHistory opens it.
  std::ofstream(file) << "somebody else's notes\n";
  {
    LinkHistory history(file, wall);
    history.record(cycle_at(wall.nowMs, 100));
  }
  int asides = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    // Files set aside are named with the history file's name plus kHistoryKeptAsideInfix; checking
    // their first line shows the foreign text was moved intact.
    if (entry.path().filename().string().starts_with(std::string(kLinkHistoryFileName) + kHistoryKeptAsideInfix)) {
      ++asides;
      std::ifstream in(entry.path());
      std::string line;
      std::getline(in, line);
      EXPECT_EQ(line, "somebody else's notes");
    }
  }
  EXPECT_EQ(asides, 1);
  // The new file at the path holds only the one cycle recorded afterwards.
  EXPECT_EQ(read_history_file(file).cycles.size(), 1u);
}

TEST_F(LinkHistoryTest, AFolderThatCannotBeWrittenIsToldAndNothingElseBreaks) {
  // The "missing" subfolder is never created, so the file cannot be opened and last_error must say
  // so.
  LinkHistory history(folder / "missing" / kLinkHistoryFileName, wall);
  history.record(cycle_at(wall.nowMs, 100));
  EXPECT_NE(history.last_error().find("cannot open"), std::string::npos) << history.last_error();
  EXPECT_EQ(history.cycles().size(), 1u) << "the running program still shows what it saw";
}

}  // namespace
}  // namespace zv
