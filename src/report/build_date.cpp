/*
 * Formats a moment as the build date in UTC; build_date uses a build-defined epoch and falls back
 * to __DATE__ when that is absent or gives empty text.
 */
#include "report/build_date.h"

#include <cstdio>
#include <ctime>

#include "report/report_clock.h"

namespace zv {

std::string build_date_of(std::int64_t secondsSince1970) {
  std::tm t{};
  if (!utc_time(secondsSince1970, t)) return "";
  const long long year = 1900LL + t.tm_year;
  // An out-of-range year gives empty text, so build_date falls back.
  if (year < 1 || year > 9999) return "";
  char text[16];
  std::snprintf(text, sizeof text, "%s %2d %04lld", month_abbreviation(t.tm_mon), t.tm_mday, year);
  return text;
}

std::string build_date() {
#ifdef ZV_SOURCE_DATE_EPOCH
  if (std::string date = build_date_of(ZV_SOURCE_DATE_EPOCH); !date.empty()) return date;
#endif
  return __DATE__;
}

}  // namespace zv
