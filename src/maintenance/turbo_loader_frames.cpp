/*
 * Fills HomePlug 1.0 loader frames for the Turbo upgrade. begin zeroes the whole frame, writes the
 * header and the single entry's type and length byte, and returns a writer placed at byte 17. Each
 * builder then appends its code and big-endian fields through that writer. The returned length is
 * 17 plus what the writer wrote, so zero bytes beyond it are never sent. loader_checksum computes
 * the value that a checksum reply is compared against.
 */
#include "maintenance/turbo_loader_frames.h"

#include <algorithm>

#include "base/bytes.h"
#include "transport/frame_helpers.h"

namespace zv {

namespace {

constexpr std::size_t kEntriesAt = 17;
constexpr std::uint8_t kEntryCount = 1;
constexpr std::uint8_t kEntryLengthByte = 1;  // what the adapter expects, not the real length

// Header, entry count, entry type and length byte; the writer stands at byte 17.
ByteWriter begin(LoaderFrame& frame, const MacAddress& source, const MacAddress& destination,
                 std::uint8_t entryType) {
  // Zeroing all 1054 bytes leaves nothing from an earlier frame when a buffer is reused.
  frame.fill(0);
  build_hp10_header(frame.data(), source.data(), destination.data());
  frame[14] = kEntryCount;
  frame[15] = entryType;
  frame[16] = kEntryLengthByte;
  ByteWriter writer(std::span<std::uint8_t>(frame).subspan(kEntriesAt));
  return writer;
}

std::size_t sent_length(const ByteWriter& writer) { return kEntriesAt + writer.position(); }

}  // namespace

std::size_t build_loader_reset(LoaderFrame& frame, const MacAddress& source,
                               const MacAddress& destination) {
  ByteWriter w = begin(frame, source, destination, kLoaderResetEntry);
  w.u8(kLoaderResetCode);
  return sent_length(w);
}

std::size_t build_module_write(LoaderFrame& frame, const MacAddress& source,
                               const MacAddress& destination, std::uint32_t module,
                               std::uint32_t offset, std::span<const std::uint8_t> data) {
  // Data over 1024 bytes is cut; the declared entry length adds the 10 bytes of module, offset and
  // length fields.
  const auto length = static_cast<std::uint16_t>(std::min(data.size(), kLoaderChunkSize));
  ByteWriter w = begin(frame, source, destination, kLoaderEntry);
  w.u8(kLoaderWrite);
  w.be16(static_cast<std::uint16_t>(length + 10));
  w.be32(module);
  w.be32(offset);
  w.be16(length);
  w.write(data.data(), length);
  // Short chunks are padded to 1024 bytes, so every write sends 17 + 1 + 2 + 4 + 4 + 2 + 1024 =
  // 1054 bytes.
  w.zeros(kLoaderChunkSize - length);
  return sent_length(w);
}

std::size_t build_module_command(LoaderFrame& frame, const MacAddress& source,
                                 const MacAddress& destination, LoaderCode code,
                                 std::uint32_t value) {
  ByteWriter w = begin(frame, source, destination, kLoaderEntry);
  w.u8(code);
  w.be16(4);
  w.be32(value);
  // The trailing zero makes the command 17 + 1 + 2 + 4 + 1 = 25 bytes.
  w.u8(0);
  return sent_length(w);
}

std::size_t build_checksum_query(LoaderFrame& frame, const MacAddress& source,
                                 const MacAddress& destination, std::uint32_t module,
                                 std::uint32_t length) {
  ByteWriter w = begin(frame, source, destination, kLoaderEntry);
  w.u8(kLoaderChecksum);
  w.be16(8);
  w.be32(module);
  w.be32(length);
  return sent_length(w);
}

std::size_t build_hardware_reset(LoaderFrame& frame, const MacAddress& source,
                                 const MacAddress& destination) {
  ByteWriter w = begin(frame, source, destination, kLoaderEntry);
  w.u8(kLoaderHardwareReset);
  w.be16(0);
  return sent_length(w);
}

std::uint32_t loader_checksum(std::span<const std::uint8_t> data) {
  std::uint32_t sum = 0;
  std::size_t i = 0;
  // Whole words come first. With 6 bytes, bytes 0 to 3 form one word, and bytes 4 and 5 followed
  // by two zeros form the last word.
  for (; i + 4 <= data.size(); i += 4) sum ^= get_le32(data.data() + i);
  std::uint8_t last[4] = {};
  std::copy(data.begin() + static_cast<std::ptrdiff_t>(i), data.end(), last);
  if (i < data.size()) sum ^= get_le32(last);
  // Empty data gives the complement of 0, which is 0xFFFFFFFF.
  return ~sum;
}

}  // namespace zv
