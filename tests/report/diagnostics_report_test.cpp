// The diagnostics report of fixed states: the whole text against a golden file per
// adapter family, the list rows, the edge cases of its lines, values from a damaged state
// file, and the redacted report, which must hold none of the state's secrets.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "records/fixed_text.h"
#include "state/cp936_text.h"
#include "report/report_states.h"
#include "support/text_file.h"

namespace zv {
namespace {

using test::ReportState;
using test::read_text_file;
using test::text_lines;

std::filesystem::path golden_file(const std::string& name) {
  const char* source = std::getenv("ZV_SOURCE_DIR");
  return std::filesystem::path(source ? source : ".") / "tests" / "report" / "golden" / (name + ".txt");
}


bool contains(const std::vector<std::string>& rows, const std::string& row) {
  return std::find(rows.begin(), rows.end(), row) != rows.end();
}

struct GoldenCase {
  const char* name;
  ReportState (*state)();
};

void PrintTo(const GoldenCase& c, std::ostream* out) { *out << c.name; }

// A test name made of a case's words.
std::string test_name(std::string words) {
  std::replace_if(words.begin(), words.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
  return words;
}
const GoldenCase kFamilies[] = {
    {"homeplug-av", test::av_state}, {"homeplug-1.0", test::hp10_state}, {"homeplug-turbo", test::turbo_state}};

std::string family_name(const testing::TestParamInfo<GoldenCase>& param) { return test_name(param.param.name); }

class ReportGolden : public testing::TestWithParam<GoldenCase> {};

// ZV_UPDATE_GOLDEN=1 rewrites the files from the build; review the difference by eye.
TEST_P(ReportGolden, TextMatchesTheGoldenFile) {
  const std::string text = GetParam().state().build().text;
  const std::filesystem::path file = golden_file(GetParam().name);
  if (std::getenv("ZV_UPDATE_GOLDEN") != nullptr) std::ofstream(file, std::ios::binary) << text;
  EXPECT_EQ(text, read_text_file(file)) << "golden file " << file;
}

TEST_P(ReportGolden, ListRowsAreTheTextsLines) {
  const DiagnosticsReport report = GetParam().state().build();
  const std::vector<std::string> lines = text_lines(report.text);
  // The header: title and time, an empty line, release date, notice, an empty line.
  ASSERT_GE(lines.size(), 7u);
  EXPECT_EQ(lines[0], "诊断信息报告:\t\t\t\t\tMon Sep 19 14:03:05 2011");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], "应用程序发布日期: Sep 19, 2011");
  EXPECT_EQ(lines[3], "Copyright (C) QUORVEL. All rights reserved.");
  EXPECT_EQ(lines[5], "主机信息:");
  // Then the dash line, and every technical row on a line of its own.
  EXPECT_EQ(lines[6], std::string(142, '-'));
  for (std::size_t i = 0; i < report.technical.size(); ++i) EXPECT_EQ(lines[7 + i], report.technical[i]);
  for (const HistoryRow& row : report.history) {
    std::string joined = row.cells[0];
    for (std::size_t i = 1; i < row.cells.size(); ++i) joined += "\t" + row.cells[i];
    EXPECT_TRUE(contains(lines, joined)) << joined;
  }
}

INSTANTIATE_TEST_SUITE_P(Families, ReportGolden,
                         testing::ValuesIn(kFamilies),
                         family_name);

TEST(Report, NicLinesFollowTheAdapterAndTheLevel) {
  const DiagnosticsReport hp10 = test::hp10_state().build();
  // NIC 0 has no address and is left out; the others keep their numbers.
  const std::vector<std::string> expected = {"On NIC #1 MAC = 02:5A:56:00:00:02", "   无电力适配器连接", "",
                                             "On NIC #2 MAC = 02:5A:56:00:00:03"};
  ASSERT_GE(hp10.technical.size(), expected.size());
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), hp10.technical.begin()));
  EXPECT_TRUE(contains(hp10.technical, "   生产商: QUORVEL"));
  EXPECT_TRUE(contains(hp10.technical, "   版本: HP 1.0"));
  for (const std::string& row : hp10.technical) EXPECT_EQ(row.find("读数据"), std::string::npos) << "level 1";
  for (const HistoryRow& row : hp10.history) EXPECT_EQ(row.cells.size(), 7u);

  const DiagnosticsReport av = test::av_state().build();
  EXPECT_TRUE(contains(av.technical, "   读数据: 1234 (1953 KB), 写数据: 567 (78 KB)"));
  EXPECT_TRUE(contains(av.technical, "   丢弃 = 3, 失败 = 1, 最高速率 = 150.00 Mbps. 最低速率 = 85.00 Mbps"));
  for (const HistoryRow& row : av.history) EXPECT_EQ(row.cells.size(), 13u);
  EXPECT_EQ(history_columns(1).size(), 7u);
  EXPECT_EQ(history_columns(2).size(), 13u);
}

TEST(Report, EachNicShowsItsOwnAdaptersFirmware) {
  const DiagnosticsReport av = test::av_state().build();
  EXPECT_TRUE(contains(av.technical, "   版本: QA-1000-MAC-3-3-3312-01-20110801-FINAL "));
  EXPECT_TRUE(contains(av.technical, "   版本: QB-2400-MAC-5-2-5214-02-20140301-FINAL "));

  const DiagnosticsReport turbo = test::turbo_state().build();
  EXPECT_TRUE(contains(turbo.technical, "   生产商: Simulated, 机型: PLT-85 local."));
  EXPECT_TRUE(contains(turbo.technical, "   版本: Version 1.4   ( PLT-TURBO-FW  1.8.0 )"));
  EXPECT_TRUE(contains(turbo.technical, "   生产商: Other Works, 机型: PLT-14."));
  EXPECT_TRUE(contains(turbo.technical, "   版本: Version 1.2   ( PLT-TURBO-FW  1.6.1 )"));
}

TEST(Report, HistoryRowsOfTheCurrentNic) {
  // Listed: stations with a record, dropped ones too; not the local adapter, not a
  // station without a record.
  const std::vector<std::vector<std::string>> av = {
      {"客厅", "00:B0:52:0A:00:02", "ZXCV-BNMA-SDFG-HJKL", "158", "Kitchen-Net-7", "Sep 19 12:30PM"},
      {"设备 3", "00:B0:52:0A:00:03", "无", "?", "Kitchen-Net-7", "Sep 19 01:05PM"},
      {"车库", "00:B0:52:0A:00:05", "MNBV-CXZL-KJHG-FDSA", "07", "Old-Garage-Net", "Sep 18 12:10AM"}};
  const std::vector<std::vector<std::string>> hp10 = {
      {"设备 2", "02:48:50:0C:00:02", "HP10STATIONPWD02", "11", "HomePlug", "Sep  9 09:07", "HP 1.0"},
      {"邻居", "02:48:50:0C:00:04", "无", "09", "Neighbours", "Sep 17 23:59", "HP 1.0"},
      {"Never seen", "02:48:50:0C:00:05", "无", "05", "HomePlug", "无", "HP 1.0"}};
  const std::vector<std::vector<std::string>> turbo = {
      {"阁楼", "02:48:50:0D:00:02", "TURBOSTATIONPW02", "70", "Garage-Turbo", "Sep 19 01:05PM", "MAC Version 1.4",
       "40", "0", "1", "0", "72.00", "64.00"},
      {"设备 3", "02:48:50:0D:00:04", "无", "12", "Garage-Turbo", "Sep 19 12:30PM", "HP 1.0"}};
  const struct {
    ReportState (*state)();
    const std::vector<std::vector<std::string>>& rows;
  } cases[] = {{test::av_state, av}, {test::hp10_state, hp10}, {test::turbo_state, turbo}};
  for (const auto& c : cases) {
    const DiagnosticsReport report = c.state().build();
    ASSERT_EQ(report.history.size(), c.rows.size());
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      const std::vector<std::string>& cells = report.history[i].cells;
      EXPECT_EQ(std::vector<std::string>(cells.begin(), cells.begin() + static_cast<long>(c.rows[i].size())),
                c.rows[i]);
    }
  }
}

// Every record is listed, also one whose station is no longer in the table (the table
// was cleared, or it was seen through another NIC), so that any record can be deleted;
// what only the table knows reads "?".
TEST(Report, RecordsOutsideTheStationTableAreListedToo) {
  ReportState s = test::av_state();
  DeviceRecord& balcony = s.record(s.discovery->deviceCount++);
  balcony.mac = *parse_mac("00:B0:52:0C:00:07");
  set_fixed_text(balcony.name, utf8_to_cp936("阳台"));
  set_fixed_text(balcony.networkName, "Balcony-Net");
  const DiagnosticsReport report = s.build();
  ASSERT_EQ(report.history.size(), 4u);
  EXPECT_EQ(report.history[3].cells,
            (std::vector<std::string>{"阳台", "00:B0:52:0C:00:07", "无", "?", "Balcony-Net", "无", "?", "?", "?",
                                      "?", "?", "?", "?"}));
  EXPECT_EQ(format_mac(report.history[3].mac), "00:B0:52:0C:00:07");
}

// --- values of a damaged state file ---

struct BadValue {
  const char* what;
  void (*damage)(ReportState&);
  int historyRow;  // the row whose cell is checked
  int cell;
  const char* shown;
};

void PrintTo(const BadValue& c, std::ostream* out) { *out << c.what; }

const BadValue kBadValues[] = {
    {"last seen after the year 2^31", [](ReportState& s) { s.record(1).lastSeen = std::numeric_limits<std::int64_t>::max(); }, 0, 5, "?"},
    {"last seen before any year", [](ReportState& s) { s.record(1).lastSeen = std::numeric_limits<std::int64_t>::min(); }, 0, 5, "?"},
    {"rate not a number", [](ReportState& s) { s.station(0, 0).rate.current = std::nan(""); }, 0, 3, "?"},
    {"rate infinite", [](ReportState& s) { s.station(0, 0).rate.current = HUGE_VAL; }, 0, 3, "?"},
    {"rate beyond any link", [](ReportState& s) { s.station(0, 0).rate.current = -1e300; }, 0, 3, "?"},
    {"highest rate not a number", [](ReportState& s) { s.station(0, 0).rate.highest = std::nan(""); }, 0, 11, "?"},
    {"lowest rate infinite", [](ReportState& s) { s.station(0, 0).rate.lowest = -HUGE_VAL; }, 0, 12, "?"},
    {"highest rate huge but finite", [](ReportState& s) { s.station(0, 0).rate.highest = 1e20; }, 0, 11,
     "100000000000000000000.00"},
    {"control characters in a name", [](ReportState& s) { set_fixed_text(s.record(1).name, "a\nb\tc\rd"); }, 0, 0,
     "a\\x0Ab\\x09c\\x0Dd"},
};

class ReportBadValues : public testing::TestWithParam<BadValue> {};

TEST_P(ReportBadValues, PrintAsUnknownWithoutBreakingTheReport) {
  ReportState s = test::av_state();
  const std::size_t lines = text_lines(s.build().text).size();
  GetParam().damage(s);
  const DiagnosticsReport report = s.build();
  ASSERT_GT(report.history.size(), static_cast<std::size_t>(GetParam().historyRow));
  EXPECT_EQ(report.history[GetParam().historyRow].cells[GetParam().cell], GetParam().shown);
  EXPECT_EQ(text_lines(report.text).size(), lines);
}

std::string bad_value_name(const testing::TestParamInfo<BadValue>& param) { return test_name(param.param.what); }

INSTANTIATE_TEST_SUITE_P(Values, ReportBadValues, testing::ValuesIn(kBadValues), bad_value_name);

TEST(Report, TheWindowsListsShowControlCharactersAsSymbols) {
  ReportState s = test::av_state();
  set_fixed_text(s.record(1).name, "a\x1B[2Jb\\c");
  set_fixed_text(s.station(0, 0).firmwareVersion, "FW\r1.0");
  ReportSetting setting = s.setting();
  setting.shown = ShownText::Pictures;
  const DiagnosticsReport report = build_diagnostics_report(s.sources(), setting);
  EXPECT_EQ(report.history[0].cells[0], "a\u241B[2Jb\\c");
  EXPECT_EQ(report.history[0].cells[6], "FW\u240D1.0");
  EXPECT_EQ(s.build().history[0].cells[0], "a\\x1B[2Jb\\\\c");  // the text file's form
}

TEST(Report, OutOfRangeCountsAndIndexesStayInsideTheTables) {
  ReportState s = test::av_state();
  s.block(0).nicRate.highest = std::nan("");
  s.discovery->deviceCount = 1000;
  s.nicCount = 99;
  s.currentNic = 42;  // read as NIC 0
  const DiagnosticsReport report = s.build();
  EXPECT_TRUE(contains(report.technical, "   丢弃 = 3, 失败 = 1, 最高速率 = ? Mbps. 最低速率 = 85.00 Mbps"));
  EXPECT_EQ(report.history.size(), 3u);  // the empty records beyond the count match nothing

  s.discovery->deviceCount = -3;
  s.currentNic = -1;
  EXPECT_TRUE(s.build().history.empty());
}

// --- redaction ---

class ReportRedacted : public testing::TestWithParam<GoldenCase> {};

TEST_P(ReportRedacted, HoldsNoneOfTheStatesSecrets) {
  ReportState s = GetParam().state();
  const DiagnosticsReport report = s.build(true);
  for (const std::string& secret : s.secrets) EXPECT_EQ(report.text.find(secret), std::string::npos) << secret;
  for (const std::string& row : report.technical)
    for (const std::string& secret : s.secrets) EXPECT_EQ(row.find(secret), std::string::npos) << secret;
  for (const HistoryRow& row : report.history)
    for (const std::string& cell : row.cells)
      for (const std::string& secret : s.secrets) EXPECT_EQ(cell.find(secret), std::string::npos) << secret;
}

TEST_P(ReportRedacted, KeepsWhatHelpsASupporter) {
  ReportState s = GetParam().state();
  const DiagnosticsReport plain = s.build();
  const DiagnosticsReport redacted = s.build(true);
  ASSERT_EQ(plain.history.size(), redacted.history.size());
  for (std::size_t i = 0; i < plain.history.size(); ++i) {
    const auto& p = plain.history[i].cells;
    const auto& r = redacted.history[i].cells;
    EXPECT_EQ(r[0], "*** " + std::to_string(i + 1));  // the typed name withheld, the rows apart
    EXPECT_EQ(redacted.text.find(p[0]), std::string::npos) << p[0];
    EXPECT_EQ(r[1], p[1].substr(0, 9) + "XX:XX:XX");
    EXPECT_EQ(r[2], p[2] == "无" ? "无" : "***");
    EXPECT_EQ(r[3], p[3]);  // rate
    EXPECT_EQ(r[5], p[5] == "无" ? "无" : p[5].substr(0, 7) + "--:--");  // the date stays
    for (std::size_t c = 6; c < p.size(); ++c) EXPECT_EQ(r[c], p[c]);  // version and counters
    EXPECT_EQ(redacted.history[i].mac, plain.history[i].mac);  // for the page's selection
  }
  // Firmware, vendor and traffic lines, the host's processor and system, stay as they are.
  for (const std::string& row : plain.technical) {
    if (row.find("版本") != std::string::npos || row.find("生产商") != std::string::npos ||
        row.find("读数据") != std::string::npos || row.find("OS 平台") != std::string::npos ||
        row.find("微处理器") != std::string::npos) {
      EXPECT_TRUE(contains(redacted.technical, row)) << row;
    }
  }
  EXPECT_NE(redacted.text.find("计算机网络名称: ***"), std::string::npos);
  EXPECT_NE(redacted.text.find("用户名: ***"), std::string::npos);
  EXPECT_NE(redacted.text.find("Mon Sep 19 --:--:-- 2011"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Families, ReportRedacted,
                         testing::ValuesIn(kFamilies),
                         family_name);

TEST(ReportRedaction, SecretsInsideOtherTextsAreWithheldToo) {
  ReportState s = test::av_state();
  set_fixed_text(s.record(1).name, "Kitchen-Net-7 alice");  // a name made of secrets
  s.host.osName = "study-pc Linux";
  const DiagnosticsReport report = s.build(true);
  EXPECT_EQ(report.history[0].cells[0], "*** 1");
  EXPECT_EQ(report.text.find("alice"), std::string::npos);
  EXPECT_EQ(report.text.find("Kitchen-Net-7"), std::string::npos);
  EXPECT_EQ(report.text.find("study-pc"), std::string::npos);
}

TEST(ReportRedaction, PublicNetworkNamesStay) {
  const DiagnosticsReport report = test::hp10_state().build(true);
  EXPECT_TRUE(contains(report.technical, "   网络名称: HomePlug"));
  EXPECT_EQ(report.history[0].cells[4], "HomePlug");
  EXPECT_EQ(report.history[1].cells[4], "***");
}

}  // namespace
}  // namespace zv
