/*
 * Converts the state file to bytes and back. Encoding writes version 306, currentNic, the raw
 * station table, deviceCount, that many raw DeviceRecords and the 12 layout integers, in file
 * order, through ByteWriter. Decoding reads the same sequence through ByteReader, checks each item
 * and stops at the first fault. Each int32 is stored as the little-endian bit pattern of its
 * unsigned value.
 */
#include "state/state_file_format.h"

#include "base/bytes.h"
#include "state/loaded_values.h"

namespace zv {
namespace {

// The bits are reinterpreted, so bytes FF FF FF FF read as -1. On a short read `value` is left
// untouched.
bool read_i32(ByteReader& reader, std::int32_t& value) {
  std::uint32_t raw = 0;
  if (!reader.le32(raw)) return false;
  value = static_cast<std::int32_t>(raw);
  return true;
}

// Stops at the first short integer: earlier elements keep what was read, and later ones keep their
// previous values.
template <std::size_t N>
bool read_i32s(ByteReader& reader, std::array<std::int32_t, N>& values) {
  for (auto& value : values)
    if (!read_i32(reader, value)) return false;
  return true;
}

}  // namespace

std::vector<std::uint8_t> encode_state_file(std::int32_t currentNic, const StationTable& stationBlocks,
                                            std::int32_t deviceCount,
                                            const DeviceRecordTable& deviceRecords,
                                            const ListLayout& layout) {
  // This check bounds both the vector size and the number of record bytes copied below.
  if (deviceCount < 1 || deviceCount > kMaxDeviceRecords) return {};
  // For example, a deviceCount of 2 gives 131988 + 2 × 198 = 132384 bytes, exactly what the writes
  // below fill.
  std::vector<std::uint8_t> bytes(state_file_size(deviceCount));
  ByteWriter writer(bytes);
  const auto i32 = [&writer](std::int32_t v) { writer.le32(static_cast<std::uint32_t>(v)); };
  i32(kStateFileVersion);
  i32(currentNic);
  // The table and the records are copied as their in-memory bytes, so the file layout follows the
  // structs' layout.
  writer.write(stationBlocks.data(), sizeof(StationTable));
  i32(deviceCount);
  // Only the first deviceCount records are stored; the rest of the table is not written.
  writer.write(deviceRecords.data(), sizeof(DeviceRecord) * static_cast<std::size_t>(deviceCount));
  for (const std::int32_t v : layout.columnOrder) i32(v);
  for (const std::int32_t v : layout.columnWidths) i32(v);
  i32(layout.sortDirection);
  i32(layout.sortColumn);
  return bytes;
}

// state.version is not used: the bytes always carry kStateFileVersion.
std::vector<std::uint8_t> encode_state_file(const StateFile& state) {
  return encode_state_file(state.currentNic, state.stationBlocks, state.deviceCount,
                           state.deviceRecords, state.layout);
}

StateFileFault decode_state_file(std::span<const std::uint8_t> bytes, StateFile& state) {
  ByteReader reader(bytes);
  if (!read_i32(reader, state.version)) return StateFileFault::ShortRead;
  // Checked before anything else is read, so any later version passes.
  if (state.version < kStateFileVersion) return StateFileFault::OldVersion;
  if (!read_i32(reader, state.currentNic)) return StateFileFault::ShortRead;
  if (state.currentNic < 0) return StateFileFault::NegativeCurrentNic;
  // A currentNic that is too large is clamped rather than treated as a fault: for example, 12
  // becomes kMaxNics - 1.
  if (state.currentNic > kMaxNics - 1) state.currentNic = kMaxNics - 1;
  if (!reader.read(state.stationBlocks.data(), sizeof(StationTable))) return StateFileFault::ShortRead;
  if (!read_i32(reader, state.deviceCount)) return StateFileFault::ShortRead;
  if (state.deviceCount < 1 || state.deviceCount > kMaxDeviceRecords) {
    // A rejected count is zeroed, so `state` never holds an out-of-range count.
    state.deviceCount = 0;
    return StateFileFault::BadDeviceCount;
  }
  // The count was checked above, which keeps this copy within deviceRecords.
  if (!reader.read(state.deviceRecords.data(),
                   sizeof(DeviceRecord) * static_cast<std::size_t>(state.deviceCount)))
    return StateFileFault::ShortRead;
  if (!read_i32s(reader, state.layout.columnOrder) || !read_i32s(reader, state.layout.columnWidths) ||
      !read_i32(reader, state.layout.sortDirection) || !read_i32(reader, state.layout.sortColumn))
    return StateFileFault::ShortRead;
  // This is reached only after every item was read.
  make_loaded_values_safe(state);
  return StateFileFault::None;
}

}  // namespace zv

