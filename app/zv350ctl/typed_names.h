#pragma once
// The checks zv350ctl makes on a name typed on its command line before any road sees it,
// each refusal a sentence of its own (exit status 2, bad input): the records keep names as
// CP936 bytes, and lists, reports and terminals print them.

#include <string>
#include <string_view>

namespace zv {

// Device names (rename, add-device): 1 to kDeviceNameMaxBytes CP936 bytes, UTF-8 typed,
// no control character, not only white space, every character one CP936 has.
inline constexpr std::size_t kDeviceNameMaxBytes = 31;
// Network names (set-network): kNetworkNameMinBytes to kNetworkNameMaxBytes bytes of
// 0x20..0x7F, the private network page's rule.
inline constexpr std::size_t kNetworkNameMinBytes = 4;
inline constexpr std::size_t kNetworkNameMaxBytes = 24;

// Why `utf8Name` cannot be a device name; empty when it can.
std::string device_name_problem(std::string_view utf8Name);

// Why `name` cannot be a network name; empty when it can.
std::string network_name_problem(std::string_view name);

}  // namespace zv
