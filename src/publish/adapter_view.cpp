/*
 * Builds the published view of one NIC's cycle from the discovery state: the local adapter first,
 * described from its station block, then each station with a nonzero MAC other than the local one.
 * Names come from device records converted from CP936 to UTF-8, families from the device type, and
 * firmware and chip from the version text. Local adapter kinds are mapped to device types, and
 * when no type applies the family falls back to "USB" or "Adapter".
 */
#include "publish/adapter_view.h"

#include <algorithm>
#include <span>

#include "base/printable_text.h"
#include "discovery/chip_table.h"
#include "history/history_csv.h"
#include "history/link_history.h"
#include "records/device_records.h"
#include "records/fixed_text.h"
#include "state/cp936_text.h"

namespace zv {
namespace {

bool is_av_type(std::int32_t type) { return type == kDeviceAv || type == kDeviceAv2400; }

// The device type a local adapter kind stands for; 0 for kinds no station has.
std::int32_t type_of_local_kind(std::int32_t kind) {
  switch (kind) {
    case kAdapterAvFirstFamily: return kDeviceAv;
    case kAdapterAv2400: return kDeviceAv2400;
    case kAdapterHomePlug10: return kDeviceHomePlug10;
    case kAdapterTurbo: return kDeviceTurbo;
    default: return 0;
  }
}

std::string family_of(std::int32_t type, std::int32_t localKind) {
  if (type != 0) return device_type_text(static_cast<std::uint8_t>(type));
  return localKind == kAdapterUsb ? "USB" : "Adapter";
}

std::string record_name(const DiscoveryState& state, const MacAddress& mac) {
  const int index = find_device_by_mac(state, mac.data());
  // The result of find_device_by_mac is used as a 1-based index: anything outside
  // 1..kMaxDeviceRecords gives an empty name, and index 1 reads record 0.
  if (index < 1 || index > kMaxDeviceRecords) return {};
  return cp936_to_utf8(fixed_text(state.deviceRecords[static_cast<std::size_t>(index - 1)].name));
}

// The firmware text of an adapter of `type` and its chip, read off the chip-named text.
void set_firmware(AdapterView& view, std::int32_t type, std::string_view text) {
  if (type == kDeviceHomePlug10) return;  // no version to ask for
  view.firmware = control_pictures(text);
  // Only AV types get a chip name; others keep the chip empty, so adapter_model shows the family
  // alone.
  if (is_av_type(type)) view.chip = chip_name_of_version(text);
}

}  // namespace

std::string adapter_model(const AdapterView& adapter) {
  return adapter.chip.empty() ? adapter.family : adapter.family + " " + adapter.chip;
}

CycleView cycle_view(const DiscoveryState& state, int nic, std::string nicName, std::int64_t timeMs,
                     bool adapterFound) {
  CycleView view{std::move(nicName), timeMs, {}};
  if (nic < 0 || nic >= kMaxNics) return view;
  const StationBlock& block = state.stationBlocks[static_cast<std::size_t>(nic)];
  const MacAddress localMac = block.localMac;
  // No adapter found, an absent local flag or an all-zero local MAC yields a view with the NIC
  // name and time but no adapters.
  if (!adapterFound || block.localPresent == 0 || is_zero_mac(localMac.data())) return view;

  AdapterView local;
  local.mac = localMac;
  local.local = true;
  local.name = record_name(state, localMac);
  const std::int32_t kind = block.localKind;
  const std::int32_t localType = type_of_local_kind(kind);
  local.family = family_of(localType, kind);
  const TurboAdapterTexts& turbo = state.turboAdapters[static_cast<std::size_t>(nic)];
  // A Turbo adapter's version comes from the per-NIC Turbo texts; every other kind uses the
  // block's firmware field.
  set_firmware(local, localType,
               localType == kDeviceTurbo ? fixed_text(turbo.versionText) : fixed_text(block.firmwareVersion));
  local.up = true;
  // A HomePlug 1.0 or Turbo adapter reports the average rate of its stations; an AV one none.
  if (localType == kDeviceHomePlug10 || localType == kDeviceTurbo) local.rateMbps = whole_mbps(block.nicRate.current);
  view.adapters.push_back(std::move(local));

  for (const StationEntry& entry : block.stations) {
    const MacAddress mac = entry.mac;
    if (is_zero_mac(mac.data()) || mac == localMac) continue;
    AdapterView station;
    station.mac = mac;
    station.name = record_name(state, mac);
    const std::int32_t type = entry.deviceType;
    // A device type outside 0..255 counts as 0, because device_type_text takes a byte; with
    // kAdapterGeneric that makes the family "Adapter".
    station.family = family_of(type >= 0 && type <= 255 ? type : 0, kAdapterGeneric);
    set_firmware(station, type, fixed_text(entry.firmwareVersion));
    station.up = entry.inUse != 0;
    // A station not in use keeps its entry but publishes rate 0.
    station.rateMbps = station.up ? whole_mbps(entry.rate.current) : 0;
    view.adapters.push_back(std::move(station));
  }
  return view;
}

}  // namespace zv
