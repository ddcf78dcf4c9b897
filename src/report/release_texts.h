#pragma once
// The version and release-date texts of the about page and the diagnostics report, made
// from the build date "Mmm dd yyyy" (see build_date.h), in the program's language; the
// date itself always reads as below.

#include <string>
#include <string_view>

namespace zv {

// "01" .. "12" for "Jan" .. "Dec"; empty for any other text.
std::string_view month_number(std::string_view month);

// The about page's version text: "v1.0", four spaces, "发布日期:", two spaces, and the
// date part yymmdd (year's last two digits, month number, day with a leading space made
// "0"), padded on the left with "0" to 4 characters. "Sep 19 2011" gives
// "v1.0    发布日期:  110919". A month the table lacks gives nothing: "Xyz 19 2011" gives
// "1119".
std::string version_text(std::string_view buildDate);

// The report's release date: "发布日期: Sep 19, 2011"; month and day as the build date
// writes them ("Sep  9, 2011").
std::string release_date_text(std::string_view buildDate);

}  // namespace zv
