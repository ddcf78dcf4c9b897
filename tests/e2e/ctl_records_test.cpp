// zv350ctl's record commands on a simulated network (no privileges, no wire): rename and
// delete change the saved records; a second writer is refused while the lock is held.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>

#include "session/instance_lock.h"
#include "support/process.h"

namespace zv {
namespace {

// Runs zv350ctl on the av-home scenario with a data folder named after the current test, so tests
// run in parallel never share saved records or a lock.
class CtlRecords : public ::testing::Test {
 protected:
  void SetUp() override {
    // One folder per test: ctest runs them in parallel.
    data = std::filesystem::path(testing::TempDir()) /
           ("zv-ctl-records-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(data);
    // The scan saves the records that rename and delete act on; without it every MAC below would
    // be unknown.
    ASSERT_EQ(ctl("scan").exitCode, 0);
  }
  test::CommandResult ctl(const std::string& arguments) {
    // Standard input comes from /dev/null so the program cannot wait on a question, and standard
    // error joins the output so the tests can search it for refusal messages.
    return test::run_command("env -u XDG_RUNTIME_DIR " ZV_BINARY_DIR "/app/zv350ctl/zv350ctl --simulate " ZV_SOURCE_DIR
                             "/sim/scenarios/av-home.json --data " + data.string() + " " + arguments +
                             " </dev/null 2>&1");
  }
  nlohmann::json devices() { return nlohmann::json::parse(ctl("devices --json").output)["devices"]; }

  std::filesystem::path data;
};

TEST_F(CtlRecords, RenameAndDeleteChangeTheSavedRecords) {
  // The MAC is written with dashes and in lower case; the later commands name the same stations
  // with colons and upper case.
  EXPECT_EQ(ctl("rename 00-b0-52-0a-00-02 客厅").exitCode, 0);
  EXPECT_EQ(devices()[1]["name"], "客厅");
  const auto refused = ctl("rename 00:B0:52:0A:00:03 客厅");
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_NE(refused.output.find("该用户名已经存在"), std::string::npos) << refused.output;
  // An address that parses but has no record gives 1; a string that is no MAC at all gives 2.
  EXPECT_EQ(ctl("rename 00:B0:52:0A:00:99 x").exitCode, 1);
  EXPECT_EQ(ctl("rename nonsense x").exitCode, 2);

  EXPECT_EQ(ctl("delete 00:B0:52:0A:00:02").exitCode, 0);
  const auto left = devices();
  // Four records after the scan (the local adapter and three stations), less the one deleted.
  ASSERT_EQ(left.size(), 3u);
  for (const auto& d : left) EXPECT_NE(d["mac"], "00:B0:52:0A:00:02");
}

TEST_F(CtlRecords, SecondWriterIsRefusedWhileTheLockIsHeld) {
  InstanceLock held;
  ASSERT_EQ(held.acquire(instance_lock_path(data, nullptr)), LockResult::Acquired);
  const auto refused = ctl("rename 00:B0:52:0A:00:02 x");
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_NE(refused.output.find("已经在运行."), std::string::npos) << refused.output;
  held.release();
  // The same rename succeeds once the lock is released, so the refusal came from the held lock
  // alone.
  EXPECT_EQ(ctl("rename 00:B0:52:0A:00:02 x").exitCode, 0);
}

}  // namespace
}  // namespace zv
