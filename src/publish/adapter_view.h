#pragma once
// One scan cycle as the outputs for other programs (MQTT, a Prometheus textfile) show it:
// the current NIC's local adapter and its stations, with UTF-8 texts, made from the
// station table and the device records.

#include <cstdint>
#include <string>
#include <vector>

#include "base/mac.h"
#include "discovery/discovery_state.h"

namespace zv {

struct AdapterView {
  MacAddress mac{};
  bool local = false;    // the adapter wired to the NIC
  std::string name;      // its device record's name, UTF-8; empty when it has no record
  std::string family;    // "AV", "AV 2400", "HomePlug 1.0", "Turbo", ...
  std::string chip;      // HomePlug AV chip, e.g. "QA-1300"; empty when unknown
  std::string firmware;  // version text, control characters made visible; may be empty
  bool up = false;       // in the station table now (the local adapter: found by the scan)
  std::uint16_t rateMbps = 0;  // whole Mbps; 0: no rate
  bool operator==(const AdapterView&) const = default;
};

struct CycleView {
  std::string nic;          // the current NIC's interface name
  std::int64_t timeMs = 0;  // wall time of the cycle, milliseconds since 1970 (UTC)
  std::vector<AdapterView> adapters;  // the local adapter first, then the stations in table order
};

// "<family> <chip>", or the family alone.
std::string adapter_model(const AdapterView& adapter);

// The view of NIC `nic` after a cycle. `adapterFound`: the cycle found the NIC's local
// adapter; without it the view has no adapter. Stations of the NIC's block that left the
// table but keep their MAC come with up false; the local adapter's MAC is never a station.
CycleView cycle_view(const DiscoveryState& state, int nic, std::string nicName, std::int64_t timeMs,
                     bool adapterFound);

}  // namespace zv
