// Reports written by a process killed with SIGKILL at any moment: the file under the
// user's name is the old report or the new one, whole, or (for a new file) not there yet.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>

#include "report/report_file.h"
#include "support/kill_loop.h"
#include "support/temp_dir.h"
#include "support/text_file.h"

namespace zv {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

constexpr int kKills = 1000;

class ReportFileKill : public ::testing::Test {
 protected:
  // The temporaries an interrupted write left beside the report: at most one, removed.
  ::testing::AssertionResult at_most_one_temporary() {
    int others = 0;
    for (const auto& entry : fs::directory_iterator(folder.path())) {
      if (entry.path() == path) continue;
      ++others;
      fs::remove(entry.path());
    }
    if (others <= 1) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << others << " temporaries left";
  }

  // The time `write` takes, measured on ten rounds.
  template <typename Write>
  microseconds one_write(Write write) {
    const auto started = steady_clock::now();
    for (int i = 0; i < 10; ++i) write();
    return duration_cast<microseconds>(steady_clock::now() - started) / 10;
  }

  TempDir folder;
  fs::path path;
  std::mt19937 random{14};
  // Large enough that a kill falls inside the writing, of different sizes.
  const std::string reports[2] = {std::string(300'000, 'a') + "\n", std::string(200'000, 'b') + "\n"};
};

TEST_F(ReportFileKill, AReplacedReportIsTheOldOrTheNewOneWhole) {
  path = folder.path() / "report.txt";
  int which = 0;
  const auto write = [&] {
    replace_with_private_file(path, reports[which]);
    which ^= 1;
  };
  const microseconds window = one_write(write) * 3;
  for (int kill = 0; kill < kKills; ++kill) {
    SCOPED_TRACE(kill);
    ASSERT_TRUE(test::kill_at_random_moment(write, window, random));
    const std::string text = test::read_text_file(path);
    ASSERT_TRUE(text == reports[0] || text == reports[1]) << "a report of " << text.size() << " bytes";
    ASSERT_TRUE(at_most_one_temporary());
  }
}

TEST_F(ReportFileKill, ANewReportIsWholeOrNotThere) {
  path = folder.path() / "new-report.txt";
  const auto write = [&] {
    fs::remove(path);
    if (write_new_private_file(path, reports[0]) != NewFileResult::Written) throw std::runtime_error("not written");
  };
  const microseconds window = one_write(write) * 3;
  int absent = 0;
  for (int kill = 0; kill < kKills; ++kill) {
    SCOPED_TRACE(kill);
    ASSERT_TRUE(test::kill_at_random_moment(write, window, random));
    if (!fs::exists(path)) {
      ++absent;
    } else {
      ASSERT_EQ(test::read_text_file(path), reports[0]);
    }
    ASSERT_TRUE(at_most_one_temporary());
  }
  EXPECT_GT(absent, 0) << "no kill fell between making and finishing a report";
}

}  // namespace
}  // namespace zv
