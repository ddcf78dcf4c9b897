#pragma once
// The device record table (the first deviceCount entries of RecordTables::deviceRecords):
// lookups, new records and purging. Indexes are 1-based; 0 means none. The callers save
// the state.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/mac.h"
#include "language/marked_text.h"
#include "records/record_tables.h"

namespace zv {

// The first record among the deviceCount in use whose mac equals `mac`.
int find_device_by_mac(const RecordTables& s, const std::uint8_t* mac);
// The first record whose mac, as "%02X:%02X:%02X:%02X:%02X:%02X", equals `text`.
int find_device_by_mac_text(const RecordTables& s, std::string_view text);
// The first record whose name equals `name` exactly (byte for byte, case-sensitive).
int find_device_by_name(const RecordTables& s, std::string_view name);
// The first record whose key agrees with `key` in its first 8 bytes; on a match its
// network name is copied into networkNameBuffer. `technology` ("AV" or "Turbo") does not
// change the comparison. `key` must hold 8 bytes.
int find_network_by_key(RecordTables& s, const std::uint8_t* key, std::string_view technology);

// The first free default name, CP936 bytes: "设备 N" with N = deviceCount + 1, or when a
// record has that name, the first N = 1, 2, 3, ... that none has.
std::string make_default_device_name(const RecordTables& s);

// Appends a record for `mac` with the default name (the rest zero). Returns its index, or
// 0 when all 32 records are in use.
int create_device_record(RecordTables& s, const MacAddress& mac);

// Removes every record whose mac is all zero; returns how many.
int purge_empty_device_records(RecordTables& s);

// All 32 records are in use: a new station gets none until one is deleted.
bool device_records_full(const RecordTables& s);
// What the window and the command line say when a device needs a record and none can be
// made (caption "注意!", warning icon): where to delete one.
inline constexpr const char* kRecordTableFullText =
    N_("已保存32个设备，无法再保存新设备的名称和密码。请在“诊断”页面选中不再使用的设备，点击“删除”后重试.");

// A listed station answered: its record takes the time (seconds since 1970) and the
// network name it was seen on (CP936).
void note_device_seen(DeviceRecord& record, std::string_view networkName, std::int64_t now);

}  // namespace zv
