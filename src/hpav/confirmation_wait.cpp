// Waiting for the answer to a request on the transport.
#include <array>
#include <cstring>

#include "hpav/vendor_layer.h"
#include "transport/transport.h"

namespace zv {

namespace {
// Both waits below share this 100 ms budget.
constexpr std::uint32_t kWaitMs = 100;
}  // namespace

VendorLayer::AnswerSource VendorLayer::last_request_source() const {
  // With no refused filter, comes_from lets through any station's frame when the request did not
  // name one station.
  return AnswerSource{transport_.lastVendorRequest, {}};
}

bool VendorLayer::comes_from(const AnswerSource& from, std::span<const std::uint8_t> frame,
                             int nic) {
  // Fewer than 12 bytes cannot hold both MAC addresses.
  if (frame.size() < 12) return false;
  const MacAddress destination = mac_at(frame.data());
  const MacAddress source = mac_at(frame.data() + 6);
  const SentRequest& request = from.request;
  if (!is_station_mac(source.data())) return false;
  // When the request records a NIC, a frame counts only if it came on that NIC and is addressed to
  // the requester. A frame whose source is the requester itself is rejected.
  if (request.nic >= 0) {
    if (nic != request.nic || destination != request.source || source == request.source)
      return false;
  }
  // A request to one station, other than the local management address, is answered only by that
  // station. Otherwise any station passes unless `refused` rejects it.
  const bool stationAsked = is_station_mac(request.destination.data()) &&
                            request.destination != kAvLocalManagementMac;
  if (stationAsked) return source == request.destination;
  return !from.refused || !from.refused(source);
}

bool VendorLayer::receive_confirmation(std::uint16_t expected, VendorResult& result) {
  return receive_confirmation(expected, result, last_request_source(),
                              transport_.clock().deadline_after_ms(kWaitMs));
}

bool VendorLayer::receive_confirmation(std::uint16_t expected, VendorResult& result,
                                       const AnswerSource& from, std::uint64_t deadlineUs) {
  std::array<std::uint8_t, kReceiveBufferSize> buffer;
  // The long header form is used only for NETWORK_INFO, and only when header_version selects it.
  const int form =
      header_version == kLongHeaderVersion && expected == mmtype::NETWORK_INFO ? kLongHeaderVersion
                                                                                : 0;
  Clock& clock = transport_.clock();
  do {
    int length = 0;
    // A failed poll ends the wait at once, whatever the deadline.
    if (!transport_.poll_management_frame(buffer, length)) return false;
    const std::span<const std::uint8_t> frame(buffer.data(), static_cast<std::size_t>(length));
    if (!comes_from(from, frame, transport_.lastFrameNic)) continue;
    // Every frame of the one asked is decoded, so a running transfer advances even on
    // frames nobody waits for.
    const int decoded = decode_confirmation(frame.size(), frame.data(), result, form);
    // A COMMIT_MODULES confirmation also counts as an answer, whatever was expected.
    const bool answers = result.mmtype == mmtype::confirmation(expected) ||
                         result.mmtype == mmtype::confirmation(mmtype::COMMIT_MODULES);
    // A refused frame is never an answer, even when the fields it did not reach read 0.
    if (decoded == 0 && result.status == 0 && answers) {
      transport_.delay_ms(1);
      confirmation_seen = 1;
      return true;
    }
  } while (!clock.reached(deadlineUs));
  return false;
}

bool VendorLayer::wait_confirmation(std::uint16_t expected, VendorResult& result) {
  return wait_confirmation(expected, result, last_request_source());
}

bool VendorLayer::wait_confirmation(std::uint16_t expected, VendorResult& result,
                                    const AnswerSource& from) {
  Clock& clock = transport_.clock();
  const std::uint64_t deadline = clock.deadline_after_ms(kWaitMs);
  do {
    // receive_confirmation gives up when a poll finds nothing, so this loop pauses and retries
    // under the same deadline until it is reached.
    transport_.pause(deadline);
    if (receive_confirmation(expected, result, from, deadline)) return true;
  } while (!clock.reached(deadline));
  return false;
}

}  // namespace zv
