#pragma once
// The names the user gave the stations, for the history's rows and graphs.

#include <span>

#include "discovery/discovery_state.h"
#include "history/history_csv.h"
#include "records/station_records.h"

namespace zv {

// The UTF-8 name of the first of `records` with the station's MAC (a copy of them is
// kept); empty when none has it.
NameOf names_of_records(std::span<const DeviceRecord> records);
// The same over the device records in use of `state`.
NameOf names_of_records(const DiscoveryState& state);

}  // namespace zv
