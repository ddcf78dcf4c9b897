#pragma once
// What a hostile scenario NIC (Hostile in the scenario) adds to the adapters' answers.

#include <cstdint>
#include <span>
#include <vector>

#include "sim/powerline_segment.h"

namespace zv::sim {

// Puts in front of `answers` (the adapters' answers to `request`) what the segment's
// hostile settings add: another station's GET_VERSION answer, and copies of each answer
// from a group and the zero source address. Nothing when the segment is not hostile.
// The unrelated frame a flood (Hostile::floodPerSecond) is made of: a vendor message
// nobody waits for, from a station of its own, to the broadcast address.
std::vector<std::uint8_t> flood_frame();

void add_hostile_answers(PowerlineSegment& segment, std::span<const std::uint8_t> request,
                         std::vector<Answer>& answers);

}  // namespace zv::sim
