/*
 * Answers each frame the program sends on one in-memory NIC with bytes taken from the fuzzer's
 * input. The constructor adds the NIC, attaches answer as the handler of frames sent on it, and
 * opens every NIC through the transport. Each answer reads a choice byte and a piece;
 * dress_as_answer then overwrites the piece's header so it is addressed and typed like a reply.
 * Late answers are scheduled on the virtual clock.
 */
#include "fuzz_wire.h"

#include <algorithm>

#include "base/bytes.h"
#include "transport/frame_helpers.h"
#include "transport/management_filter.h"

namespace zv::fuzz {

void dress_as_answer(std::vector<std::uint8_t>& frame, std::span<const std::uint8_t> request,
                     std::uint8_t choice) {
  if (request.size() < kEthernetHeaderLength) return;
  if (frame.size() < kEthernetHeaderLength) frame.resize(kEthernetHeaderLength, 0);
  if (choice & kRealAddresses) {
    const std::uint8_t* asked = request.data();
    // A unicast destination other than the local management address answers for itself. A group or
    // management destination gets kAdapterMac as the answer's source.
    const bool station = (asked[0] & 0x01) == 0 &&
                         !std::equal(asked, asked + 6, kAvLocalManagementMac.begin());
    std::copy_n(request.data() + 6, 6, frame.begin());
    if (station)
      std::copy_n(asked, 6, frame.begin() + 6);
    else
      std::copy(kAdapterMac.begin(), kAdapterMac.end(), frame.begin() + 6);
  }
  if (choice & kMatchingType) {
    std::copy_n(request.data() + 12, 2, frame.begin() + 12);
    // The answer's MMTYPE becomes the request's plus one, e.g. 0xA000 gives 0xA001. A piece
    // shorter than 17 bytes is only grown to 14, so it keeps no MMTYPE.
    if (get_be16(request.data() + 12) == kEtherTypeHomePlugAv && request.size() >= 17 &&
        frame.size() >= 17)
      put_le16(frame.data() + 15, static_cast<std::uint16_t>(get_le16(request.data() + 15) + 1));
  }
}

FuzzWire::FuzzWire(FuzzInput& input) : input_(input) {
  backend.add_interface(kNicName, kPcMac);
  backend.attach(kNicName, [this](std::span<const std::uint8_t> request) { answer(request); });
  transport.open_all_nics();
}

void FuzzWire::answer(std::span<const std::uint8_t> request) {
  // When muted or out of input, nothing is read, so the harness can go on reading the rest itself.
  if (muted_ || input_.empty()) return;
  const std::uint8_t choice = input_.byte();
  const auto piece = input_.piece();
  // The piece is already read, so later answers stay aligned with the input.
  if (choice & kNoAnswer) return;
  std::vector<std::uint8_t> frame(piece.begin(), piece.end());
  dress_as_answer(frame, request, choice);
  answers_ += 1;
  if (choice & kLate) {
    // Choice 0x38 gives 3 × 10'000 µs = 30 ms. The frame is captured by value because the local
    // vector ends with this call.
    clock.schedule_after_us(static_cast<std::uint64_t>(choice >> 4) * 10'000,
                            [this, frame] { backend.deliver(kNicName, frame); });
  } else {
    backend.deliver(kNicName, frame);
  }
}

}  // namespace zv::fuzz
