// zv350ctl monitor and history on a simulated network (no privileges, no wire): the
// monitor's cycles land in the link history, which history prints as CSV or sums up.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/background_process.h"
#include "support/process.h"

namespace zv {
namespace {

constexpr const char* kCtl = ZV_BINARY_DIR "/app/zv350ctl/zv350ctl";
constexpr const char* kScenario = ZV_SOURCE_DIR "/sim/scenarios/av-home.json";
// The first line printed by both monitor --csv and history --csv. Each data row has the same nine
// columns.
constexpr const char* kCsvHeader = "time,mac,name,type,rate_mbps,low_mbps,high_mbps,counter_a,counter_b";

// Splits text into lines and drops a trailing carriage return, so CRLF and LF output compare
// alike. A last line without a newline is kept, and empty text gives no lines.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// A data row: ISO 8601 time with offset, MAC, name, type, and five number-or-empty fields.
bool is_csv_row(const std::string& line) {
  // Static, so the pattern is built once. regex_match must cover the whole line. The name may be
  // empty but holds no comma, the type must not be empty, and the five number fields may be empty,
  // so a row without a rate still matches.
  static const std::regex row(
      R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d,([0-9A-F]{2}:){5}[0-9A-F]{2},[^,]*,[^,]+(,\d*){5})");
  return std::regex_match(line, row);
}

class CtlHistory : public ::testing::Test {
 protected:
  void SetUp() override {
    data = std::filesystem::path(testing::TempDir()) /
           ("zv-ctl-history-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(data);
  }
  void TearDown() override { std::filesystem::remove_all(data); }
  // Same command shape as the audit tests: a simulated av-home network, a per-test data folder,
  // XDG_RUNTIME_DIR unset and no input.
  test::CommandResult ctl(const std::string& arguments) {
    return test::run_command("env -u XDG_RUNTIME_DIR " + std::string(kCtl) + " --simulate " + kScenario +
                             " --data " + data.string() + " " + arguments + " </dev/null");
  }

  std::filesystem::path data;
};

TEST_F(CtlHistory, MonitorCyclesAreExportedAsCsvAndSummedUp) {
  // --interval 0 runs the three cycles back to back, and --csv prints each cycle's rows as they
  // are taken.
  const auto monitor = ctl("monitor --count 3 --interval 0 --csv");
  ASSERT_EQ(monitor.exitCode, 0) << monitor.output;
  const auto printed = lines_of(monitor.output);
  ASSERT_EQ(printed.size(), 1u + 3u * 3u) << monitor.output;  // three stations, the garage silent
  EXPECT_EQ(printed[0], kCsvHeader);
  EXPECT_TRUE(std::all_of(printed.begin() + 1, printed.end(), is_csv_row)) << monitor.output;

  // history reads back what the monitor stored in the data folder, so it must print as many lines
  // as the monitor did.
  const auto csv = ctl("history --csv");
  ASSERT_EQ(csv.exitCode, 0) << csv.output;
  const auto rows = lines_of(csv.output);
  ASSERT_EQ(rows.size(), printed.size()) << csv.output;
  EXPECT_EQ(rows[0], kCsvHeader);
  EXPECT_TRUE(std::all_of(rows.begin() + 1, rows.end(), is_csv_row)) << csv.output;
  // The silent station is there without a rate.
  EXPECT_EQ(std::count_if(rows.begin(), rows.end(),
                          [](const std::string& r) { return r.find(",00:B0:52:0A:00:04,") != std::string::npos &&
                                                            r.find(",AV,,,,,") != std::string::npos; }),
            3);

  // The MAC filter takes lower case with dashes and matches the stored colon form. --since 1h
  // keeps all three rows of the run just made, so the output is the header plus three rows.
  const auto one = lines_of(ctl("history --csv --mac 00-b0-52-0a-00-02 --since 1h").output);
  ASSERT_EQ(one.size(), 4u);
  EXPECT_TRUE(std::all_of(one.begin() + 1, one.end(),
                          [](const std::string& r) { return r.find(",00:B0:52:0A:00:02,") != std::string::npos; }));
  // A start date far in the future keeps no row, so the output is the header alone.
  EXPECT_EQ(lines_of(ctl("history --csv --since 2999-01-01").output).size(), 1u) << "the header alone";

  // The JSON summary has one entry per station: samples counts its rows, ratedSamples counts those
  // with a rate, and minMbps, medianMbps and maxMbps must be in order.
  const auto summary = ctl("history --json");
  ASSERT_EQ(summary.exitCode, 0) << summary.output;
  const auto stations = nlohmann::json::parse(summary.output)["stations"];
  ASSERT_EQ(stations.size(), 3u) << summary.output;
  const auto living = std::find_if(stations.begin(), stations.end(),
                                   [](const nlohmann::json& s) { return s["mac"] == "00:B0:52:0A:00:02"; });
  ASSERT_NE(living, stations.end());
  EXPECT_EQ((*living)["samples"], 3);
  // The silent station has as many samples as its CSV rows, none of them with a rate.
  const auto silent = std::find_if(stations.begin(), stations.end(),
                                   [](const nlohmann::json& s) { return s["mac"] == "00:B0:52:0A:00:04"; });
  ASSERT_NE(silent, stations.end());
  EXPECT_EQ((*silent)["samples"], 3);
  EXPECT_EQ((*silent)["ratedSamples"], 0);
  EXPECT_GT((*living)["medianMbps"].get<int>(), 0);
  EXPECT_LE((*living)["minMbps"].get<int>(), (*living)["medianMbps"].get<int>());
  EXPECT_GE((*living)["maxMbps"].get<int>(), (*living)["medianMbps"].get<int>());
}

TEST_F(CtlHistory, BadInputIsRefusedWithUsageStatus) {
  // Each input is refused with status 2: a MAC with only three bytes, a word in place of a time, a
  // date that does not exist, and a negative interval.
  for (const char* arguments : {"history --mac 00:B0:52", "history --since yesterday", "history --since 2024-02-31",
                                "monitor --interval -1"}) {
    EXPECT_EQ(ctl(arguments).exitCode, 2) << arguments;
  }
}

TEST_F(CtlHistory, HistoryOfAFolderWithoutOneIsEmptyAndOfAForeignFileFails) {
  // With no history file yet, history succeeds and prints just the header.
  const auto empty = ctl("history --csv");
  EXPECT_EQ(empty.exitCode, 0);
  EXPECT_EQ(lines_of(empty.output), std::vector<std::string>{kCsvHeader});
  {
    // Writes a file with the history's name but foreign content. history must fail with status 1
    // and leave the file where it is.
    std::ofstream(data / "link-history.dat") << "somebody else's notes\n";
  }
  const auto foreign = ctl("history --csv");
  EXPECT_EQ(foreign.exitCode, 1);
  EXPECT_EQ(foreign.output, "") << "nothing but the error, on standard error";
  EXPECT_TRUE(std::filesystem::exists(data / "link-history.dat")) << "only read, never put aside";
}

// A monitor run as a service ends on SIGTERM as on Ctrl-C: the cycle it is in finishes and
// the state is saved.
TEST_F(CtlHistory, MonitorStopsCleanlyOnTermination) {
  test::BackgroundProcess monitor({"env", "-u", "XDG_RUNTIME_DIR", kCtl, "--simulate", kScenario, "--data",
                                   data.string(), "monitor", "--interval", "1"});
  // Waiting for a station's MAC in the output shows that at least one cycle has reported before
  // the monitor is stopped.
  ASSERT_TRUE(monitor.wait_for("00:B0:52:0A:00:02", 60000)) << monitor.output();
  const int status = monitor.stop();
  // WIFEXITED must hold with status 0, so the process exited on its own after the signal rather
  // than being killed by it.
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const auto devices = ctl("devices --json");
  ASSERT_EQ(devices.exitCode, 0) << devices.output;
  // A later devices run on the same data folder finds four devices, which can only come from state
  // the monitor saved.
  EXPECT_EQ(nlohmann::json::parse(devices.output)["devices"].size(), 4u) << "the state was saved";
}

}  // namespace
}  // namespace zv
