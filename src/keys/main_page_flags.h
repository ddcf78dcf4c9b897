#pragma once
// The main page's add-device and rescan flags that the key operations write.

#include <cstdint>
#include <string>

#include "base/mac.h"

namespace zv {

struct MainPageState {
  std::string pendingName;
  std::string pendingPasswordText;
  MacAddress pendingMac{};
  std::int32_t addWaitCount = 0;
  std::uint8_t activationRescanAllowed = 1;
  std::uint8_t suppressNoAdapterMessage = 0;
  std::uint8_t rescanPendingSinceStart = 1;
};

}  // namespace zv
