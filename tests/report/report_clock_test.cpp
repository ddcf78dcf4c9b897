// The report's time texts: the standard time text of its title and the last connection
// time of a device, on the 24-hour clock and on the old 12-hour rule.

#include <gtest/gtest.h>

#include <limits>

#include "report/report_clock.h"

namespace zv {
namespace {

std::tm at(int day, int hour, int minute) {
  std::tm t{};
  t.tm_year = 111;
  t.tm_mon = 8;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = 5;
  t.tm_wday = 1;
  return t;
}

TEST(ReportClock, StandardTimeText) {
  EXPECT_EQ(standard_time_text(at(19, 14, 3)), "Mon Sep 19 14:03:05 2011");
  EXPECT_EQ(standard_time_text(at(9, 7, 0)), "Mon Sep  9 07:00:05 2011");
  EXPECT_EQ(standard_time_text(at(9, 7, 0), true), "Mon Sep  9 --:--:-- 2011");
}

TEST(ReportClock, LastSeenOnBothClocks) {
  const struct {
    int day, hour, minute;
    const char* twelve;
    const char* twentyFour;
  } cases[] = {
      {19, 12, 30, "Sep 19 12:30PM", "Sep 19 12:30"},  // noon is PM
      {19, 13, 5, "Sep 19 01:05PM", "Sep 19 13:05"},
      {19, 0, 10, "Sep 19 12:10AM", "Sep 19 00:10"},   // midnight is 12 AM
      {19, 11, 59, "Sep 19 11:59AM", "Sep 19 11:59"},
      {9, 23, 59, "Sep  9 11:59PM", "Sep  9 23:59"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(last_seen_text(at(c.day, c.hour, c.minute), true), c.twelve);
    EXPECT_EQ(last_seen_text(at(c.day, c.hour, c.minute), false), c.twentyFour);
    EXPECT_EQ(last_seen_text(at(c.day, c.hour, c.minute), true, true), std::string(c.twentyFour).substr(0, 7) + "--:--");
  }
}

TEST(ReportClock, MomentsBeyondTheCalendarAreRefused) {
  std::tm t{};
  EXPECT_TRUE(utc_time(1316440985, t));
  EXPECT_EQ(t.tm_hour, 14);
  EXPECT_FALSE(utc_time(std::numeric_limits<std::int64_t>::max(), t));
  EXPECT_FALSE(local_time(std::numeric_limits<std::int64_t>::min(), t));
}

}  // namespace
}  // namespace zv
