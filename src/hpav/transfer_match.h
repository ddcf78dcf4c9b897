#pragma once
// Which received frame answers the transfer request in flight. A transfer advances,
// retries or ends only on the confirmation of the request it sent last; anything else
// (another station's answer, a late answer to an earlier chunk, a stray commit
// confirmation) leaves it as it is.

#include <cstddef>
#include <cstdint>

#include "hpav/frame_view.h"
#include "hpav/transfer_state.h"

namespace zv {

// True when `frame` is the confirmation of `request` (a frame of a transfer, as queued):
// its MMTYPE is the request's + 1, it comes from the device the request went to (any
// device when the request went to a group address or the local management address), and,
// where the confirmation carries them, it names the request's module, offset and length
// (WRITE_MODULE), address and length (WRITE_MEMORY), or module and offset (READ_MODULE,
// whose last chunk may be shorter than asked). COMMIT_MODULES and START_IMAGE answers
// carry no fields. Bytes past the frame's end read as zero.
bool answers_transfer_request(const PendingRequest& request, const FrameView& frame);

}  // namespace zv
