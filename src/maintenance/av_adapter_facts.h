#pragma once
// What the HomePlug AV upgrade must know of the adapter it writes to, asked of that adapter
// itself when the upgrade starts: its chip (which decides the transfer) and whether it
// keeps its firmware in flash. Nothing from an earlier scan of another NIC counts.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/mac.h"
#include "hpav/vendor_layer.h"
#include "transport/transport.h"

namespace zv {

struct AvAdapterFacts {
  int nic = 0;
  MacAddress nicMac{};      // the source of every request
  MacAddress adapterMac{};  // the local adapter written to
  std::int32_t adapterKind = 0;
  std::uint8_t chipCode = 0;
  std::string chipName;     // empty for a chip code outside the table
  bool hasFlash = false;
};

// READ_DEVICE_BLOCK answer codes.
inline constexpr std::uint8_t kDeviceBlockFlash = 0;
inline constexpr std::uint8_t kDeviceBlockFailed = 1;
inline constexpr std::uint8_t kDeviceBlockNoFlash = 16;

// Transfer options: "QA-1000" and "QB-2400" 0x23 with flash, 0x22 without; any other chip
// 0x13 with flash, 0 (memory path) without.
std::uint32_t av_upgrade_options(std::string_view chipName, bool hasFlash);

enum class ProbeResult {
  Answered,   // the adapter gave a known answer
  NoAnswer,   // no NIC address, nothing from it within the wait, answer code 1, or an
              // unknown code
  NotBuilt,   // the request could not be built
};

// probe_flash: READ_DEVICE_BLOCK from NIC `nic` to `adapter`, answered by that adapter
// within 100 ms. Answer code 0 → hasFlash true, 16 → false; both Answered. Code 1 and any
// code this system does not know leave hasFlash alone and count as NoAnswer.
ProbeResult probe_flash(Transport& transport, VendorLayer& vendor, int nic,
                        const MacAddress& adapter, bool& hasFlash);

// GET_VERSION from NIC `nic` to `adapter`, answered by it within 100 ms: its chip code.
ProbeResult ask_chip_code(Transport& transport, VendorLayer& vendor, int nic,
                          const MacAddress& adapter, std::uint8_t& chipCode);

}  // namespace zv
