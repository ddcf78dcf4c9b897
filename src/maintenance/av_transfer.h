#pragma once
// The transfer of a HomePlug AV upgrade: the plan's image and parameter block written
// chunk by chunk, then the final request (COMMIT_MODULES or START_IMAGE). Every frame
// waits for the confirmation of exactly that frame from the adapter written to; nothing
// else moves the transfer. Runs on the upgrade's worker thread; nothing else may use the
// transport while it runs.

#include <cstdint>

#include "hpav/vendor_layer.h"
#include "maintenance/av_upgrade_plan.h"
#include "transport/transport.h"

namespace zv {

// Waits for a confirmation: of a chunk, and of the final request (the adapter commits to
// flash or starts the image before it answers).
inline constexpr std::uint32_t kChunkAnswerWaitMs = 1000;
inline constexpr std::uint32_t kFinalAnswerWaitMs = 10000;

struct AvTransferProgress {
  std::uint32_t frame = 0;   // frames confirmed so far, the final request included
  std::uint32_t frames = 0;  // frames of the whole transfer (retries not counted)
  std::uint64_t bytes = 0;   // chunk bytes confirmed
  std::uint64_t totalBytes = 0;
};

// How the transfer's owner steers and hears it. Called on the transfer's thread.
class AvTransferControl {
 public:
  virtual ~AvTransferControl() = default;
  // Asked before every frame, `final` when it is the final request. false: stop here,
  // send nothing more. Once it returned true for the final request, cancelling must be
  // refused: the adapter may already be committing.
  virtual bool may_send(bool final) = 0;
  // Asked while a confirmation is awaited: true ends the wait (and the transfer) early.
  // Never asked while the final request is answered.
  virtual bool stop_requested() = 0;
  virtual void progress(const AvTransferProgress& progress) = 0;
};

enum class AvTransferResult { Done, Failed, Cancelled };

// run_av_upgrade: starts the write of `plan` and drives it to its end. Failed: the
// transfer could not start, a frame could not be built or sent, no acceptable
// confirmation came within its wait, or the adapter refused a chunk more often than the
// transfer retries it. Cancelled: may_send said no (nothing was sent after that) or a stop
// ended a wait; no final request follows a cancelled transfer.
AvTransferResult run_av_upgrade(Transport& transport, VendorLayer& vendor,
                                const AvUpgradePlan& plan, AvTransferControl& control);

}  // namespace zv
