/*
 * Tests the diagnostic logs in a fresh temporary folder, with TZ set to UTC and the logs' wall
 * clock read from the fixture's now, so every time line is predictable. They cover the time text,
 * the scan log's level gate, its header and appended snapshots, a folder that appears only later,
 * the dump tags for each kind, and the dump log's trimming to whole entries within its line limit,
 * including over a file it did not write.
 */
#include "transport/diagnostic_logs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/text_file.h"

namespace zv {
namespace {

using test::read_text_file;
using test::text_lines;

class DiagnosticLogsTest : public ::testing::Test {
 protected:
  DiagnosticLogsTest() {
    // With TZ set to UTC and tzset called, local time is UTC, so time 0 prints as the first second
    // of 1970.
    setenv("TZ", "UTC", 1);
    tzset();
    std::string pattern = (std::filesystem::temp_directory_path() / "zv-logs-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
    folder = pattern;
    logs = std::make_unique<DiagnosticLogs>(folder, "ZV350 应用软件");
    // The lambda captures this, so changing now between writes changes the next time line; the
    // destructor resets logs before removing the folder.
    logs->wallClock = [this] { return now; };
  }
  ~DiagnosticLogsTest() override {
    logs.reset();
    std::filesystem::remove_all(folder);
  }

  // Fifty bytes counting up from first and wrapping past 0xFF; e.g. block(0xF0) runs F0 through
  // FF, then 00 through 21.
  static std::vector<std::uint8_t> block(std::uint8_t first) {
    std::vector<std::uint8_t> bytes(50);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(first + i);
    return bytes;
  }

  std::filesystem::path folder;
  std::unique_ptr<DiagnosticLogs> logs;
  std::time_t now = 0;  // Thu Jan  1 00:00:00 1970
};

TEST(LogTimeText, IsTwentyFourCharactersWithAPaddedDay) {
  setenv("TZ", "UTC", 1);
  tzset();
  EXPECT_EQ(log_time_text(0), "Thu Jan  1 00:00:00 1970");
  EXPECT_EQ(log_time_text(1700000000), "Tue Nov 14 22:13:20 2023");
}

TEST_F(DiagnosticLogsTest, ScanLogStartsAtLevelTwentyAndGrowsBySnapshots) {
  std::vector<ScanLogNic> nics(2);
  nics[0].nicMac = {0x02, 0, 0, 0, 0, 0x0A};
  nics[0].present = 1;
  nics[0].stations = {{{0x00, 0xB0, 0x52, 0, 0, 1}, 1, 3}, {{0x00, 0xB0, 0x52, 0, 0, 2}, 0, 0}};
  nics[1].nicMac = {0x02, 0, 0, 0, 0, 0x0B};
  nics[1].stations = {{{0x00, 0xB0, 0x52, 0, 0, 9}, 1, 2}};  // not shown: adapter absent

  // Before the level is raised to 20, the call writes nothing, not even the file.
  logs->write_scan_log_if_enabled(nics);
  EXPECT_FALSE(std::filesystem::exists(logs->scan_log_path()));

  logs->diagnosticsLevel = 20;
  logs->write_scan_log_if_enabled(nics);
  const std::string snapshot =
      "NIC #0:\t02:00:00:00:00:0A\tPresent=1\n"
      "\t00:B0:52:00:00:01\t1\t3\n"
      "\t00:B0:52:00:00:02\t0\t0\n"
      "\n"
      "NIC #1:\t02:00:00:00:00:0B\tPresent=0\n";
  // The header is written once, when the file is first created; the second call appends only the
  // snapshot.
  const std::string header = "Thu Jan  1 00:00:00 1970\n\tdevice\t\t\tpresent\tmissesTillDrop\n\n";
  EXPECT_EQ(read_text_file(logs->scan_log_path()), header + snapshot);
  EXPECT_TRUE(logs->scan_log_open());

  logs->write_scan_log_if_enabled(nics);
  EXPECT_EQ(read_text_file(logs->scan_log_path()), header + snapshot + snapshot);
}

TEST_F(DiagnosticLogsTest, ScanLogInAMissingFolderIsSkippedAndTriedAgain) {
  DiagnosticLogs missing(folder / "absent", "x");
  // In a missing folder the write neither throws nor leaves the log open; once the folder exists,
  // the next write creates the file.
  missing.write_scan_log(1, {});
  EXPECT_FALSE(missing.scan_log_open());
  std::filesystem::create_directory(folder / "absent");
  missing.write_scan_log(0, {});
  EXPECT_FALSE(missing.scan_log_open());  // closed again with keep-open 0
  EXPECT_TRUE(std::filesystem::exists(missing.scan_log_path()));
}

struct DumpCase {
  DumpKind kind;
  const char* tag;
};

class DumpTagTest : public DiagnosticLogsTest, public ::testing::WithParamInterface<DumpCase> {};

TEST_P(DumpTagTest, FirstEntryIsTimeLineEmptyLineAndTagLine) {
  const auto bytes = block(0xF0);
  logs->write_dump(GetParam().kind, bytes.data(), bytes.size());
  std::string tagLine = GetParam().tag;
  for (std::uint8_t b : bytes) {
    char hex[4];
    // Each byte becomes a space and two lowercase hex digits appended after the tag.
    std::snprintf(hex, sizeof hex, " %.2x", b);
    tagLine += hex;
  }
  // A first entry is exactly three lines: the time line, an empty line, and the tag with the
  // bytes.
  EXPECT_EQ(read_text_file(folder / "ZV350 应用软件.log"),
            "Time Thu Jan  1 00:00:00 1970\n\n" + tagLine + "\n");
}

INSTANTIATE_TEST_SUITE_P(Kinds, DumpTagTest,
                         ::testing::Values(DumpCase{DumpKind::Eeprom, "**EEPROM**"},
                                           DumpCase{DumpKind::Ram, "** RAM  **"},
                                           DumpCase{DumpKind::SetKey, "**SETNEK**"}));

TEST_F(DiagnosticLogsTest, DumpKeepsTheNewestWholeEntriesWithinTwentyLines) {
  // Each dump lands a day later with the next block, so entries differ in time and first byte;
  // twelve entries make 36 lines, and only the six newest, 18 lines, fit within the limit.
  for (int i = 0; i < 12; ++i) {
    now = 86400 * i;
    const auto bytes = block(static_cast<std::uint8_t>(i));
    logs->write_dump(DumpKind::Eeprom, bytes.data(), bytes.size());
  }
  const auto lines = text_lines(read_text_file(logs->dump_log_path()));
  ASSERT_LE(lines.size(), DiagnosticLogs::kDumpLineLimit);
  ASSERT_EQ(lines.size() % 3, 0u);
  EXPECT_EQ(lines.size(), 18u);
  for (std::size_t i = 0; i < lines.size(); i += 3) {
    EXPECT_EQ(lines[i].rfind("Time ", 0), 0u) << i;
    EXPECT_EQ(lines[i + 1], "");
    EXPECT_EQ(lines[i + 2].rfind("**EEPROM** ", 0), 0u);
  }
  EXPECT_EQ(lines[lines.size() - 3], "Time " + log_time_text(now));
  // The newest entry comes from block(11), so its bytes start with 0b.
  EXPECT_EQ(lines.back().substr(0, 14), "**EEPROM** 0b ");
}

TEST_F(DiagnosticLogsTest, DumpOverAForeignFileStaysBounded) {
  {
    // Forty long lines in no entry format; after one write the file must hold at most the line
    // limit and end with the new entry.
    std::ofstream old(logs->dump_log_path());
    for (int i = 0; i < 40; ++i) old << std::string(450, 'z') << "\n";
  }
  const auto bytes = block(0);
  logs->write_dump(DumpKind::Ram, bytes.data(), bytes.size());
  const auto lines = text_lines(read_text_file(logs->dump_log_path()));
  ASSERT_LE(lines.size(), DiagnosticLogs::kDumpLineLimit);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[lines.size() - 3], "Time Thu Jan  1 00:00:00 1970");
  EXPECT_EQ(lines.back().rfind("** RAM  ** 00 01", 0), 0u);
}

}  // namespace
}  // namespace zv
