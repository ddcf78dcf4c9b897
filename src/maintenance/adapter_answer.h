#pragma once
// Waiting for one adapter's answer to the single-frame vendor request sent last.

#include <cstdint>

#include "hpav/vendor_layer.h"
#include "transport/transport.h"

namespace zv {

// Takes frames off the transport until the confirmation of `request` (a request MMTYPE,
// the vendor frame sent last) arrives from the one asked (VendorLayer::comes_from) with
// status 0, or `timeoutMs` have passed. Unlike wait_confirmation, only the exact
// confirmation type counts (no COMMIT_MODULES confirmation stands in for it). Frames of
// the one asked are decoded, others passed over; none stretches the wait past its
// deadline. True with the answer in `result`.
bool wait_exact_answer(Transport& transport, VendorLayer& vendor, std::uint16_t request,
                       std::uint32_t timeoutMs, VendorResult& result);

}  // namespace zv
