/*
 * Works on the device record table: lookups by MAC, MAC text, name and key, new records with a
 * free default name, purging zeroed records and stamping a sighting. Every scan is bounded by
 * records_in_use, which clamps the stored deviceCount to 0..kMaxDeviceRecords. A corrupt count
 * therefore never reads past the array. Default names join a word with a number. The word is the
 * program's translation when that is plain ASCII, otherwise the CP936 bytes.
 */
#include "records/device_records.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "language/translation.h"
#include "records/fixed_text.h"

namespace zv {

namespace {

// "设备" in CP936, the records' code page.
constexpr const char* kDeviceWordCp936 = "\xC9\xE8\xB1\xB8";

// The word of new default names in the program's language. Records keep CP936, so a
// translation is taken only when it is plain ASCII (the same in both code pages).
std::string device_word() {
  // A translation with any byte of 0x80 or above is not used, since only ASCII reads the same in
  // CP936 records.
  const std::string_view word = translate("设备");
  const bool ascii = std::all_of(word.begin(), word.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  return ascii ? std::string(word) : std::string(kDeviceWordCp936);
}

// deviceCount comes from a file; never trust it beyond the table.
int records_in_use(const RecordTables& s) {
  // A stored -3 yields 0, and a count above the table yields kMaxDeviceRecords.
  return std::clamp(s.deviceCount, 0, kMaxDeviceRecords);
}

std::string default_name(int number) {
  char text[32];
  // %hd with the short cast prints the number as a signed 16-bit value; word W with number 5 gives
  // "W 5".
  std::snprintf(text, sizeof text, "%s %hd", device_word().c_str(), static_cast<short>(number));
  return text;
}

}  // namespace

int find_device_by_mac(const RecordTables& s, const std::uint8_t* mac) {
  if (mac == nullptr) return 0;
  for (int i = 0; i < records_in_use(s); ++i)
    if (std::memcmp(s.deviceRecords[i].mac.data(), mac, 6) == 0) return i + 1;
  return 0;
}

int find_device_by_mac_text(const RecordTables& s, std::string_view text) {
  for (int i = 0; i < records_in_use(s); ++i)
    if (format_mac(s.deviceRecords[i].mac) == text) return i + 1;
  return 0;
}

int find_device_by_name(const RecordTables& s, std::string_view name) {
  for (int i = 0; i < records_in_use(s); ++i)
    if (fixed_text(s.deviceRecords[i].name) == name) return i + 1;
  return 0;
}

int find_network_by_key(RecordTables& s, const std::uint8_t* key, std::string_view /*technology*/) {
  if (key == nullptr) return 0;
  for (int i = 0; i < records_in_use(s); ++i) {
    const DeviceRecord& record = s.deviceRecords[i];
    // Only kHp10KeySize bytes are compared, whatever the technology.
    if (std::memcmp(record.key.data(), key, kHp10KeySize) != 0) continue;
    // Overwrites the shared buffer with the matched record's network name; when nothing matches,
    // the buffer is left untouched.
    set_fixed_text(s.networkNameBuffer, fixed_text(record.networkName));
    return i + 1;
  }
  return 0;
}

std::string make_default_device_name(const RecordTables& s) {
  // With 3 records the first try is number 4. Only if a record already holds that name does the
  // search restart at 1.
  std::string candidate = default_name(records_in_use(s) + 1);
  // At most 32 names are taken, so this ends by 33.
  for (int k = 1; find_device_by_name(s, candidate) != 0; ++k) candidate = default_name(k);
  return candidate;
}

int create_device_record(RecordTables& s, const MacAddress& mac) {
  const int count = records_in_use(s);
  // A full table is refused before any name is made.
  if (count >= kMaxDeviceRecords) return 0;
  const std::string name = make_default_device_name(s);
  DeviceRecord& record = s.deviceRecords[count];
  // Resets the slot so that nothing from its earlier contents remains; only mac and name are then
  // set.
  record = DeviceRecord{};
  record.mac = mac;
  set_fixed_text(record.name, name);
  // Stores the clamped count plus one, which also replaces an out-of-range deviceCount.
  s.deviceCount = count + 1;
  return s.deviceCount;
}

int purge_empty_device_records(RecordTables& s) {
  const int count = records_in_use(s);
  const auto end = s.deviceRecords.begin() + count;
  // stable_partition keeps the surviving records in their original order. Only records after a
  // removed one move to lower indexes.
  const auto kept = std::stable_partition(s.deviceRecords.begin(), end, [](const DeviceRecord& r) {
    return !is_zero_mac(r.mac.data());
  });
  // The vacated tail is zeroed so slots past the new deviceCount hold no old data.
  std::fill(kept, end, DeviceRecord{});
  s.deviceCount = static_cast<int>(kept - s.deviceRecords.begin());
  // Counted against the clamped count: 5 in use with 2 zero MACs leaves 3 and returns 2.
  return count - s.deviceCount;
}

bool device_records_full(const RecordTables& s) { return records_in_use(s) >= kMaxDeviceRecords; }

void note_device_seen(DeviceRecord& record, std::string_view networkName, std::int64_t now) {
  // Only the network name and the time of the last sighting change; the rest of the record is
  // kept.
  set_fixed_text(record.networkName, networkName);
  record.lastSeen = now;
}

}  // namespace zv
