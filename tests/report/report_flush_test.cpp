// A report whose flush to disk fails is not written: the file that was there stays as it
// was, no new file appears, and nothing is left beside it.

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>

#include "report/report_file.h"
#include "support/flush_seam.h"
#include "support/temp_dir.h"
#include "support/text_file.h"

namespace zv {
namespace {

TEST(ReportFileFlush, FailedFlushWritesNothing) {
  const TempDir folder;
  { std::ofstream(folder.path() / "old.txt") << "the old report"; }
  const test::FlushSeam failing(EIO);
  std::string why;
  EXPECT_EQ(replace_with_private_file(folder.path() / "old.txt", "诊断\n", &why), NewFileResult::Failed);
  EXPECT_FALSE(why.empty());
  EXPECT_EQ(write_new_private_file(folder.path() / "new.txt", "诊断\n"), NewFileResult::Failed);
  EXPECT_EQ(test::read_text_file(folder.path() / "old.txt"), "the old report");
  EXPECT_EQ(test::folder_names(folder.path()), std::vector<std::string>{"old.txt"});
}

}  // namespace
}  // namespace zv
