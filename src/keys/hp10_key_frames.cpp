/*
 * Builds HomePlug 1.0 key frames in the caller's 60-byte buffer. start zeroes the buffer, writes
 * the header and the entry count at offset 14, and returns a writer placed at offset 15 for the
 * entries. Each builder returns a fixed length rather than the writer's end position.
 */
#include "keys/hp10_key_frames.h"

#include <algorithm>

#include "base/bytes.h"
#include "base/mac.h"
#include "transport/frame_helpers.h"
#include "transport/management_filter.h"

namespace zv {

namespace {

// 15 bytes up to the entries, 11 for the set-key entry (type, length, select, 8 key bytes) and 5
// for the parameter entry; with no parameters, bytes 26 to 30 stay zero.
constexpr std::size_t kSetKeyFrameLength = 31;
// 15 + 5: one parameter entry of type, length and three bytes.
constexpr std::size_t kParametersFrameLength = 20;
// 15 + 12 for the 0x14 entry, then 2 for the EtherType, 1 for the count and 11 for the embedded
// set-key entry.
constexpr std::size_t kTurboRemoteFrameLength = 41;
constexpr std::uint8_t kKeySize = 8;
constexpr std::uint8_t kTurboHandoverSelect = 1;

ByteWriter start(Hp10KeyFrame& frame, const std::uint8_t* source, const std::uint8_t* destination,
                 std::uint8_t entries) {
  frame.fill(0);
  build_hp10_header(frame.data(), source, destination);
  // The entry count sits between the header and the first entry.
  frame[14] = entries;
  return ByteWriter(std::span<std::uint8_t>(frame).subspan(15));
}

void set_key_entry(ByteWriter& out, std::uint8_t keySelect, const std::uint8_t* key8) {
  out.u8(kEntrySetKey);
  // The length counts the key select byte and the 8 key bytes (9), not the type and length bytes.
  out.u8(1 + kKeySize);
  out.u8(keySelect);
  out.write(key8, kKeySize);
}

}  // namespace

std::size_t build_set_key_frame(Hp10KeyFrame& frame, const std::uint8_t* source,
                                const std::uint8_t* destination, std::uint8_t keySelect,
                                const std::uint8_t* key8, const Hp10Parameters* parameters) {
  ByteWriter out = start(frame, source, destination, parameters != nullptr ? 2 : 1);
  set_key_entry(out, keySelect, key8);
  if (parameters != nullptr) {
    out.u8(kEntryParameters);
    out.u8(static_cast<std::uint8_t>(parameters->size()));
    out.write(parameters->data(), parameters->size());
  }
  return kSetKeyFrameLength;
}

std::size_t build_parameters_frame(Hp10KeyFrame& frame, const std::uint8_t* source,
                                   const std::uint8_t* destination, const Hp10Parameters& parameters) {
  ByteWriter out = start(frame, source, destination, 1);
  out.u8(kEntryParameters);
  out.u8(static_cast<std::uint8_t>(parameters.size()));
  out.write(parameters.data(), parameters.size());
  return kParametersFrameLength;
}

std::size_t build_turbo_remote_set_key_frame(Hp10KeyFrame& frame, const std::uint8_t* source,
                                             const std::uint8_t* deviceKey8,
                                             const std::uint8_t* networkKey8) {
  ByteWriter out = start(frame, source, kBroadcastMac.data(), 1);
  out.u8(kEntryTurboRemoteSetKey);
  // 10 counts the 01 00 bytes and the device key; the embedded frame that follows is outside it.
  out.u8(2 + kKeySize);
  out.u8(0x01);
  out.u8(0x00);
  out.write(deviceKey8, kKeySize);
  // The embedded set-key frame starts at offset 27 with its EtherType.
  out.be16(kEtherTypeHomePlug10);
  out.u8(1);
  set_key_entry(out, kTurboHandoverSelect, networkKey8);
  return kTurboRemoteFrameLength;
}

}  // namespace zv
