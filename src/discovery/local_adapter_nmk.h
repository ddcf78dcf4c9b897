#pragma once
// Reading the network membership key a HomePlug AV local adapter holds, from its
// parameter block.

#include <cstdint>
#include <span>

#include "discovery/discovery.h"

namespace zv {

// Room for the parameter block being read: 15560 bytes is its only valid length.
inline constexpr std::size_t kLocalParameterBlockCapacity = 15560;

// Reads the parameter block of `localAdapterMac` through the current NIC chunk by chunk
// (READ_MODULE, module 2) and, when the block passes pib_validate with 0 or 3, copies its
// NMK into `nmk`. A chunk whose answer does not come within 100 ms is asked for again
// (three tries in all); a read that still breaks off, or a block that fails the check,
// is read again from the start (three reads at most). Returns 1 once a whole block
// arrived (also when the last one failed the check; `nmk` is then unchanged); -1 when
// the NIC's address is zero, the transfer did not start, a chunk's answer did not come
// in three tries on the last read, or the block would not fit the buffer.
int read_local_nmk(Discovery& d, const std::uint8_t* localAdapterMac,
                   std::span<std::uint8_t, 16> nmk);

enum class NmkRead {
  Read,          // the block passed its check; `nmk` holds its key
  BlockRefused,  // the whole block arrived but failed its check; `nmk` unchanged
  Failed,        // as read_local_nmk's -1; `nmk` unchanged
};
// read_local_nmk telling apart a block that failed its check: an operation that writes
// the key back later must only use one that was really read.
NmkRead read_local_nmk_checked(Discovery& d, const std::uint8_t* localAdapterMac,
                               std::span<std::uint8_t, 16> nmk);

}  // namespace zv
