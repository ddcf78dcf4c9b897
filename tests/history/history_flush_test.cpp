// The link history's rewrite is on disk before it replaces the file: a flush that fails
// leaves the file as it was and nothing beside it, and says so; a rewrite that goes through
// flushes the new content before the rename and the folder after it.

#include <gtest/gtest.h>

#include <cerrno>

#include "history/history_thinning.h"
#include "history/link_history.h"
#include "support/flush_seam.h"
#include "support/temp_dir.h"
#include "support/text_file.h"

namespace zv {
namespace {

class FixedWallClock final : public WallClock {
 public:
  std::int64_t now_ms() override { return 1'700'000'000'000; }
};

// A history whose next compaction changes the file: three recent cycles and one older
// than anything kept.
struct HistoryToThin {
  TempDir folder;
  FixedWallClock wall;
  std::filesystem::path file = folder.path() / kLinkHistoryFileName;
  LinkHistory history{file, wall};

  HistoryToThin() {
    const std::int64_t now = wall.now_ms();
    for (const std::int64_t t : {now - 40 * kDayMs, now - 6000, now - 3000, now}) {
      LinkSample sample;
      sample.mac = MacAddress{0x00, 0xB0, 0x52, 0x0A, 0x00, 0x02};
      sample.rateMbps = sample.lowMbps = sample.highMbps = 100;
      history.record({t, {sample}});
    }
  }
};

TEST(LinkHistoryFlush, FailedFlushKeepsTheFileAndLeavesNothingBeside) {
  HistoryToThin h;
  const std::string before = test::read_text_file(h.file);
  {
    const test::FlushSeam failing(EIO);
    EXPECT_FALSE(h.history.compact());
  }
  EXPECT_NE(h.history.last_error().find(h.file.string()), std::string::npos) << h.history.last_error();
  EXPECT_EQ(test::read_text_file(h.file), before);
  EXPECT_EQ(test::folder_names(h.folder.path()), std::vector<std::string>{kLinkHistoryFileName});
}

TEST(LinkHistoryFlush, NewContentIsFlushedBeforeTheRenameAndTheFolderAfterIt) {
  HistoryToThin h;
  const std::string before = test::read_text_file(h.file);
  const test::FlushSeam recording(0, h.file);
  ASSERT_TRUE(h.history.compact());
  const std::string after = test::read_text_file(h.file);
  ASSERT_NE(after, before);
  ASSERT_EQ(read_history_file(h.file).cycles.size(), 3u);
  const auto& flushed = recording.flushed();
  ASSERT_EQ(flushed.size(), 2u);
  EXPECT_FALSE(flushed[0].folder);
  EXPECT_EQ(flushed[0].content, after);
  EXPECT_EQ(flushed[0].watched, before) << "flushed only after the rename";
  EXPECT_TRUE(flushed[1].folder);
  EXPECT_EQ(flushed[1].path, std::filesystem::canonical(h.folder.path()));
  EXPECT_EQ(flushed[1].watched, after);
}

}  // namespace
}  // namespace zv
