#pragma once
// A state file is anyone's to write. Before its values are used as rates, counts, indexes
// or times they are brought into the ranges the program itself writes.

#include "state/state_file_format.h"

namespace zv {

// Highest rate any sample can give (the HomePlug AV rule on the largest 16-bit raw
// value gives about 86 800 Mbps).
inline constexpr double kMaxLoadedRateMbps = 100000.0;
// lastSeen beyond the year 9999 cannot be shown as a date.
inline constexpr std::int64_t kMaxLoadedTime = 253402300799;

// Rates that are not finite, negative or above kMaxLoadedRateMbps become 0; station
// counts are clamped to 0..32; adapter kinds outside 0..5 and station types other than
// 1, 2, 4, 5 become 0; countdowns are clamped to 0..10; flags become 0 or 1; lastSeen
// outside 0..kMaxLoadedTime becomes 0; a column order that is not an order of columns
// 0..4, widths outside 0..4096 pixels, and a sort column the list does not have take the
// list's defaults.
void make_loaded_values_safe(StateFile& state);

}  // namespace zv
