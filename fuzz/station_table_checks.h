#pragma once
// What no frame from the wire may do to the station table: break its counts, list a
// group, zero or own address as a station, or leave a rate that is no number of Mbps.
// A violation aborts, which the fuzzer reports as a finding.

#include "discovery/discovery.h"

namespace zv::fuzz {

void check_station_table(const Discovery& d);

}  // namespace zv::fuzz
