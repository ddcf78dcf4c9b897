// The hostile network of a scenario NIC: what it adds to the answers of the adapters.
#include "sim/hostile.h"

#include <algorithm>

#include "base/bytes.h"
#include "sim/av_behaviour.h"
#include "sim/av_wire.h"

namespace zv::sim {

namespace {

const MacAddress kGroupSource{0x01, 0x00, 0x5E, 0x00, 0x00, 0x01};
const MacAddress kFloodSource{0x02, 0xF1, 0x00, 0xD0, 0x00, 0x01};
constexpr std::uint16_t kUnrelatedMmtype = 0xA0B0;  // no decoder waits for it

// Another remote station that would answer a GET_VERSION, not `asked`; null when none.
SimulatedAdapter* other_station(PowerlineSegment& segment, const MacAddress& asked) {
  for (SimulatedAdapter& adapter : segment.adapters())
    if (&adapter != segment.local() && adapter.is_av() && adapter.mac() != asked) return &adapter;
  return nullptr;
}

}  // namespace

std::vector<std::uint8_t> flood_frame() {
  std::vector<std::uint8_t> frame(60, 0);
  std::copy(kBroadcastMac.begin(), kBroadcastMac.end(), frame.begin());
  std::copy(kFloodSource.begin(), kFloodSource.end(), frame.begin() + 6);
  put_be16(frame.data() + 12, av::kEtherType);
  put_le16(frame.data() + 15, kUnrelatedMmtype);
  frame[17] = 0x00, frame[18] = 0xB0, frame[19] = 0x52;
  return frame;
}

void add_hostile_answers(PowerlineSegment& segment, std::span<const std::uint8_t> request,
                         std::vector<Answer>& answers) {
  const Hostile& hostile = segment.config().hostile;
  if (request.size() < 17 || get_be16(request.data() + 12) != av::kEtherType) return;
  std::vector<Answer> before;
  const MacAddress asked = mac_at(request.data());
  const bool toStation = segment.local() != nullptr && asked != kAvLocalManagementMac &&
                         asked != segment.local()->mac() && asked != kBroadcastMac;
  if (hostile.lateAnswers && toStation && get_le16(request.data() + 15) == av::kGetVersion) {
    if (SimulatedAdapter* other = other_station(segment, asked)) {
      std::vector<std::uint8_t> toOther(request.begin(), request.end());
      std::copy(other->mac().begin(), other->mac().end(), toOther.begin());
      for (Answer& late : AvBehaviour(segment).handle(toOther)) before.push_back({std::move(late.frame), 0});
    }
  }
  if (hostile.wrongSources) {
    for (const Answer& answer : answers)
      for (const MacAddress& source : {kGroupSource, kZeroMac}) {
        Answer copy{answer.frame, 0};
        std::copy(source.begin(), source.end(), copy.frame.begin() + 6);
        before.push_back(std::move(copy));
      }
  }
  answers.insert(answers.begin(), std::make_move_iterator(before.begin()), std::make_move_iterator(before.end()));
}

}  // namespace zv::sim
