#pragma once
// The date the program was built, as the about page and the report show it.

#include <cstdint>
#include <string>

namespace zv {

// "Mmm dd yyyy": three-letter English month, the day padded with a space ("Sep  9 2011"),
// the year. A build with SOURCE_DATE_EPOCH set takes that moment's date in UTC, so two
// builds of the same source give the same program; any other build takes the day its
// compiler ran.
std::string build_date();

// The build date text of a moment, in UTC; empty for a year outside 1..9999.
std::string build_date_of(std::int64_t secondsSince1970);

}  // namespace zv
