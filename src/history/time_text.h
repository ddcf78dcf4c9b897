#pragma once
// Times as the history's users read and type them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zv {

// ISO 8601 in the local time zone with its offset: "2024-05-01T21:03:12+02:00".
std::string iso8601_local(std::int64_t timeMs);

// A point in time typed by a user, relative to `nowMs`: an ISO 8601 date or date and time
// ("2024-05-01", "2024-05-01T21:00", "2024-05-01 21:00:30", local time unless it ends in
// "Z" or an offset such as "+02:00"), or an age back from now: a number followed by s, m,
// h, d or w ("90m", "7d"). nullopt for anything else.
std::optional<std::int64_t> parse_time_text(std::string_view text, std::int64_t nowMs);

}  // namespace zv
