#pragma once
// The packet-capture library the program is linked with, as it names itself.

#include <string>

namespace zv {

// The library's own version text, for example "libpcap version 1.10.3 (with TPACKET_V3)".
std::string capture_library_version();

}  // namespace zv
