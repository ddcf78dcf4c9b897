// The Turbo upgrade's files (.IMG and .CFG) read and written to an adapter: an honest
// simulated adapter, which must end with exactly the image written whenever the files are
// usable, or the input itself answering every loader command.
// Input: a choice byte, the image and the configuration as pieces, then answers.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "fuzz_input.h"
#include "fuzz_wire.h"
#include "maintenance/turbo_upgrade.h"
#include "memory_file.h"
#include "sim/simulated_adapter.h"
#include "sim/simulated_network.h"

namespace {

enum Choice : std::uint8_t {
  kInputAnswers = 0x01,  // the input answers in place of the simulated adapter
  kWithConfig = 0x02,
};

constexpr zv::MacAddress kTurboAdapter{0x00, 0x04, 0x87, 0x10, 0x20, 0x30};

// Both size bounds are inclusive; with no configuration (nullopt), only the image size decides.
bool usable(std::size_t image, std::optional<std::size_t> config) {
  return image >= zv::kMinTurboImageSize && image <= zv::kMaxTurboImageSize &&
         (!config || (*config >= zv::kMinTurboConfigSize && *config <= zv::kMaxTurboConfigSize));
}

// Builds one simulated nic whose local adapter is a Turbo-family adapter at kTurboAdapter, runs
// the upgrade through a transport sharing its backend and clock, and aborts when the result or the
// written loader module disagrees with the file sizes.
int upgrade_on_simulator(std::span<const std::uint8_t> image, const zv::fuzz::MemoryFile& imageFile,
                         const std::filesystem::path& configPath, bool withConfig,
                         std::size_t configSize) {
  zv::VirtualClock clock;
  zv::RecordingNotice notice;
  zv::MemoryBackend backend(clock);
  zv::Transport transport(backend, clock, notice);
  zv::sim::Scenario scenario;
  zv::sim::NicConfig nic;
  nic.name = "sim0";
  nic.mac = zv::fuzz::kPcMac;
  nic.local = zv::sim::default_adapter(zv::sim::Family::Turbo, kTurboAdapter);
  nic.local->hp10Kind = 2;
  scenario.nics.push_back(nic);
  zv::sim::SimulatedNetwork simulated(backend, clock, scenario);
  // Nics are opened only after the simulated network exists; slot 0 is then marked present with
  // the adapter's address, since the upgrade is run on nic 0.
  transport.open_all_nics();
  transport.nicRecords[0].localMac = kTurboAdapter;
  transport.nicRecords[0].present = 1;

  const int result = zv::run_hp10_upgrade(transport, 0, imageFile.path(), configPath);
  const bool expected = usable(image.size(), withConfig ? std::optional(configSize) : std::nullopt);
  // A nonzero result must come exactly when the sizes are usable; for example, an image below
  // kMinTurboImageSize must give 0.
  if ((result != 0) != expected) {
    std::fprintf(stderr, "upgrade gave %d for files that are %s\n", result,
                 expected ? "usable" : "not usable");
    std::abort();
  }
  if (result != 0) {
    const auto& modules = simulated.find(kTurboAdapter)->writes().loaderModules;
    const auto written = modules.find(0x100);
    // Both ranges are given to std::equal, so the recorded module must match the image in length
    // as well as bytes.
    if (written == modules.end() ||
        !std::equal(written->second.begin(), written->second.end(), image.begin(), image.end())) {
      std::fprintf(stderr, "the adapter does not hold the image the upgrade reported written\n");
      std::abort();
    }
  }
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zv::fuzz::FuzzInput input({data, size});
  const std::uint8_t choice = input.byte();
  const auto image = input.piece();
  const auto config = input.piece();
  const zv::fuzz::MemoryFile imageFile(image);
  const zv::fuzz::MemoryFile configFile(config);
  const bool withConfig = (choice & kWithConfig) != 0;
  // Without kWithConfig the configuration piece is still consumed, but an empty path is passed.
  const std::filesystem::path configPath = withConfig ? configFile.path() : std::filesystem::path();

  if (!(choice & kInputAnswers)) {
    upgrade_on_simulator(image, imageFile, configPath, withConfig, config.size());
    return 0;
  }
  // Here the remaining input answers the loader commands, so no result is checked; only a crash or
  // abort counts.
  zv::fuzz::FuzzWire wire(input);
  wire.transport.nicRecords[0].localMac = zv::fuzz::kAdapterMac;
  wire.transport.nicRecords[0].present = 1;
  zv::run_hp10_upgrade(wire.transport, 0, imageFile.path(), configPath);
  return 0;
}
