// The firmware image (.NVM) header chain walk, and the upgrade pre-flight that reads an
// image and a parameter block file and checks both; a plan that passes must be one the
// transfer accepts. Input: a choice byte, the image as a piece, then the block.

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "fuzz_input.h"
#include "fuzz_wire.h"
#include "hpav/vendor_checksum.h"
#include "hpav/vendor_layer.h"
#include "maintenance/av_upgrade_plan.h"
#include "memory_file.h"

namespace {

enum Choice : std::uint8_t {
  kFlash = 0x01,      // the adapter keeps its firmware in flash
  kOtherChip = 0x02,  // a chip outside the two named ones (the memory path without flash)
};

void walk_exactly(std::span<const std::uint8_t> bytes) {
  // Its own heap block, so that a read past its end is caught.
  auto file = std::make_unique<std::uint8_t[]>(bytes.size());
  std::copy(bytes.begin(), bytes.end(), file.get());
  const zv::ImageChain chain = zv::walk_image_chain(file.get(), bytes.size());
  if (chain.lastHeader != nullptr &&
      (chain.lastHeader < file.get() ||
       chain.lastHeader + zv::kImageHeaderSize > file.get() + bytes.size()))
    std::abort();
  zv::last_image_header(file.get(), bytes.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zv::fuzz::FuzzInput input({data, size});
  const std::uint8_t choice = input.byte();
  const auto image = input.piece();
  const auto block = input.rest();
  walk_exactly(image);

  const zv::fuzz::MemoryFile nvm(image);
  const zv::fuzz::MemoryFile pib(block);
  zv::AvAdapterFacts adapter;
  adapter.nicMac = zv::fuzz::kPcMac;
  adapter.adapterMac = zv::fuzz::kAdapterMac;
  adapter.chipName = (choice & kOtherChip) ? "QC-5000" : "QA-1000";
  adapter.hasFlash = (choice & kFlash) != 0;
  zv::AvUpgradePlan plan;
  const zv::PreflightOutcome outcome = zv::prepare_av_upgrade(adapter, nvm.path(), pib.path(), plan);
  if (!outcome.ok) return 0;

  zv::fuzz::FuzzInput none({});
  zv::fuzz::FuzzWire wire(none);
  zv::VendorLayer layer(wire.transport);
  const int started = layer.start_module_write(
      adapter.nicMac.data(), adapter.adapterMac.data(), static_cast<std::uint32_t>(plan.image.size()),
      plan.image.data(), static_cast<std::uint32_t>(plan.block.size()), plan.block.data(), plan.options);
  if (started != 0) {
    std::fprintf(stderr, "a plan that passed its checks was refused by the transfer\n");
    std::abort();
  }
  return 0;
}
