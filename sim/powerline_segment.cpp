/*
 * Holds one NIC's adapters, the local one at index 0 when present and then the remotes. It routes
 * each frame by EtherType to a fresh AvBehaviour or Hp10Behaviour. The behaviours reach the
 * adapters through find and local, and queue replies through answer, which applies each adapter's
 * drop, garble and delay faults. Only AV frames also get the hostile extra answers.
 */
#include "sim/powerline_segment.h"

#include "base/bytes.h"
#include "sim/av_behaviour.h"
#include "sim/av_wire.h"
#include "sim/hostile.h"
#include "sim/hp10_behaviour.h"
#include "sim/hp10_wire.h"

namespace zv::sim {

PowerlineSegment::PowerlineSegment(const NicConfig& config, std::uint32_t seed) : config_(config) {
  hasLocal_ = config.local.has_value();
  adapters_.reserve(config.remotes.size() + 1);
  if (hasLocal_) adapters_.emplace_back(*config.local, seed);
  for (const AdapterConfig& remote : config.remotes) adapters_.emplace_back(remote, seed);
}

std::vector<Answer> PowerlineSegment::receive(std::span<const std::uint8_t> frame,
                                              std::uint64_t nowMs) {
  // Every adapter's clock moves forward, even when the frame is then ignored. Time-based state
  // therefore follows the clock, not the traffic mix.
  for (SimulatedAdapter& adapter : adapters_) adapter.advance_to(nowMs);
  // 14 bytes is the Ethernet header; the EtherType is the big-endian pair at offsets 12 and 13.
  if (frame.size() < 14) return {};
  switch (get_be16(frame.data() + 12)) {
    case av::kEtherType: {
      auto answers = AvBehaviour(*this).handle(frame);
      add_hostile_answers(*this, frame, answers);
      return answers;
    }
    case hp10::kEtherType: return Hp10Behaviour(*this).handle(frame);
    default: return {};
  }
}

SimulatedAdapter* PowerlineSegment::find(const MacAddress& mac) {
  for (SimulatedAdapter& adapter : adapters_)
    if (adapter.mac() == mac) return &adapter;
  return nullptr;
}

void PowerlineSegment::answer(SimulatedAdapter& from, std::vector<std::uint8_t> frame,
                              std::vector<Answer>& out, std::uint32_t laterMs) {
  // The drop is decided before garbling, so a dropped answer is never garbled. The answer's delay
  // adds the adapter's own delay to the caller's laterMs.
  if (from.drop_answer()) return;
  from.garble_answer(frame);
  out.push_back({std::move(frame), from.answer_delay_ms() + laterMs});
}

}  // namespace zv::sim
