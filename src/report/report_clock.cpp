/*
 * Turns 64-bit second counts into calendar fields through localtime_r or gmtime_r, after checking
 * that time_t can hold the value. It formats those fields with fixed English day and month tables,
 * so the text does not depend on the C locale. system_report_clock pairs the current time with
 * local_time.
 */
#include "report/report_clock.h"

#include <cstdio>

namespace zv {
namespace {

constexpr const char* kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

const char* weekday_abbreviation(int weekday) {
  return weekday >= 0 && weekday < 7 ? kWeekdays[weekday] : "???";
}

// A moment as time_t; false where time_t is narrower than the stored 64 bits.
bool to_time_t(std::int64_t seconds, std::time_t& out) {
  // A round trip catches narrowing: with a 32-bit time_t, a moment after 2038 truncates and no
  // longer compares equal.
  out = static_cast<std::time_t>(seconds);
  return static_cast<std::int64_t>(out) == seconds;
}

}  // namespace

bool local_time(std::int64_t seconds, std::tm& out) {
  std::time_t t;
  return to_time_t(seconds, t) && localtime_r(&t, &out) != nullptr;
}

bool utc_time(std::int64_t seconds, std::tm& out) {
  std::time_t t;
  return to_time_t(seconds, t) && gmtime_r(&t, &out) != nullptr;
}

ReportClock system_report_clock() {
  return ReportClock{static_cast<std::int64_t>(std::time(nullptr)), local_time};
}

const char* month_abbreviation(int month) { return month >= 0 && month < 12 ? kMonths[month] : "???"; }

std::string standard_time_text(const std::tm& t, bool hideTimeOfDay) {
  char text[128];
  // tm_year counts from 1900; adding it as long long avoids int overflow for extreme years.
  const long long year = 1900LL + t.tm_year;
  if (hideTimeOfDay)
    std::snprintf(text, sizeof text, "%s %s%3d --:--:-- %lld", weekday_abbreviation(t.tm_wday),
                  month_abbreviation(t.tm_mon), t.tm_mday, year);
  else
    std::snprintf(text, sizeof text, "%s %s%3d %.2d:%.2d:%.2d %lld", weekday_abbreviation(t.tm_wday),
                  month_abbreviation(t.tm_mon), t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, year);
  return text;
}

std::string last_seen_text(const std::tm& t, bool twelveHour, bool hideTimeOfDay) {
  char text[96];
  if (hideTimeOfDay) {
    std::snprintf(text, sizeof text, "%s%3d --:--", month_abbreviation(t.tm_mon), t.tm_mday);
    return text;
  }
  int hour = t.tm_hour;
  const char* suffix = "";
  if (twelveHour) {
    // AM or PM is chosen before the hour is reduced: 12 becomes PM, then 12 % 12 = 0 is shown as
    // 12.
    suffix = hour < 12 ? "AM" : "PM";
    hour %= 12;
    if (hour == 0) hour = 12;
  }
  std::snprintf(text, sizeof text, "%s%3d %.2d:%.2d%s", month_abbreviation(t.tm_mon), t.tm_mday, hour,
                t.tm_min, suffix);
  return text;
}

}  // namespace zv
