/*
 * Walks every station block of the discovery state, checking each block's count and rate and every
 * entry's flag and rate. Only entries in use also get their address checked against group, zero
 * and own addresses.
 */
#include "station_table_checks.h"

#include <cmath>

#include "violated.h"

namespace zv::fuzz {
namespace {

void check_rate(const RateRecord& rate) {
  const double current = rate.current;
  const double lowest = rate.lowest;
  const double highest = rate.highest;
  if (!std::isfinite(current) || !std::isfinite(lowest) || !std::isfinite(highest) ||
      current < 0 || lowest < 0 || highest < 0)
    violated("a rate that is no number of Mbps");
}

}  // namespace

void check_station_table(const Discovery& d) {
  for (const StationBlock& block : d.state.stationBlocks) {
    const std::int32_t count = block.stationCount;
    if (count < 0 || count > kStationsPerNic) violated("station count out of range");
    check_rate(block.nicRate);
    for (const StationEntry& entry : block.stations) {
      const std::int32_t inUse = entry.inUse;
      if (inUse != 0 && inUse != 1) violated("inUse neither 0 nor 1");
      check_rate(entry.rate);
      // Rates are checked in unused entries too, since those fields sit in the table whatever
      // inUse says.
      if (inUse == 0) continue;
      const MacAddress mac = entry.mac;
      // Bit 0 of the first byte marks a group address, so broadcast and multicast both fail here.
      if ((mac[0] & 0x01) != 0) violated("a group address listed as a station");
      if (mac == MacAddress{}) violated("the zero address listed as a station");
      if (d.transport.is_own_mac(mac.data())) violated("our own address listed as a station");
    }
  }
}

}  // namespace zv::fuzz
