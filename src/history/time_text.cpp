/*
 * Converts between millisecond timestamps and the text users read or type. iso8601_local formats
 * in the local zone and takes its offset from tm_gmtoff. parse_time_text first tries an age such
 * as "7d", then a date at fixed positions with an optional time and an optional zone. It relies on
 * the POSIX localtime_r and on timegm.
 */
#include "history/time_text.h"

#include <charconv>
#include <cstdio>
#include <ctime>

namespace zv {
namespace {

// Exactly n ASCII digits must stand at `at`, so from_chars cannot fail. false also means the text
// is too short, so callers can check bounds through this call.
bool digits(std::string_view text, std::size_t at, std::size_t n, int& value) {
  if (at + n > text.size()) return false;
  for (std::size_t i = at; i < at + n; ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  std::from_chars(text.data() + at, text.data() + at + n, value);
  return true;
}

std::optional<std::int64_t> parse_age(std::string_view text, std::int64_t nowMs) {
  if (text.size() < 2) return std::nullopt;
  std::int64_t unitMs = 0;
  switch (text.back()) {
    case 's': unitMs = 1000; break;
    case 'm': unitMs = 60'000; break;
    case 'h': unitMs = 3'600'000; break;
    case 'd': unitMs = 86'400'000; break;
    case 'w': unitMs = 7 * 86'400'000LL; break;
    default: return std::nullopt;
  }
  std::int64_t count = 0;
  const char* end = text.data() + text.size() - 1;
  // from_chars takes a leading '-', which the count < 0 test rejects. For "90m", the unit is 60000
  // and the count 90, so the result is nowMs − 5 400 000.
  const auto [ptr, ec] = std::from_chars(text.data(), end, count);
  // Ten years back at most: nothing older is kept, and the product cannot overflow.
  if (ec != std::errc{} || ptr != end || count < 0 || count > 3650LL * 86'400'000 / unitMs) return std::nullopt;
  return nowMs - count * unitMs;
}

}  // namespace

std::string iso8601_local(std::int64_t timeMs) {
  std::int64_t seconds = timeMs / 1000;
  // Rounds toward minus infinity. For −1500 ms, division gives −1 and the remainder −500, so
  // seconds becomes −2, the second that contains the instant.
  if (timeMs % 1000 < 0) --seconds;
  const auto t = static_cast<std::time_t>(seconds);
  std::tm local{};
  ::localtime_r(&t, &local);
  char text[40];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  const long offset = local.tm_gmtoff;
  const long magnitude = offset < 0 ? -offset : offset;
  char zone[48];
  // An offset of 19800 s gives 5 hours and 19800/60 % 60 = 30 minutes: "+05:30".
  std::snprintf(zone, sizeof zone, "%c%02ld:%02ld", offset < 0 ? '-' : '+', magnitude / 3600, magnitude / 60 % 60);
  return std::string(text) + zone;
}

std::optional<std::int64_t> parse_time_text(std::string_view text, std::int64_t nowMs) {
  if (auto age = parse_age(text, nowMs)) return age;
  std::tm when{};
  int year = 0, month = 0, day = 0;
  // The size check comes before text[4] is read; digits already guarantees at least four
  // characters.
  if (!digits(text, 0, 4, year) || text.size() < 10 || text[4] != '-' || !digits(text, 5, 2, month) ||
      text[7] != '-' || !digits(text, 8, 2, day))
    return std::nullopt;
  std::size_t at = 10;
  int hour = 0, minute = 0, second = 0;
  // 'T' or a space starts "HH:MM", which needs six characters from `at`; ":SS" is optional.
  if (at < text.size() && (text[at] == 'T' || text[at] == ' ')) {
    if (!digits(text, at + 1, 2, hour) || text.size() < at + 6 || text[at + 3] != ':' ||
        !digits(text, at + 4, 2, minute))
      return std::nullopt;
    at += 6;
    if (at < text.size() && text[at] == ':') {
      if (!digits(text, at + 1, 2, second)) return std::nullopt;
      at += 3;
    }
  }
  // Up to 60 seconds admits a leap second. A day up to 31 is only a rough check; the tm_mday test
  // below rejects days that do not exist.
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) return std::nullopt;
  when.tm_year = year - 1900;
  when.tm_mon = month - 1;
  when.tm_mday = day;
  when.tm_hour = hour;
  when.tm_min = minute;
  when.tm_sec = second;
  const std::string_view zone = text.substr(at);
  std::time_t t = 0;
  if (zone.empty()) {
    // -1 lets mktime decide whether daylight saving time applies.
    when.tm_isdst = -1;
    t = std::mktime(&when);
  } else {
    int zoneHours = 0, zoneMinutes = 0;
    if (zone == "Z") {
    } else if (zone.size() == 6 && (zone[0] == '+' || zone[0] == '-') && digits(zone, 1, 2, zoneHours) &&
               zone[3] == ':' && digits(zone, 4, 2, zoneMinutes)) {
    } else {
      return std::nullopt;
    }
    // timegm reads the fields as UTC, and the offset is then removed. "+02:00" subtracts 7200 s;
    // "-05:00" adds 18000 s; "Z" leaves zoneHours at 0.
    t = ::timegm(&when);
    const long offset = (zoneHours * 60L + zoneMinutes) * 60L;
    t -= zone[0] == '-' ? -offset : (zone == "Z" ? 0 : offset);
  }
  // mktime normalises 2024-02-31 into March: a date that moved was not a date.
  if (when.tm_mday != day) return std::nullopt;
  return static_cast<std::int64_t>(t) * 1000;
}

}  // namespace zv
