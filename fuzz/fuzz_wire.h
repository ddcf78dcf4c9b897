#pragma once
// One NIC on the in-memory backend and the virtual clock whose far end is the fuzzer: each
// frame the program sends is answered from the input (a choice byte, then a piece), with
// the addresses (and, for a vendor request, the confirmation's MMTYPE) set as a real
// answer would have them when the choice asks for it, so that the input reaches past the
// acceptance rules as well as testing them.

#include <cstdint>
#include <span>
#include <vector>

#include "base/mac.h"
#include "base/user_notice.h"
#include "base/virtual_clock.h"
#include "fuzz_input.h"
#include "transport/memory_backend.h"
#include "transport/transport.h"

namespace zv::fuzz {

inline constexpr MacAddress kPcMac{0x02, 0x00, 0x00, 0x00, 0x00, 0x01};
// Who answers a request sent to the local management address or a group address.
inline constexpr MacAddress kAdapterMac{0x00, 0xB0, 0x52, 0xAA, 0xBB, 0xCC};
inline constexpr const char* kNicName = "fuzz0";

// Choice bits of an answer.
enum AnswerChoice : std::uint8_t {
  kNoAnswer = 0x01,       // the request goes unanswered (the piece is still taken)
  kRealAddresses = 0x02,  // addressed as the one asked would answer
  kMatchingType = 0x04,   // EtherType of the request; a vendor answer gets its MMTYPE + 1
  kLate = 0x08,           // arrives (choice >> 4) × 10 ms later
};

// Puts the addresses (and type) of an answer to `request` over the first bytes of `frame`
// (as far as it reaches, growing it to an Ethernet header first).
void dress_as_answer(std::vector<std::uint8_t>& frame, std::span<const std::uint8_t> request,
                     std::uint8_t choice);

class FuzzWire {
 public:
  // Adds and opens the NIC; answers come from `input`, which must outlive this object.
  explicit FuzzWire(FuzzInput& input);

  // A frame arriving on the NIC now (through the management filter).
  void arrive(std::span<const std::uint8_t> frame) { backend.deliver(kNicName, frame); }
  // Stops answering (the input is then read by the harness itself).
  void mute() { muted_ = true; }
  std::size_t answers() const { return answers_; }

  VirtualClock clock;
  RecordingNotice notice;
  MemoryBackend backend{clock};
  Transport transport{backend, clock, notice};

 private:
  void answer(std::span<const std::uint8_t> request);

  FuzzInput& input_;
  bool muted_ = false;
  std::size_t answers_ = 0;
};

}  // namespace zv::fuzz
