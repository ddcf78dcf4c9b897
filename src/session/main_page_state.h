#pragma once
// The main page's state that outlives a refresh and that the key and add-device
// operations write as well: the add-device operation's pending values, the NIC snapshot
// the refresh compares against and the flags of the rescan rules. No widgets here.

#include <array>
#include <cstdint>
#include <string>

#include "base/mac.h"
#include "transport/nic_record.h"

namespace zv {

// What the refresh last saw of one NIC.
struct NicSnapshot {
  std::int32_t present = 0;
  std::int32_t adapterKind = 0;
  MacAddress localMac{};
  bool operator==(const NicSnapshot&) const = default;
};

struct MainPageState {
  // Row of the local list to show selected.
  std::int32_t selectedLocalItem = 0;
  std::array<NicSnapshot, kMaxNics> nicSnapshot{};
  std::int32_t adapterSeenAtActivation = 0;
  std::int32_t noAdapterMessageShown = 0;

  // --- add-device operation (addingDevice itself is DiscoveryState::addingDevice: the
  // scan's NETWORK_INFO request reads it too) ---
  std::string pendingName;          // CP936 bytes, what the new record is named
  std::string pendingPasswordText;  // CP936 bytes, what its password column shows
  MacAddress pendingMac{};          // a station that already has a record; zero: none
  std::int32_t addWaitCount = 0;    // refreshes the operation has waited

  // Owned by the private network page: page activation may rescan.
  std::uint8_t activationRescanAllowed = 1;
  // Set by the network-key operations: a rescan that finds no adapter says nothing.
  std::uint8_t suppressNoAdapterMessage = 0;
  // No rescan has run since start; the private network page runs one when it is shown.
  std::uint8_t rescanPendingSinceStart = 1;
};

// Refreshes an add-device operation waits for its station before it gives up.
inline constexpr std::int32_t kAddWaitLimit = 10;

}  // namespace zv
