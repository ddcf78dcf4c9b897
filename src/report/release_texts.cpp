/*
 * Builds the version and release-date texts by cutting fixed positions out of a build date shaped
 * "Mmm dd yyyy". piece returns empty text past the end, so a short or odd date gives shorter text
 * instead of failing.
 */
#include "report/release_texts.h"

#include <algorithm>

#include "language/translation.h"

namespace zv {
namespace {

constexpr std::string_view kVersion = "v1.0";

struct MonthRow {
  std::string_view name;
  std::string_view number;
};
constexpr MonthRow kMonths[] = {{"Jan", "01"}, {"Feb", "02"}, {"Mar", "03"}, {"Apr", "04"},
                                {"May", "05"}, {"Jun", "06"}, {"Jul", "07"}, {"Aug", "08"},
                                {"Sep", "09"}, {"Oct", "10"}, {"Nov", "11"}, {"Dec", "12"}};

// Characters [from, from + count) of the build date, as far as it has them.
std::string_view piece(std::string_view buildDate, std::size_t from, std::size_t count) {
  // A start past the end gives an empty view; substr itself shortens a count that runs past the
  // end.
  return from < buildDate.size() ? buildDate.substr(from, count) : std::string_view();
}

}  // namespace

std::string_view month_number(std::string_view month) {
  const auto* row = std::find_if(std::begin(kMonths), std::end(kMonths),
                                 [month](const MonthRow& r) { return r.name == month; });
  return row != std::end(kMonths) ? row->number : std::string_view();
}

std::string version_text(std::string_view buildDate) {
  // Takes the date's last two characters as the year: "Sep 19 2011" gives "11". A date of two
  // characters or fewer is taken whole.
  std::string date(buildDate.substr(buildDate.size() > 2 ? buildDate.size() - 2 : 0));
  date += month_number(piece(buildDate, 0, 3));
  std::string day(piece(buildDate, 4, 2));
  // The build date pads a one-digit day with a space: "Sep  9 2011" gives the day " 9", written
  // "09".
  if (!day.empty() && day[0] == ' ') day[0] = '0';
  date += day;
  // Left padding to 4 characters applies only when pieces are missing, for example with a short
  // build date.
  if (date.size() < 4) date.insert(0, 4 - date.size(), '0');
  return std::string(kVersion) + translate("    发布日期:  ") + date;
}

std::string release_date_text(std::string_view buildDate) {
  // Month, day and year are joined exactly as the build date writes them, including a space-padded
  // day.
  return translate("发布日期: ") + std::string(piece(buildDate, 0, 3)) + " " +
         std::string(piece(buildDate, 4, 2)) + ", " + std::string(piece(buildDate, 7, 4));
}

}  // namespace zv
