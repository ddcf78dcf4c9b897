/*
 * Builds an AvUpgradePlan before any HomePlug AV frame is sent. prepare_av_upgrade resets the
 * plan, takes the adapter's options, and reads the .NVM image and checks its header chain. It then
 * reads the parameter block, validates it, stamps the adapter's MAC into it and seals it, and
 * finally counts the frames and bytes the transfer will send. Each check returns at its first
 * failure through refuse, so a refused plan may still hold files read before that check.
 * module_path applies TransferState's own rule to the masked options, so it must only be asked
 * once options is set.
 */
#include "maintenance/av_upgrade_plan.h"

#include <algorithm>

#include "base/bytes.h"
#include "hpav/chunk_cursor.h"
#include "hpav/transfer_state.h"
#include "hpav/vendor_checksum.h"
#include "maintenance/firmware_file.h"
#include "maintenance/maintenance_texts.h"
#include "pib/pib_checker.h"
#include "pib/pib_layout.h"

namespace zv {

namespace {

// A refusal pairs one of the fixed texts constants with a detail that names the file and the check
// that failed.
PreflightOutcome refuse(const char* text, std::string detail) {
  return PreflightOutcome{false, text, std::move(detail)};
}

// Rounds up to whole transfer chunks: one chunk plus one byte gives 2, exactly one chunk gives 1,
// and zero bytes give 0.
std::uint32_t chunks(std::uint64_t bytes) {
  return static_cast<std::uint32_t>((bytes + kTransferChunkSize - 1) / kTransferChunkSize);
}

// The header chain, checked from end to end. Empty when it holds.
std::string chain_problem(const std::vector<std::uint8_t>& image, bool memoryPath,
                          std::uint64_t& lastImageLength) {
  // A null lastHeader means the walk stopped early; its error tells a wrong header checksum apart
  // from a header that runs out of the file.
  const ImageChain chain = walk_image_chain(image.data(), image.size());
  if (chain.lastHeader == nullptr)
    return chain.error == kVendorErrorInvalid ? "an image header's checksum is wrong"
                                              : "the header chain leaves the file";
  if (!chain.imagesInside) return "an image reaches past the end of the file";
  if (chain.images < 2) return "the file holds a single image";
  // lastImageLength is written only once the chain holds and every image lies inside the file.
  lastImageLength = image_header_word(chain.lastHeader, kImageLength);
  // Only the memory path sends the last image alone, so only there does an empty last image leave
  // nothing to send.
  if (memoryPath && lastImageLength == 0) return "the last image is empty";
  return {};
}

// Refuses the all-zero address, any group address (low bit of the first byte set, as in 01 or FF)
// and kAvLocalManagementMac.
bool plain_unicast(const MacAddress& mac) {
  return !is_zero_mac(mac.data()) && (mac[0] & 0x01) == 0 && mac != kAvLocalManagementMac;
}

}  // namespace

bool AvUpgradePlan::module_path() const {
  // The transfer's own rule for its options.
  TransferState probe;
  probe.flags = options & kTransferOptionMask;
  return probe.module_path();
}

PreflightOutcome prepare_av_upgrade(const AvAdapterFacts& adapter,
                                    const std::filesystem::path& nvm,
                                    const std::filesystem::path& pib, AvUpgradePlan& plan) {
  // Reset first so that a refused plan never keeps files or counts from an earlier call.
  plan = AvUpgradePlan{};
  plan.adapter = adapter;
  plan.options = av_upgrade_options(adapter.chipName, adapter.hasFlash);

  FirmwareFile image = read_firmware_file(nvm, kImageHeaderSize, kMaxFirmwareFileSize);
  if (!image.ok()) return refuse(texts::kCannotOpenFile, nvm.string() + ": " + image.detail);
  plan.image = std::move(image.bytes);
  std::uint64_t lastImageLength = 0;
  // The memory path is the opposite of the module path, and only there must the last image be
  // non-empty.
  const std::string chain = chain_problem(plan.image, !plan.module_path(), lastImageLength);
  if (!chain.empty()) return refuse(texts::kInternalDataError, nvm.string() + ": " + chain);

  FirmwareFile block = read_firmware_file(pib, kPibMinimumSize, kPibSealLimit);
  if (!block.ok()) return refuse(texts::kCannotOpenPib, pib.string() + ": " + block.detail);
  plan.block = std::move(block.bytes);
  PibChecker checker;
  // kPibNotChecked passes as well as kPibOk; any other code is printed in the detail.
  const int validation = checker.pib_validate(plan.block);
  if (validation != kPibOk && validation != kPibNotChecked)
    return refuse(texts::kPibInternalError,
                  pib.string() + ": the block fails its checks (" + std::to_string(validation) + ")");
  // The block's own 16-bit little-endian length must equal the file size: bytes 00 40 read as
  // 16384 and pass only for a 16384-byte file.
  const std::size_t declared = get_le16(plan.block.data() + kPibLengthOffset);
  if (declared != plan.block.size())
    return refuse(texts::kPibInternalError, pib.string() + ": the block says it is " +
                                                std::to_string(declared) + " bytes long, the file has " +
                                                std::to_string(plan.block.size()));
  if (!plain_unicast(adapter.adapterMac))
    return refuse(texts::kUpgradeFailed,
                  "the adapter's address " + format_mac(adapter.adapterMac) + " cannot be written");
  const int stamped = checker.pib_set_mac(adapter.adapterMac);
  if (stamped != kPibOk)
    return refuse(texts::kPibInternalError,
                  pib.string() + ": the address cannot be written (" + std::to_string(stamped) + ")");
  // Sealing comes after stamping, so the seal covers the new address.
  const int sealed = checker.pib_seal(plan.block);
  if (sealed != kPibOk && sealed != kPibNotChecked)
    return refuse(texts::kPibInternalError,
                  pib.string() + ": the block cannot be sealed (" + std::to_string(sealed) + ")");
  if (is_zero_mac(adapter.nicMac.data()))
    return refuse(texts::kUpgradeFailed, "the network card's address is unknown");

  const std::uint64_t imageBytes = plan.module_path() ? plan.image.size() : lastImageLength;
  plan.bytes = imageBytes + plan.block.size();
  // The extra frame is the final request; an image and a block of two chunks each give 2 + 2 + 1 =
  // 5 frames.
  plan.frames = chunks(imageBytes) + chunks(plan.block.size()) + 1;
  return PreflightOutcome{true, nullptr, {}};
}

}  // namespace zv
