#pragma once
// The link history as CSV for a spreadsheet: a header row, then one row per sample with
// its ISO 8601 time. Names are the user's and the adapters' texts: a field that a
// spreadsheet would run as a formula is defused with a leading apostrophe.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "history/link_sample.h"

namespace zv {

inline constexpr std::string_view kHistoryCsvHeader =
    "time,mac,name,type,rate_mbps,low_mbps,high_mbps,counter_a,counter_b";

// "HomePlug 1.0", "Turbo", "AV", "AV 2400" or the number.
std::string device_type_text(std::uint8_t deviceType);

// One field: quoted when it holds a comma, a quote or a line break; an apostrophe in
// front when it begins with =, +, -, @, a tab or a CR.
std::string csv_field(std::string_view text);

// The device name (UTF-8) of a station; empty when it has none.
using NameOf = std::function<std::string(const MacAddress&)>;

// One row, no line end: empty rate fields for a sample without a rate, empty counters
// where the station has none.
std::string csv_row(std::int64_t timeMs, const LinkSample& sample, const std::string& name);

// The header and a row per sample of the cycles stamped at sinceMs or later, of station
// `onlyMac` alone when it is non-zero; lines end with CRLF, as the CSV standard has it.
std::string history_csv(const std::vector<LinkCycle>& cycles, std::int64_t sinceMs, const MacAddress& onlyMac,
                        const NameOf& nameOf);

}  // namespace zv
