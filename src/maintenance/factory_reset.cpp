/*
 * Sends one RESTORE_DEFAULTS management frame from a NIC's captured address to its local adapter,
 * then looks for that adapter's exact answer. can_restore_defaults and the send and await pair
 * each check the NIC index against both kMaxNics and the transport's NIC count before they index
 * its arrays. FactoryReset holds the scan cycle for its whole lifetime and fixes its NIC when it
 * is built. As a result, confirm's send, pause and answer lookup all act on the same adapter and
 * the same last request.
 */
#include "maintenance/factory_reset.h"

#include <algorithm>
#include <array>

#include "hpav/vendor_frame.h"
#include "maintenance/adapter_answer.h"
#include "maintenance/maintenance_texts.h"
#include "transport/frame_helpers.h"

namespace zv {

namespace {

constexpr std::uint32_t kAnswerWaitMs = 100;

// kMaxNics bounds the arrays, and nicCount bounds the NICs actually found; both must hold.
bool valid_nic(const Transport& transport, int nic) {
  return nic >= 0 && nic < kMaxNics && nic < transport.nicCount;
}

}  // namespace

bool can_restore_defaults(const Transport& transport, int nic) {
  if (!valid_nic(transport, nic)) return false;
  const NicRecord& record = transport.nicRecords[nic];
  const bool av =
      record.adapterKind == kAdapterAvFirstFamily || record.adapterKind == kAdapterAv2400;
  // A zero address on either side would leave the frame without a source or a destination, so the
  // reset is refused.
  return record.present != 0 && av && !is_zero_mac(record.localMac.data()) &&
         !is_zero_mac(transport.captureSlots[nic].mac.data());
}

int send_restore_defaults(Transport& transport, int nic) {
  if (!valid_nic(transport, nic)) return 0;
  const MacAddress& source = transport.captureSlots[nic].mac;
  const MacAddress& destination = transport.nicRecords[nic].localMac;
  if (is_zero_mac(source.data()) || is_zero_mac(destination.data())) return 0;
  // Zero-filled, so everything after the two headers forms the empty payload.
  std::array<std::uint8_t, kRestoreDefaultsLength> frame{};
  write_ethernet_header(frame.size(), frame.data(), destination.data(), source.data());
  write_mm_header(frame.size() - kEthernetHeaderLength, frame.data() + kEthernetHeaderLength,
                  mmtype::RESTORE_DEFAULTS);
  return transport.send_frame(nic, frame.data(), frame.size());
}

int await_restore_defaults(Transport& transport, VendorLayer& vendor, int nic) {
  if (!valid_nic(transport, nic)) return 0;
  // The request sent last is the reset (the cycle is held), so its answer is looked for
  // from the adapter it went to, on its NIC.
  const SentRequest& sent = transport.lastVendorRequest;
  // If any other request was sent since, its answer could be mistaken for this one, so 0 is
  // returned without reading.
  if (sent.nic != nic || sent.destination != transport.nicRecords[nic].localMac) return 0;
  VendorResult result;
  return wait_exact_answer(transport, vendor, mmtype::RESTORE_DEFAULTS, kAnswerWaitMs, result) ? 1 : 0;
}

FactoryReset::FactoryReset(Discovery& d, ScanCycle& cycle)
    : d_(d), hold_(cycle), nic_(d.transport.currentNic) {}

int FactoryReset::confirm(const std::function<void(const char* text)>& setText) {
  Transport& transport = d_.transport;
  setText(texts::kResetRunning);
  // The running text is shown first, so a refusal replaces it at once and nothing is sent.
  if (!possible()) {
    setText(texts::kResetFailed);
    return 0;
  }
  send_restore_defaults(transport, nic_);
  transport.delay_ms(kResetAnswerPauseMs);
  const int confirmed = await_restore_defaults(transport, d_.vendor, nic_);
  // Only the confirmation decides success; the send's own result is not consulted here.
  setText(confirmed ? texts::kResetSucceeded : texts::kResetFailed);
  transport.delay_ms(kResetOutcomePauseMs);
  return confirmed;
}

}  // namespace zv
