/*
 * Builds name lookups: each returned closure owns a copy of the device records, scans them in
 * order per MAC and converts the first match's name from CP936 to UTF-8.
 */
#include "history/device_names.h"

#include <algorithm>
#include <vector>

#include "records/fixed_text.h"
#include "state/cp936_text.h"

namespace zv {

NameOf names_of_records(std::span<const DeviceRecord> records) {
  return [copy = std::vector<DeviceRecord>(records.begin(), records.end())](const MacAddress& mac) {
    for (const DeviceRecord& record : copy)
      if (record.mac == mac) return cp936_to_utf8(fixed_text(record.name));
    return std::string();
  };
}

NameOf names_of_records(const DiscoveryState& state) {
  // A negative or too large deviceCount is clamped to 0..kMaxDeviceRecords.
  const auto count = static_cast<std::size_t>(std::clamp(state.deviceCount, 0, kMaxDeviceRecords));
  return names_of_records(std::span<const DeviceRecord>(state.deviceRecords.data(), count));
}

}  // namespace zv
