#pragma once
// Wall-clock times in the report: the moment it was made and when each device was last
// seen, in the user's local time, in the C library's standard time text.

#include <cstdint>
#include <ctime>
#include <string>

namespace zv {

// Converts a moment (seconds since 1970) into calendar fields; false when the moment
// cannot be represented (its year does not fit).
using CalendarConversion = bool (*)(std::int64_t seconds, std::tm& out);

bool local_time(std::int64_t seconds, std::tm& out);  // the user's time zone
bool utc_time(std::int64_t seconds, std::tm& out);

struct ReportClock {
  std::int64_t now = 0;  // seconds since 1970
  CalendarConversion toLocal = local_time;
};

// The clock of the running system: now, in the user's time zone.
ReportClock system_report_clock();

// "Jan" .. "Dec" for tm_mon 0..11; "???" otherwise.
const char* month_abbreviation(int month);

// The standard 24-character time text, "Mon Sep 19 14:03:05 2011": English weekday and
// month, the day padded with a space, 24-hour clock. `hideTimeOfDay`: "--:--:--" in
// place of the time, the date kept.
std::string standard_time_text(const std::tm& t, bool hideTimeOfDay = false);

// When a device was last connected: "Sep 19 14:03", month to minutes of the standard
// text. On the 12-hour clock the hours run 12, 01 .. 11, "AM" before noon and "PM" from
// noon: 12:30 reads "12:30PM", 00:10 "12:10AM", 13:05 "01:05PM". `hideTimeOfDay`:
// "Sep 19 --:--", without suffix.
std::string last_seen_text(const std::tm& t, bool twelveHour, bool hideTimeOfDay = false);

}  // namespace zv
