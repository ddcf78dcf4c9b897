#pragma once
// A Discovery on a FuzzWire, its logs in a folder of the process's own (made once).

#include <filesystem>

#include "discovery/discovery.h"
#include "fuzz_wire.h"
#include "hpav/vendor_layer.h"
#include "transport/diagnostic_logs.h"

namespace zv::fuzz {

// A folder for what a harness writes, removed when the process ends normally.
const std::filesystem::path& scratch_folder();

struct FuzzDiscovery {
  explicit FuzzDiscovery(FuzzInput& input) : wire(input) {}

  FuzzWire wire;
  VendorLayer vendor{wire.transport};
  DiagnosticLogs logs{scratch_folder(), "zv-fuzz"};
  Discovery d{wire.transport, vendor, logs};
};

}  // namespace zv::fuzz
