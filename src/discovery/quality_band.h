#pragma once
// The quality band of a station's link: how far up its device type's rate scale the rate
// is, as the device list and the network map show it.

#include <cstdint>
#include <string_view>

namespace zv {

// "-" for a rate that is zero, negative or not a number; else the band of `rate` (Mbps)
// on its device type's scale (14, 85, 200, 500 Mbps for types 1 (and 0), 2, 4, 5). The
// band wraps above the top of its scale ("0-20%" again from 210 Mbps on a 200 scale), and
// a positive rate of a type without a scale reads "0-20%".
std::string_view quality_text(double rate, std::int32_t deviceType);

}  // namespace zv
