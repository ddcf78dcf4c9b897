// zv350ctl report and autoscan on a simulated network (no privileges, no wire): the report
// on standard output, into a new owner-only file and never over an existing one, redacted,
// as JSON; the automatic scanning switch for one run.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/process.h"
#include "support/text_file.h"

namespace zv {
namespace {

namespace fs = std::filesystem;

// Runs zv350ctl on a shipped scenario with its data in folder/data, which leaves the test folder
// free for report files and planted links.
class CtlReport : public testing::Test {
 protected:
  void SetUp() override {
    // One folder per test: ctest runs them side by side.
    folder = fs::path(testing::TempDir()) /
             ("zv-ctl-report-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(folder);
    // The folder must exist before any run, because --out targets are placed directly in it.
    fs::create_directories(folder);
  }
  // Standard error is discarded, so output holds standard output alone; the file-writing test
  // relies on this when it expects an empty output.
  test::CommandResult ctl(const std::string& arguments, const char* scenario = "av-home") {
    return test::run_command("env -u XDG_RUNTIME_DIR " ZV_BINARY_DIR "/app/zv350ctl/zv350ctl --simulate " ZV_SOURCE_DIR
                             "/sim/scenarios/" + std::string(scenario) + ".json --data " + (folder / "data").string() +
                             " " + arguments + " </dev/null 2>/dev/null");
  }
  fs::path folder;
};

TEST_F(CtlReport, PrintsTheReportOfTheScannedNetwork) {
  const auto result = ctl("report");
  ASSERT_EQ(result.exitCode, 0);
  const std::string& text = result.output;
  // The heading is followed by five tabs, and the report must begin with it.
  EXPECT_TRUE(text.starts_with("诊断信息报告:\t\t\t\t\t")) << text;
  EXPECT_NE(text.find("\n主机信息:\n"), std::string::npos);
  // The technical section names NIC 0's MAC, then the local adapter found on it, indented by three
  // spaces.
  EXPECT_NE(text.find("\nOn NIC #0 MAC = 02:5A:56:00:00:01\n   电力线以太网适配器 #1 MAC = 00:B0:52:0A:00:01\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\n   版本: QA-1000-MAC-3-3-3312-01-20110801-FINAL \n"), std::string::npos) << text;
  EXPECT_NE(text.find("\n库文件: libpcap version"), std::string::npos) << text;
  // The three remote stations of the scenario, the silent one without rate.
  EXPECT_NE(text.find("\t00:B0:52:0A:00:02\t无\t"), std::string::npos) << text;
  // The station that never answers shows a question mark where the others show a rate.
  EXPECT_NE(text.find("\t00:B0:52:0A:00:04\t无\t?\t"), std::string::npos) << text;
  // The buffer is zeroed and one byte is held back, so the name stays terminated even if
  // gethostname truncates it.
  char host[256] = {};
  gethostname(host, sizeof host - 1);
  EXPECT_NE(text.find(std::string("计算机网络名称: ") + host + "\n"), std::string::npos) << text;
}

TEST_F(CtlReport, WritesOnlyIntoANewOwnerOnlyFile) {
  const fs::path out = folder / "report.txt";
  const auto written = ctl("report --out " + out.string());
  ASSERT_EQ(written.exitCode, 0);
  // With --out nothing goes to standard output.
  EXPECT_EQ(written.output, "");
  const std::string text = test::read_text_file(out);
  EXPECT_TRUE(text.starts_with("诊断信息报告:")) << text;
  EXPECT_TRUE(text.ends_with("\n"));
  struct stat st{};
  ASSERT_EQ(stat(out.c_str(), &st), 0);
  // Masking with 07777 keeps the setuid, setgid and sticky bits as well as the permissions, so any
  // of them being set would also fail the check.
  EXPECT_EQ(st.st_mode & 07777, 0600u);

  // Neither the file written before nor the target of a planted link is written over.
  EXPECT_EQ(ctl("report --out " + out.string()).exitCode, 1);
  // A refused run leaves the earlier file byte for byte as it was.
  EXPECT_EQ(test::read_text_file(out), text);
  { std::ofstream(folder / "victim") << "victim"; }
  fs::create_symlink(folder / "victim", folder / "planted");
  EXPECT_EQ(ctl("report --out " + (folder / "planted").string()).exitCode, 1);
  EXPECT_EQ(test::read_text_file(folder / "victim"), "victim");
  // A parent folder that does not exist is not created; the run fails with 1.
  EXPECT_EQ(ctl("report --out " + (folder / "no-such-folder" / "r.txt").string()).exitCode, 1);
}

TEST_F(CtlReport, RedactedReportWithholdsNamesAndAddresses) {
  const auto result = ctl("report --redact");
  ASSERT_EQ(result.exitCode, 0);
  const std::string& text = result.output;
  // Host and user names are replaced by three asterisks.
  EXPECT_NE(text.find("计算机网络名称: ***\n用户名: ***\n"), std::string::npos) << text;
  // Every MAC of the scenario, the NIC's included, must be gone from the text.
  for (const char* mac : {"02:5A:56:00:00:01", "00:B0:52:0A:00:01", "00:B0:52:0A:00:02", "00:B0:52:0A:00:03",
                          "00:B0:52:0A:00:04"})
    EXPECT_EQ(text.find(mac), std::string::npos) << mac;
  // Adapter MACs keep their first three bytes and show the rest as XX.
  EXPECT_NE(text.find("00:B0:52:XX:XX:XX"), std::string::npos);
  EXPECT_NE(text.find("QA-1000-MAC-3-3-3312-01-20110801-FINAL"), std::string::npos);  // firmware stays
}

TEST_F(CtlReport, JsonCarriesTheListsAndTheText) {
  const auto result = ctl("report --json");
  ASSERT_EQ(result.exitCode, 0);
  const auto doc = nlohmann::json::parse(result.output);
  EXPECT_EQ(doc["historyColumns"].size(), 7u);  // the default preferences' level 1
  // One history row for each of the three remote stations; column 1 of the first row holds its
  // MAC.
  ASSERT_EQ(doc["history"].size(), 3u);
  EXPECT_EQ(doc["history"][0][1], "00:B0:52:0A:00:02");
  // The technical list carries the same lines as the report text, without their line breaks.
  EXPECT_EQ(doc["technical"][0], "On NIC #0 MAC = 02:5A:56:00:00:01");
  EXPECT_TRUE(doc["text"].get<std::string>().starts_with("诊断信息报告:"));
}

TEST_F(CtlReport, AutoScanSwitchForOneRun) {
  // Here --json comes before the command; the global options are accepted in either place.
  const auto off = ctl("--json autoscan off");
  ASSERT_EQ(off.exitCode, 0);
  const auto offDoc = nlohmann::json::parse(off.output);
  EXPECT_EQ(offDoc["status"], " 自动扫描已关闭 ");
  EXPECT_EQ(offDoc["cycles"], 0);

  const auto on = ctl("autoscan on --cycles 2");
  ASSERT_EQ(on.exitCode, 0);
  // --cycles 2 runs two timed scan cycles; the count is printed after the status line.
  EXPECT_TRUE(on.output.starts_with(" 自动扫描已开启 \n2 timed scan cycles in ")) << on.output;
  // Only on and off are accepted; any other value is a usage error with status 2.
  EXPECT_EQ(ctl("autoscan maybe").exitCode, 2);
}

}  // namespace
}  // namespace zv
