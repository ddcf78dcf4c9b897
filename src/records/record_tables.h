#pragma once
// The tables the scans fill and the state file keeps: every NIC's station block and the
// device records. Discovery owns them as part of its state; persistence and the record
// lookups see nothing but this.

#include <array>
#include <cstdint>

#include "records/station_records.h"

namespace zv {

struct RecordTables {
  StationTable stationBlocks{};
  DeviceRecordTable deviceRecords{};
  std::int32_t deviceCount = 0;  // records in use: always the first deviceCount
  // The network name find_network_by_key found last.
  std::array<char, 52> networkNameBuffer{};
};

}  // namespace zv
