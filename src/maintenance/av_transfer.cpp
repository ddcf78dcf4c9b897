#include "maintenance/av_transfer.h"

#include <array>

#include "hpav/transfer_frames.h"
#include "hpav/transfer_match.h"

namespace zv {

namespace {

enum class Answer {
  Confirmed,  // the adapter took the frame
  Retry,      // the adapter refused a chunk; the layer queued it again
  Refused,    // the adapter refused it for good (retries spent, or a final request)
  Timeout,    // no answer to it within the wait
  Stopped,    // the owner asked to stop while waiting
};

bool is_final(std::uint16_t type) {
  return type == mmtype::COMMIT_MODULES || type == mmtype::START_IMAGE;
}

// Takes frames until the one that answers `inFlight` (decoding every frame, so the layer
// sees them all), the deadline, or a stop. Answers to anything else change nothing.
Answer await_answer(Transport& transport, VendorLayer& vendor, const PendingRequest& inFlight,
                    std::uint32_t waitMs, AvTransferControl* stoppable) {
  Clock& clock = transport.clock();
  const std::uint64_t deadline = clock.deadline_after_ms(waitMs);
  const VendorLayer::AnswerSource asked = vendor.last_request_source();
  std::array<std::uint8_t, kReceiveBufferSize> frame;
  VendorResult result;
  for (;;) {
    if (stoppable != nullptr && stoppable->stop_requested()) return Answer::Stopped;
    int length = 0;
    if (!transport.poll_management_frame(frame, length)) {
      if (clock.reached(deadline)) return Answer::Timeout;
      transport.pause(deadline);
      continue;
    }
    const auto size = static_cast<std::size_t>(length);
    // Frames of strangers are not even decoded; the adapter's own are, all of them.
    if (!VendorLayer::comes_from(asked, std::span(frame.data(), size), transport.lastFrameNic)) {
      if (clock.reached(deadline)) return Answer::Timeout;
      continue;
    }
    const bool answers = answers_transfer_request(inFlight, FrameView(frame.data(), size));
    const int decoded = vendor.decode_confirmation(size, frame.data(), result, 0);
    if (answers) {
      if (decoded != 0) return Answer::Refused;
      if (result.status == 0) return Answer::Confirmed;
      return is_final(inFlight.mmtype) ? Answer::Refused : Answer::Retry;
    }
    if (clock.reached(deadline)) return Answer::Timeout;
  }
}

AvTransferResult end(VendorLayer& vendor, AvTransferResult result) {
  // Nothing of an unfinished transfer may be sent later.
  vendor.transferState = TransferState{};
  return result;
}

}  // namespace

AvTransferResult run_av_upgrade(Transport& transport, VendorLayer& vendor,
                                const AvUpgradePlan& plan, AvTransferControl& control) {
  const AvAdapterFacts& adapter = plan.adapter;
  if (vendor.start_module_write(adapter.nicMac.data(), adapter.adapterMac.data(),
                                static_cast<std::uint32_t>(plan.image.size()), plan.image.data(),
                                static_cast<std::uint32_t>(plan.block.size()), plan.block.data(),
                                plan.options) != 0)
    return end(vendor, AvTransferResult::Failed);

  TransferState& transfer = vendor.transferState;
  AvTransferProgress progress{0, plan.frames, 0, plan.bytes};
  std::array<std::uint8_t, kRequestCapacity> frame{};
  for (;;) {
    // A DEVICE_EVENT response that took the queue never replaces the transfer's own frame.
    if (transfer.pending.mmtype != transfer.lastRequest.mmtype) requeue_last_request(transfer);
    const PendingRequest inFlight = transfer.lastRequest;
    const bool final = is_final(inFlight.mmtype);
    if (!control.may_send(final)) return end(vendor, AvTransferResult::Cancelled);
    const std::size_t length = vendor.build_next_frame(frame.size(), frame.data());
    if (length == 0 || !transport.send_frame(adapter.nic, frame.data(), length))
      return end(vendor, AvTransferResult::Failed);
    const Answer answer =
        await_answer(transport, vendor, inFlight, final ? kFinalAnswerWaitMs : kChunkAnswerWaitMs,
                     final ? nullptr : &control);
    switch (answer) {
      case Answer::Confirmed:
        progress.frame += 1;
        progress.bytes += inFlight.dataLength;
        control.progress(progress);
        if (final) return end(vendor, AvTransferResult::Done);
        break;
      case Answer::Retry:
        break;
      case Answer::Stopped:
        return end(vendor, AvTransferResult::Cancelled);
      case Answer::Refused:
      case Answer::Timeout:
        return end(vendor, AvTransferResult::Failed);
    }
  }
}

}  // namespace zv
