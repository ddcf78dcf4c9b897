// The state file is on disk before it replaces the old one: a flush that fails leaves the
// old file as it was and nothing beside it, and says so; a save that goes through flushes
// the new content before the rename and the folder after it.

#include <gtest/gtest.h>

#include <cerrno>

#include "records/fixed_text.h"
#include "state_test_support.h"
#include "support/flush_seam.h"

namespace zv {
namespace {

void set_records(test::StateSystem& s, int count) {
  for (int i = 0; i < count; ++i) {
    DeviceRecord& r = s.discovery.deviceRecords[static_cast<std::size_t>(i)];
    r.mac = {0x00, 0xB0, 0x52, 0x00, 0x10, static_cast<std::uint8_t>(i)};
    set_fixed_text(r.name, "dev" + std::to_string(i));
  }
  s.discovery.deviceCount = count;
}

std::string text_of(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

TEST(StateFileFlush, FailedFlushKeepsTheOldFileAndLeavesNothingBeside) {
  test::StateSystem s;
  set_records(s, 1);
  ASSERT_EQ(save_state(s.context), SaveResult::Saved);
  const auto before = test::read_file(s.context.stateFile);
  set_records(s, 2);
  {
    const test::FlushSeam failing(EIO);
    EXPECT_EQ(save_state(s.context), SaveResult::Failed);
  }
  EXPECT_EQ(test::read_file(s.context.stateFile), before);
  EXPECT_EQ(test::folder_names(s.folder.path()),
            std::vector<std::string>{s.context.stateFile.filename().string()});
  ASSERT_EQ(s.notices().size(), 1u);
  EXPECT_EQ(s.notices()[0].text, kUnexpectedErrorText);
  EXPECT_EQ(s.notices()[0].caption, "错误");
}

TEST(StateFileFlush, NewContentIsFlushedBeforeTheRenameAndTheFolderAfterIt) {
  test::StateSystem s;
  set_records(s, 1);
  ASSERT_EQ(save_state(s.context), SaveResult::Saved);
  const std::string before = text_of(test::read_file(s.context.stateFile));
  set_records(s, 2);
  const test::FlushSeam recording(0, s.context.stateFile);
  ASSERT_EQ(save_state(s.context), SaveResult::Saved);
  const std::string after = text_of(test::read_file(s.context.stateFile));
  ASSERT_NE(after, before);
  const auto& flushed = recording.flushed();
  ASSERT_EQ(flushed.size(), 2u);
  EXPECT_FALSE(flushed[0].folder);
  EXPECT_EQ(flushed[0].content, after);
  EXPECT_EQ(flushed[0].watched, before) << "flushed only after the rename";
  EXPECT_TRUE(flushed[1].folder);
  EXPECT_EQ(flushed[1].path, std::filesystem::canonical(s.folder.path()));
  EXPECT_EQ(flushed[1].watched, after);
}

}  // namespace
}  // namespace zv
