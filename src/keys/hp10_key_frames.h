#pragma once
// The HomePlug 1.0 frames that set keys (EtherType 0x887B, entries from offset 14):
//   0x04 set key, length 9: key select, 8 key bytes;
//   0x1F parameters, length 3: three parameter bytes;
//   0x14 Turbo remote set key, length 10: 01 00, the station's 8-byte device key, and
//        behind it an embedded 88 7B, count 1, 0x04 entry with key select 1 and the key.
// Builders only fill the caller's frame (zeroed first) and return the length to send;
// send_frame pads to the Ethernet minimum.

#include <array>
#include <cstddef>
#include <cstdint>

namespace zv {

using Hp10KeyFrame = std::array<std::uint8_t, 60>;
using Hp10Parameters = std::array<std::uint8_t, 3>;

inline constexpr std::uint8_t kEntrySetKey = 0x04;
inline constexpr std::uint8_t kEntryTurboRemoteSetKey = 0x14;
inline constexpr std::uint8_t kEntryParameters = 0x1F;

// One 0x04 entry, followed by a 0x1F entry when `parameters` is given (count 2). 31 bytes
// either way (the frame ends after where the parameter entry would be).
std::size_t build_set_key_frame(Hp10KeyFrame& frame, const std::uint8_t* source,
                                const std::uint8_t* destination, std::uint8_t keySelect,
                                const std::uint8_t* key8, const Hp10Parameters* parameters);
// One 0x1F entry: 20 bytes.
std::size_t build_parameters_frame(Hp10KeyFrame& frame, const std::uint8_t* source,
                                   const std::uint8_t* destination, const Hp10Parameters& parameters);
// The Turbo handover to the broadcast address: 41 bytes.
std::size_t build_turbo_remote_set_key_frame(Hp10KeyFrame& frame, const std::uint8_t* source,
                                             const std::uint8_t* deviceKey8,
                                             const std::uint8_t* networkKey8);

}  // namespace zv
