// zv350ctl on simulated networks (no wire): texts from the wire cannot steer the terminal,
// and a scan that finds no adapter says so in its exit status.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/process.h"

namespace zv {
namespace {

// Each test gets its own folder, in which it may write scenarios of its own; TearDown removes that
// folder again.
class CtlUntrusted : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = std::filesystem::path(testing::TempDir()) /
             ("zv-ctl-untrusted-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }
  // Standard error is discarded by default, so the output checked below is standard output alone.
  test::CommandResult ctl(const std::string& scenario, const std::string& arguments,
                          const std::string& redirect = "2>/dev/null") {
    return test::run_command("env -u XDG_RUNTIME_DIR " ZV_BINARY_DIR "/app/zv350ctl/zv350ctl --simulate " +
                             scenario + " --data " + (folder / "data").string() + " " + arguments +
                             " </dev/null " + redirect);
  }
  // Turns a shipped scenario's file name into a full path; ctl itself takes any path, so scenarios
  // written by a test work too.
  static std::string shipped(const std::string& name) { return ZV_SOURCE_DIR "/sim/scenarios/" + name; }

  std::filesystem::path folder;
};

TEST_F(CtlUntrusted, FirmwareTextWithControlCharactersIsShownEscaped) {
  const auto scenario = folder / "escape.json";
  std::ofstream(scenario) << R"({"nics": [{"name": "sim0", "mac": "02:5A:56:00:00:01",
      "local": {"mac": "00:B0:52:0A:00:01", "family": "av", "version": "QA-1000-\u001b[2J\r\u0007x"},
      "remotes": [{"mac": "00:B0:52:0A:00:02", "version": "QA-1000-\u001b]0;owned\u0007"}]}]})";
  const auto result = ctl(scenario.string(), "scan");
  EXPECT_EQ(result.exitCode, 0);
  // No raw ESC, CR or BEL byte may reach the terminal.
  for (char control : {'\x1b', '\r', '\a'})
    EXPECT_EQ(result.output.find(control), std::string::npos) << result.output;
  // Each control byte is shown as backslash, x and two upper-case hex digits, while the printable
  // characters around it stay as they were.
  EXPECT_NE(result.output.find("QA-1000-\\x1B[2J\\x0D\\x07x"), std::string::npos) << result.output;
  EXPECT_NE(result.output.find("QA-1000-\\x1B]0;owned\\x07"), std::string::npos) << result.output;
}

// Having no adapter fails the scan with 1 in text and JSON output alike, while a network with an
// adapter gives 0.
TEST_F(CtlUntrusted, ScanWithoutAnyLocalAdapterExitsWithOne) {
  EXPECT_EQ(ctl(shipped("no-adapter.json"), "scan").exitCode, 1);
  EXPECT_EQ(ctl(shipped("no-adapter.json"), "--json scan").exitCode, 1);
  EXPECT_EQ(ctl(shipped("av-home.json"), "scan").exitCode, 0);
}

}  // namespace
}  // namespace zv
