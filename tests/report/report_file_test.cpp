// The report is written only into a new, owner-only file: never over a file or through a
// symbolic link that was there before.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "report/report_file.h"
#include "support/text_file.h"

namespace zv {
namespace {

namespace fs = std::filesystem;

class ReportFile : public testing::Test {
 protected:
  void SetUp() override {
    // One folder per test: ctest runs them side by side.
    folder = fs::path(testing::TempDir()) /
             ("zv-report-file-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  fs::path folder;
};

TEST_F(ReportFile, NewFileIsOwnerOnlyWhateverTheUmask) {
  const mode_t before = umask(0);
  const NewFileResult result = write_new_private_file(folder / "report.txt", "诊断\n");
  umask(before);
  ASSERT_EQ(result, NewFileResult::Written);
  EXPECT_EQ(test::read_text_file(folder / "report.txt"), "诊断\n");
  struct stat st{};
  ASSERT_EQ(stat((folder / "report.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST_F(ReportFile, NothingThatIsThereIsWrittenOver) {
  { std::ofstream(folder / "kept.txt") << "kept"; }
  fs::create_symlink(folder / "kept.txt", folder / "link");
  fs::create_symlink(folder / "would-be-made", folder / "dangling");
  for (const char* name : {"kept.txt", "link", "dangling"}) {
    std::string why;
    EXPECT_EQ(write_new_private_file(folder / name, "secret", &why), NewFileResult::Exists) << name;
    EXPECT_FALSE(why.empty());
  }
  EXPECT_EQ(test::read_text_file(folder / "kept.txt"), "kept");
  EXPECT_FALSE(fs::exists(folder / "would-be-made"));
}

TEST_F(ReportFile, AFolderThatIsNotThereFails) {
  std::string why;
  EXPECT_EQ(write_new_private_file(folder / "missing" / "report.txt", "x", &why), NewFileResult::Failed);
  EXPECT_FALSE(why.empty());
}

}  // namespace
}  // namespace zv
