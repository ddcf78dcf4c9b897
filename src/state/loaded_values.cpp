/*
 * Repairs a just-loaded StateFile in place. Each field is replaced or clamped into the range the
 * program writes, and nothing is rejected, so a damaged file still loads with usable values.
 */
#include "state/loaded_values.h"

#include <algorithm>
#include <cmath>

namespace zv {

namespace {

constexpr std::int8_t kMaxCountdown = 10;
constexpr std::int32_t kMaxColumnWidth = 4096;

double safe_rate(double rate) {
  // A value out of range is replaced, not clamped: NaN, -1 and 150000 all become 0.
  return std::isfinite(rate) && rate >= 0.0 && rate <= kMaxLoadedRateMbps ? rate : 0.0;
}

void make_rate_safe(RateRecord& rate) {
  rate.current = safe_rate(rate.current);
  rate.lowest = safe_rate(rate.lowest);
  rate.highest = safe_rate(rate.highest);
  // Any nonzero value becomes 1.
  rate.changed = rate.changed != 0 ? 1 : 0;
}

std::int32_t flag(std::int32_t value) { return value != 0 ? 1 : 0; }

void make_station_safe(StationEntry& entry) {
  entry.inUse = flag(entry.inUse);
  const std::int8_t countdown = entry.countdown;
  // For example, -3 becomes 0 and 99 becomes 10.
  entry.countdown = std::clamp<std::int8_t>(countdown, 0, kMaxCountdown);
  const std::int32_t type = entry.deviceType;
  // Any type other than these four becomes 0.
  if (type != kDeviceHomePlug10 && type != kDeviceTurbo && type != kDeviceAv && type != kDeviceAv2400)
    entry.deviceType = 0;
  entry.typeChanged = entry.typeChanged != 0 ? 1 : 0;
  make_rate_safe(entry.rate);
}

void make_layout_safe(ListLayout& layout) {
  const ListLayout defaults;
  std::array<bool, kDeviceListColumns> seen{};
  bool isOrder = true;
  // One out-of-range or repeated entry, as in {0,1,1,3,4}, resets the whole order to the defaults.
  for (const std::int32_t column : layout.columnOrder) {
    if (column < 0 || column >= kDeviceListColumns || seen[static_cast<std::size_t>(column)]) {
      isOrder = false;
      break;
    }
    seen[static_cast<std::size_t>(column)] = true;
  }
  if (!isOrder) layout.columnOrder = defaults.columnOrder;
  // Each width is checked and reset on its own; the other widths are kept.
  for (std::size_t i = 0; i < layout.columnWidths.size(); ++i)
    if (layout.columnWidths[i] < 0 || layout.columnWidths[i] > kMaxColumnWidth)
      layout.columnWidths[i] = defaults.columnWidths[i];
  if (layout.sortColumn < 0 || layout.sortColumn >= kDeviceListColumns) layout.sortColumn = defaults.sortColumn;
}

}  // namespace

void make_loaded_values_safe(StateFile& state) {
  for (StationBlock& block : state.stationBlocks) {
    block.localPresent = flag(block.localPresent);
    const std::int32_t kind = block.localKind;
    // An unknown adapter kind falls back to generic instead of being dropped.
    if (kind < kAdapterGeneric || kind > kAdapterAv2400) block.localKind = kAdapterGeneric;
    const std::int32_t count = block.stationCount;
    // For example, a stored count of 40 becomes kStationsPerNic, and -1 becomes 0.
    block.stationCount = std::clamp(count, 0, kStationsPerNic);
    make_rate_safe(block.nicRate);
    for (StationEntry& entry : block.stations) make_station_safe(entry);
  }
  for (DeviceRecord& record : state.deviceRecords) {
    const std::int64_t seen = record.lastSeen;
    // A negative time or one past year 9999 becomes 0.
    if (seen < 0 || seen > kMaxLoadedTime) record.lastSeen = 0;
  }
  make_layout_safe(state.layout);
}

}  // namespace zv
