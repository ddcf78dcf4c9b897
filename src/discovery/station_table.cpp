/*
 * Looks up and registers stations in a StationBlock's fixed entries. A sighting is matched by MAC;
 * failing that it goes to an untouched entry, then to one no longer in use. The entry is then
 * refreshed from the current network.
 */
#include "discovery/station_table.h"

#include <cstring>
#include <limits>

#include "records/fixed_text.h"
#include "transport/frame_helpers.h"

namespace zv {

StationEntry* find_station_by_mac(StationBlock& block, const std::uint8_t* mac) {
  // Without this guard the zero MAC would match the first untouched entry.
  if (mac == nullptr || is_zero_mac(mac)) return nullptr;
  for (StationEntry& entry : block.stations)
    if (std::memcmp(entry.mac.data(), mac, entry.mac.size()) == 0) return &entry;
  return nullptr;
}

StationEntry* find_station_by_mac(Discovery& d, const std::uint8_t* mac) {
  return find_station_by_mac(d.current_block(), mac);
}

StationEntry* station_slot_for(StationBlock& block, const std::uint8_t* mac, StationSlot& how) {
  if (StationEntry* known = find_station_by_mac(block, mac)) {
    how = StationSlot::Known;
    return known;
  }
  // A zero MAC marks an entry never used, and such entries are taken before any that still hold an
  // old station.
  for (StationEntry& entry : block.stations)
    if (is_zero_mac(entry.mac.data())) {
      how = StationSlot::Fresh;
      return &entry;
    }
  for (StationEntry& entry : block.stations)
    if (entry.inUse == 0) {
      how = StationSlot::Reused;
      return &entry;
    }
  how = StationSlot::None;
  return nullptr;
}

bool can_be_station(Discovery& d, const std::uint8_t* mac) {
  return mac != nullptr && is_station_mac(mac) && !d.transport.is_own_mac(mac) &&
         std::memcmp(mac, d.current_nic().localMac.data(), 6) != 0;
}

std::int32_t add_or_refresh_station(Discovery& d, const std::uint8_t* mac) {
  if (!can_be_station(d, mac)) return 0;
  StationSlot how = StationSlot::None;
  StationEntry* entry = station_slot_for(d.current_block(), mac, how);
  if (entry == nullptr) return 0;

  DiscoveryState& s = d.state;
  if (how == StationSlot::Reused) *entry = StationEntry{};  // nothing of the old station stays
  // Only a new entry takes the MAC and a device type. A known entry keeps its type, which Turbo
  // identification may have set.
  if (how != StationSlot::Known) {
    copy_mac(entry->mac.data(), mac);
    entry->deviceType = s.local_adapter_is_av ? kDeviceAv : kDeviceHomePlug10;
  }
  // Every sighting restarts the countdown, so age_stations drops a station only after
  // missesTillDrop cycles with no sighting.
  entry->countdown = s.missesTillDrop;
  if (s.local_adapter_is_av) {
    entry->networkKey = s.avNetwork.nmk;
    set_fixed_text(entry->networkName, fixed_text(s.avNetwork.name));
  } else {
    // Only kHp10KeySize bytes of networkKey are written here.
    std::memcpy(entry->networkKey.data(), s.hp10Network.key.data(), kHp10KeySize);
    set_fixed_text(entry->networkName, fixed_text(s.hp10Network.name));
  }
  entry->inUse = 1;
  // A loaded state file may carry any count; it stops at the largest value.
  if (entry->sightings < std::numeric_limits<std::int32_t>::max()) entry->sightings += 1;
  // A reused entry was reset above, so its first sighting returns 1.
  return entry->sightings;
}

}  // namespace zv
