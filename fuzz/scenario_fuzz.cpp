// The scenario reader on any text: a document it takes must build a simulated network.

#include <cstdint>
#include <string_view>

#include "base/virtual_clock.h"
#include "sim/scenario.h"
#include "sim/simulated_network.h"
#include "transport/memory_backend.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zv::sim::Scenario scenario;
  try {
    scenario = zv::sim::parse_scenario(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const zv::sim::ScenarioError&) {
    return 0;
  }
  zv::VirtualClock clock;
  zv::MemoryBackend backend(clock);
  zv::sim::SimulatedNetwork network(backend, clock, scenario);
  return 0;
}
