/*
 * Sets TZ to the POSIX rule CST-8 for each test and puts the old value back afterwards, so the
 * local times that history_csv, parse_time_text and iso8601_local produce and read are fixed at
 * UTC+8 on any machine. The tests then check the exact CSV text and a table of typed times.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "history/history_csv.h"
#include "history/time_text.h"

namespace zv {
namespace {

// China Standard Time, as a POSIX rule (no time zone database needed).
class InChinaTime : public ::testing::Test {
 protected:
  void SetUp() override {
    // An unset TZ and an empty one are different, so hadTz records which it was. TearDown then
    // restores exactly that, and tzset makes the C library reread TZ after each change.
    const char* old = std::getenv("TZ");
    saved = old ? old : "";
    hadTz = old != nullptr;
    ::setenv("TZ", "CST-8", 1);
    ::tzset();
  }
  void TearDown() override {
    if (hadTz)
      ::setenv("TZ", saved.c_str(), 1);
    else
      ::unsetenv("TZ");
    ::tzset();
  }
  std::string saved;
  bool hadTz = false;
};

constexpr std::int64_t kNoon = 1'714'536'000'000;  // 2024-05-01T12:00:00+08:00

TEST_F(InChinaTime, CsvHasAHeaderAndOneRowPerSampleWithIsoTimes) {
  LinkSample av;
  av.mac = MacAddress{0x00, 0xB0, 0x52, 0x0A, 0x00, 0x02};
  av.deviceType = 4;
  av.rateMbps = 120, av.lowMbps = 90, av.highMbps = 130;
  LinkSample hp10;
  hp10.mac = MacAddress{0x00, 0x04, 0x87, 0x00, 0x00, 0x09};
  hp10.deviceType = 1;
  hp10.hasCounters = true;
  hp10.counterA = 17, hp10.counterB = 4;
  // The cycles are one minute apart. With kNoon as the lower bound, only the second cycle gives
  // rows, as both expected times show.
  const std::vector<LinkCycle> cycles{{kNoon - 60'000, {av}}, {kNoon, {av, hp10}}};
  const auto names = [](const MacAddress& mac) -> std::string {
    // This name starts with '=' and holds quotes and a comma. The expected row prefixes it with an
    // apostrophe, doubles the quotes and wraps the field in quotes.
    return mac[5] == 2 ? "=HYPERLINK(\"x\"),客厅" : "";
  };
  EXPECT_EQ(history_csv(cycles, kNoon, {}, names),
            "time,mac,name,type,rate_mbps,low_mbps,high_mbps,counter_a,counter_b\r\n"
            "2024-05-01T12:00:00+08:00,00:B0:52:0A:00:02,\"'=HYPERLINK(\"\"x\"\"),客厅\",AV,120,90,130,,\r\n"
            "2024-05-01T12:00:00+08:00,00:04:87:00:00:09,,HomePlug 1.0,,,,17,4\r\n");
  // With hp10's MAC as the filter and a start of 0, the AV station's rows are left out.
  EXPECT_EQ(history_csv(cycles, 0, hp10.mac, names).find("00:B0:52"), std::string::npos);
}

TEST_F(InChinaTime, TimesTypedByAUser) {
  struct Case {
    const char* text;
    std::optional<std::int64_t> ms;
  };
  // Relative times count back from kNoon, and a bare date means local midnight, twelve hours
  // before noon. Impossible dates, an out-of-range hour, a one-digit offset, a negative or
  // overflowing count and empty text all give nullopt.
  const Case cases[] = {
      {"2024-05-01T12:00:00+08:00", kNoon},
      {"2024-05-01T04:00:00Z", kNoon},
      {"2024-05-01T00:00-04:00", kNoon},
      {"2024-05-01 12:00", kNoon},
      {"2024-05-01T12:00:30", kNoon + 30'000},
      {"2024-05-01", kNoon - 12 * 3'600'000LL},
      {"90m", kNoon - 90 * 60'000LL},
      {"7d", kNoon - 7 * 86'400'000LL},
      {"2w", kNoon - 14 * 86'400'000LL},
      {"2024-02-30", std::nullopt},
      {"2024-13-01", std::nullopt},
      {"2024-05-01T25:00", std::nullopt},
      {"2024-05-01T12:00+8", std::nullopt},
      {"yesterday", std::nullopt},
      {"-5h", std::nullopt},
      {"99999999999d", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_time_text(c.text, kNoon), c.ms) << c.text;
  // Milliseconds are dropped: kNoon + 999 prints as the whole second.
  EXPECT_EQ(iso8601_local(kNoon + 999), "2024-05-01T12:00:00+08:00");
}

}  // namespace
}  // namespace zv
