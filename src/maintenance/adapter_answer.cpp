/*
 * Polls the transport until the confirmation of one vendor request arrives or a deadline passes;
 * the deadline is taken once at entry. The source of the request is captured before the loop, so
 * every frame is checked against the adapter that was asked.
 */
#include "maintenance/adapter_answer.h"

#include <array>

namespace zv {

bool wait_exact_answer(Transport& transport, VendorLayer& vendor, std::uint16_t request,
                       std::uint32_t timeoutMs, VendorResult& result) {
  Clock& clock = transport.clock();
  const std::uint64_t deadline = clock.deadline_after_ms(timeoutMs);
  const VendorLayer::AnswerSource asked = vendor.last_request_source();
  std::array<std::uint8_t, kReceiveBufferSize> frame;
  for (;;) {
    int length = 0;
    if (!transport.poll_management_frame(frame, length)) {
      if (clock.reached(deadline)) return false;
      // With nothing to read, the wait is handed to the transport together with the deadline
      // before polling again.
      transport.pause(deadline);
      continue;
    }
    const std::span<const std::uint8_t> received(frame.data(), static_cast<std::size_t>(length));
    if (VendorLayer::comes_from(asked, received, transport.lastFrameNic) &&
        vendor.decode_confirmation(received.size(), received.data(), result, 0) == 0 &&
        result.mmtype == mmtype::confirmation(request) && result.status == 0)
      return true;
    if (clock.reached(deadline)) return false;
  }
}

}  // namespace zv
