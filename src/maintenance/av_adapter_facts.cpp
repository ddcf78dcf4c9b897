/*
 * Sends single vendor requests from a NIC's capture address to its local adapter and reads one
 * byte of the matching answer: the chip code from GET_VERSION, or the flash code from
 * READ_DEVICE_BLOCK. ask does the sending and the waiting for both probes. av_upgrade_options maps
 * the chip name and the flash flag to the transfer's option word.
 */
#include "maintenance/av_adapter_facts.h"

#include <array>

#include "hpav/vendor_requests.h"
#include "maintenance/adapter_answer.h"

namespace zv {

namespace {

constexpr std::uint32_t kAnswerWaitMs = 100;

// The two chips whose firmware goes as modules with the plain module set.
bool module_set_chip(std::string_view chipName) {
  return chipName == "QA-1000" || chipName == "QB-2400";
}

using Builder = std::size_t (*)(const std::uint8_t*, const std::uint8_t*, std::size_t,
                                std::uint8_t*);

// Sends one request built by `build` and waits for its answer from `adapter`.
ProbeResult ask(Transport& transport, VendorLayer& vendor, int nic, const MacAddress& adapter,
                std::uint16_t request, Builder build, VendorResult& answer) {
  // A NIC index outside the capture slots, or one whose slot address is_zero_mac, sends nothing
  // and reports NoAnswer.
  if (nic < 0 || nic >= kMaxNics) return ProbeResult::NoAnswer;
  const MacAddress& source = transport.captureSlots[nic].mac;
  if (is_zero_mac(source.data())) return ProbeResult::NoAnswer;
  std::array<std::uint8_t, kRequestCapacity> frame{};
  const std::size_t length = build(source.data(), adapter.data(), frame.size(), frame.data());
  // A builder returns 0 when it cannot make the frame in the buffer. That case is reported as
  // NotBuilt, so the caller can show a data error rather than a missing answer.
  if (length == 0) return ProbeResult::NotBuilt;
  if (!transport.send_frame(nic, frame.data(), length)) return ProbeResult::NoAnswer;
  if (!wait_exact_answer(transport, vendor, request, kAnswerWaitMs, answer))
    return ProbeResult::NoAnswer;
  return ProbeResult::Answered;
}

}  // namespace

std::uint32_t av_upgrade_options(std::string_view chipName, bool hasFlash) {
  if (module_set_chip(chipName)) return hasFlash ? 0x23 : 0x22;
  return hasFlash ? 0x13 : 0;
}

ProbeResult probe_flash(Transport& transport, VendorLayer& vendor, int nic,
                        const MacAddress& adapter, bool& hasFlash) {
  VendorResult answer;
  const ProbeResult asked = ask(transport, vendor, nic, adapter, mmtype::READ_DEVICE_BLOCK,
                                build_device_block_request, answer);
  if (asked != ProbeResult::Answered) return asked;
  // Only the byte at kDeviceBlockCodeAt is read. hasFlash is written only for the two known codes,
  // so the caller's value survives any other code.
  switch (answer.payload[kDeviceBlockCodeAt]) {
    case kDeviceBlockFlash:
      hasFlash = true;
      return ProbeResult::Answered;
    case kDeviceBlockNoFlash:
      hasFlash = false;
      return ProbeResult::Answered;
    default:  // 1 and codes nobody told us about: the software type stays unknown
      return ProbeResult::NoAnswer;
  }
}

ProbeResult ask_chip_code(Transport& transport, VendorLayer& vendor, int nic,
                          const MacAddress& adapter, std::uint8_t& chipCode) {
  VendorResult answer;
  const ProbeResult asked = ask(transport, vendor, nic, adapter, mmtype::GET_VERSION,
                                build_version_request, answer);
  if (asked == ProbeResult::Answered) chipCode = answer.payload[kVersionChipCodeAt];
  return asked;
}

}  // namespace zv
