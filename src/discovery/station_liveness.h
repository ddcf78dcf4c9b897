#pragma once
// Whether a listed station is shown as alive in the device list.

#include "discovery/discovery.h"

namespace zv {

// True when the station answers GET_VERSION within 100 ms. Only an answer from `station`
// itself counts; answers of other devices that come meanwhile are passed over.
bool station_answers_version(Discovery& d, const MacAddress& station);

// On a HomePlug AV network (the current NIC's local adapter is an AV kind) the station
// must answer GET_VERSION. HomePlug 1.0 and Turbo stations never answer it: there an
// entry in use is alive, and the scan cycle's ageing drops the silent ones.
bool station_alive(Discovery& d, const StationEntry& entry);

// The device list's rule, which both front ends list stations by: an entry in use, not the
// current NIC's local adapter, and alive (station_alive; may send GET_VERSION and wait).
bool station_listed(Discovery& d, const StationEntry& entry);

}  // namespace zv
