#pragma once
// The HomePlug 1.0 management frames of the Turbo firmware upgrade (EtherType 0x887B, one
// entry, entry length byte 1 whatever follows). Fields inside the entries are big-endian.
//
//   request          entry bytes (frame offsets)                                  sent
//   loader reset     15 type 0x12, 16 length 1, 17 0x67                              18
//   module write     15 0x10, 16 1, 17 0x81, 18-19 data length + 10, 20-23 module,   1054
//                    24-27 offset, 28-29 data length, 30-1053 data, zeros after it
//   module command   15 0x10, 16 1, 17 code (0x82 commit, 0x84 verify), 18-19 4,       25
//                    20-23 value, 24 zero
//   checksum query   15 0x10, 16 1, 17 0x83, 18-19 8, 20-23 module, 24-27 length      28
//   hardware reset   15 0x10, 16 1, 17 0x7F, 18-19 zero                                20
//
// Replies: entry type 0x10 at 15, the command's code at 17, status at 20 (0 success);
// the checksum reply carries the adapter's checksum at 29-32 (big-endian).

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "base/mac.h"

namespace zv {

inline constexpr std::uint8_t kLoaderEntry = 0x10;
inline constexpr std::uint8_t kLoaderResetEntry = 0x12;
inline constexpr std::uint8_t kLoaderResetCode = 0x67;

enum LoaderCode : std::uint8_t {
  kLoaderWrite = 0x81,
  kLoaderCommit = 0x82,
  kLoaderChecksum = 0x83,
  kLoaderVerify = 0x84,
  kLoaderHardwareReset = 0x7F,
};

// Module codes (and the module flags of the commit command).
enum LoaderModule : std::uint32_t {
  kModuleIdentity = 0x10,
  kModuleParameters = 0x20,
  kModuleOptions = 0x80,
  kModuleImage = 0x100,
};

inline constexpr std::size_t kLoaderChunkSize = 1024;
inline constexpr std::size_t kLoaderFrameCapacity = 1054;
// The address the adapter's secondary loader answers at.
inline constexpr MacAddress kSecondaryLoaderMac{0x00, 0x04, 0x87, 0xFE, 0x11, 0x00};

using LoaderFrame = std::array<std::uint8_t, kLoaderFrameCapacity>;

// Each builder fills `frame` from its first byte and returns the length to send.
std::size_t build_loader_reset(LoaderFrame& frame, const MacAddress& source,
                               const MacAddress& destination);
// `data`: at most 1024 bytes (more is cut).
std::size_t build_module_write(LoaderFrame& frame, const MacAddress& source,
                               const MacAddress& destination, std::uint32_t module,
                               std::uint32_t offset, std::span<const std::uint8_t> data);
std::size_t build_module_command(LoaderFrame& frame, const MacAddress& source,
                                 const MacAddress& destination, LoaderCode code,
                                 std::uint32_t value);
std::size_t build_checksum_query(LoaderFrame& frame, const MacAddress& source,
                                 const MacAddress& destination, std::uint32_t module,
                                 std::uint32_t length);
std::size_t build_hardware_reset(LoaderFrame& frame, const MacAddress& source,
                                 const MacAddress& destination);

// The loader's checksum: NOT of the XOR of the data's little-endian 32-bit words, a last
// partial word completed with zero bytes.
std::uint32_t loader_checksum(std::span<const std::uint8_t> data);

}  // namespace zv
