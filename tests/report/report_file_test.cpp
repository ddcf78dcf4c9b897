// The report is written only into a new, owner-only file: never over a file or through a
// symbolic link that was there before. A file the user agreed to replace is replaced
// whole, the link and not its target.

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

// Each test gets its own folder, named after the test, under the gtest temporary directory.
class ReportFile : public testing::Test {
 protected:
  void SetUp() override {
    // One folder per test: ctest runs them side by side.
    folder = fs::path(testing::TempDir()) /
             ("zv-report-file-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clearing first means files from an earlier run cannot make the Exists checks or the leftover
    // counts fail.
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  fs::path folder;
};

TEST_F(ReportFile, NewFileIsOwnerOnlyWhateverTheUmask) {
  // With umask 0 the process mask removes no permission bits, so a 0600 result proves the function
  // chooses the mode itself. The umask is restored before any ASSERT can return early and leave 0
  // for later tests.
  const mode_t before = umask(0);
  const NewFileResult result = write_new_private_file(folder / "report.txt", "诊断\n");
  umask(before);
  ASSERT_EQ(result, NewFileResult::Written);
  EXPECT_EQ(test::read_text_file(folder / "report.txt"), "诊断\n");
  struct stat st{};
  ASSERT_EQ(stat((folder / "report.txt").c_str(), &st), 0);
  // 07777 also keeps the setuid, setgid and sticky bits, so any of them would fail the check.
  EXPECT_EQ(st.st_mode & 07777, 0600u);
}

// A regular file, a link to it and a dangling link must all be refused with a reason. If the
// dangling link were followed it would create would-be-made, which the last check rules out.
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

// old.txt starts with every permission bit set and longer content, so the checks show the mode is
// reset to 0600 and no old tail remains. symlink_status does not follow links, so "link" must
// itself become a regular file while target.txt keeps "target".
TEST_F(ReportFile, ReplacingTakesThePlaceOfWhatIsThereNeverWritingThroughIt) {
  { std::ofstream(folder / "target.txt") << "target"; }
  fs::create_symlink(folder / "target.txt", folder / "link");
  { std::ofstream(folder / "old.txt") << "a longer old report"; }
  fs::permissions(folder / "old.txt", fs::perms::all);
  for (const char* name : {"link", "old.txt", "new.txt"}) {
    ASSERT_EQ(replace_with_private_file(folder / name, "诊断\n"), NewFileResult::Written) << name;
    EXPECT_EQ(fs::symlink_status(folder / name).type(), fs::file_type::regular) << name;
    EXPECT_EQ(test::read_text_file(folder / name), "诊断\n") << name;
    struct stat st{};
    ASSERT_EQ(stat((folder / name).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u) << name;
  }
  EXPECT_EQ(test::read_text_file(folder / "target.txt"), "target");
  // Four entries are target.txt, link, old.txt and new.txt; any temporary file left behind would
  // raise the count.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 4);  // no leftovers
}

// A directory cannot be replaced by a file: the call fails with a reason and the directory stays.
// A missing parent folder also fails, and the count of 1 shows that neither attempt left a
// temporary.
TEST_F(ReportFile, AFailedReplacementLeavesWhatWasThere) {
  fs::create_directory(folder / "a folder");
  std::string why;
  EXPECT_EQ(replace_with_private_file(folder / "a folder", "x", &why), NewFileResult::Failed);
  EXPECT_FALSE(why.empty());
  EXPECT_TRUE(fs::is_directory(folder / "a folder"));
  EXPECT_EQ(replace_with_private_file(folder / "missing" / "report.txt", "x"), NewFileResult::Failed);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);  // no leftovers
}

}  // namespace
}  // namespace zv
