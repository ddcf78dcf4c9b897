// The device rows the core decides for both front ends: who is listed, asked how often,
// named and sorted how.

#include <gtest/gtest.h>

#include "session/device_row_order.h"
#include "session/device_rows.h"
#include "session_fixture.h"

namespace zv::test {
namespace {

std::size_t get_version_frames(sim::SimulatedEnvironment& env) {
  std::size_t count = 0;
  for (const auto& frame : env.backend.sent("sim0"))
    if (frame.size() >= 17 && frame[12] == 0x88 && frame[13] == 0xE1 && (frame[15] | frame[16] << 8) == 0xA000) ++count;
  return count;
}

// av-home: two stations answer, the garage's is listed by the local adapter but silent.
TEST_F(SessionTest, EachStationIsAskedOncePerRefreshAndOnlyTheAliveAreListed) {
  open("av-home");
  page->start();
  run_cycles(1);
  const DeviceRows& rows = page->rows();
  ASSERT_EQ(rows.rows().size(), 2u);
  EXPECT_EQ(format_mac(rows.rows()[0].mac), "00:B0:52:0A:00:02");
  EXPECT_EQ(format_mac(rows.rows()[1].mac), "00:B0:52:0A:00:03");
  const std::int32_t count = session->current_block().stationCount;  // packed: copied
  EXPECT_EQ(count, 2);

  const std::int64_t probesBefore = rows.probes_sent();
  const std::size_t framesBefore = get_version_frames(*env);
  const int refreshesBefore = page->refreshes();
  page->refresh_main_page(1);
  EXPECT_EQ(page->refreshes(), refreshesBefore + 1);
  // One question to each of the three stations in use, however often the rows are updated.
  EXPECT_EQ(rows.probes_sent() - probesBefore, 3);
  EXPECT_EQ(get_version_frames(*env) - framesBefore, 3u);
  EXPECT_GE(rows.probe_wait_ms(), 100);  // the silent one is waited for
}

TEST_F(SessionTest, RowsWithoutARecordAreNumberedAndTheRecordsNamesShowOnceTheyExist) {
  open("hp10-network");
  page->start();
  run_cycles(1);
  for (const DeviceRow& row : page->rows().rows()) {
    EXPECT_TRUE(row.hasRecord);
    EXPECT_EQ(row_name_text(row).rfind("设备 ", 0), 0u) << row_name_text(row);
    EXPECT_EQ(row_password_text(row), "");
  }
  session->records().deviceCount = 0;
  page->reread_device_records();
  const auto& rows = page->rows().rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(row_name_text(rows[1]), "设备 2");  // its place when it was added
  EXPECT_EQ(row_password_text(rows[1]), "无");
  EXPECT_EQ(page->rows().password_texts()[1], "\xCE\xDE");  // "无" as the records hold texts
}

TEST(RowOrder, RatesAscendAtDirectionZeroTextsDescend) {
  RowSortKey slow{"b", "00:00:00:00:00:01", 10, "-", ""};
  RowSortKey fast{"a", "00:00:00:00:00:02", 90, "-", ""};
  EXPECT_TRUE(row_goes_first(slow, fast, 2, 0));
  EXPECT_TRUE(row_goes_first(fast, slow, 2, 1));
  EXPECT_TRUE(row_goes_first(slow, fast, 0, 0));  // "b" before "a"
  EXPECT_TRUE(row_goes_first(fast, slow, 0, 1));
  EXPECT_TRUE(row_goes_first(slow, fast, 1, 1));
  // Bytes compare unsigned: a CP936 lead byte sorts after ASCII.
  RowSortKey chinese{"\xC9\xE8", "", 0, "", ""};
  EXPECT_TRUE(row_goes_first(slow, chinese, 0, 1));
  EXPECT_FALSE(row_goes_first(slow, slow, 0, 1));
  EXPECT_EQ(row_icon(2), 1);
  EXPECT_EQ(row_icon(4), 2);
  EXPECT_EQ(row_icon(5), 3);
  EXPECT_EQ(row_icon(1), 0);
}

}  // namespace
}  // namespace zv::test
