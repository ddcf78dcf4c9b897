// Logs written by a process killed with SIGKILL at any moment: the rolling dump log is
// always whole entries (its rewrite never leaves it cut or empty); the scan log may lose
// only its last line.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <random>
#include <string>

#include "support/kill_loop.h"
#include "support/temp_dir.h"
#include "support/text_file.h"
#include "transport/diagnostic_logs.h"

namespace zv {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

constexpr int kKills = 1000;

using test::read_text_file;
using test::text_lines;

class LogKill : public ::testing::Test {
 protected:
  TempDir temp;
  const fs::path& folder = temp.path();
  std::mt19937 random{14};
};

// Whole entries: a time line, an empty line, a tag line with the dump; every line ended.
::testing::AssertionResult whole_entries(const std::string& text) {
  if (text.empty()) return ::testing::AssertionFailure() << "the log is empty";
  if (text.back() != '\n') return ::testing::AssertionFailure() << "the last line is cut";
  const std::vector<std::string> lines = text_lines(text);
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const std::string& line = lines[n];
    const bool ok = n % 3 == 0   ? line.rfind("Time ", 0) == 0
                    : n % 3 == 1 ? line.empty()
                                 : line.rfind("**EEPROM** 00 01 02", 0) == 0 && line.size() == 10 + 3 * 50;
    if (!ok) return ::testing::AssertionFailure() << "line " << n << " is \"" << line << "\"";
  }
  return ::testing::AssertionSuccess();
}

TEST_F(LogKill, TheDumpLogIsAlwaysWholeEntries) {
  std::uint8_t block[50];
  for (std::uint8_t i = 0; i < 50; ++i) block[i] = i;
  DiagnosticLogs logs(folder, "zv");
  logs.write_dump(DumpKind::Eeprom, block, sizeof block);
  const auto started = steady_clock::now();
  for (int i = 0; i < 10; ++i) logs.write_dump(DumpKind::Eeprom, block, sizeof block);
  const auto oneWrite = duration_cast<microseconds>(steady_clock::now() - started) / 10;

  for (int kill = 0; kill < kKills; ++kill) {
    SCOPED_TRACE(kill);
    ASSERT_TRUE(test::kill_at_random_moment(
        [&] { logs.write_dump(DumpKind::Eeprom, block, sizeof block); }, oneWrite * 3, random));
    ASSERT_TRUE(whole_entries(read_text_file(logs.dump_log_path())));
  }
}

TEST_F(LogKill, TheScanLogLosesAtMostItsLastLine) {
  std::vector<ScanLogNic> nics(8);
  for (ScanLogNic& nic : nics) {
    nic.present = 1;
    for (int i = 0; i < 32; ++i) nic.stations.push_back({{0x00, 0xB0, 0x52, 0, 0, static_cast<std::uint8_t>(i)}, 1, 3});
  }
  const fs::path path = folder / DiagnosticLogs::kScanLogName;
  const auto started = steady_clock::now();
  {
    DiagnosticLogs logs(folder, "zv");
    for (int i = 0; i < 10; ++i) logs.write_scan_log(1, nics);
  }
  const auto oneSnapshot = duration_cast<microseconds>(steady_clock::now() - started) / 10;

  int cutLines = 0;
  for (int kill = 0; kill < kKills; ++kill) {
    SCOPED_TRACE(kill);
    std::optional<DiagnosticLogs> logs;  // one program run: opened once, kept open
    ASSERT_TRUE(test::kill_at_random_moment(
        [&] {
          if (!logs) logs.emplace(folder, "zv");
          logs->write_scan_log(1, nics);
        },
        oneSnapshot * 3, random));
    const std::string text = read_text_file(path);
    const std::vector<std::string> lines = text_lines(text);
    const bool lastCut = !text.empty() && text.back() != '\n';
    cutLines += lastCut;
    // Every line but a cut last one is one the log writes.
    for (std::size_t n = 0; n + (lastCut ? 1 : 0) < lines.size(); ++n) {
      const std::string& line = lines[n];
      const bool known = n == 0 ? line.size() == 24
                                : line.empty() || line.rfind("\tdevice\t", 0) == 0 ||
                                      line.rfind("NIC #", 0) == 0 || line == "\t00:B0:52:00:00:" + line.substr(16, 2) + "\t1\t3";
      ASSERT_TRUE(known) << "line " << n << " is \"" << line << "\"";
    }
  }
  std::printf("%d kills, %d of them cut the scan log's last line\n", kKills, cutLines);
}

}  // namespace
}  // namespace zv
