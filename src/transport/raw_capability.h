#pragma once
// Whether this process may open packet sockets itself.

namespace zv {

// CAP_NET_RAW is in the effective set: root, or a program a developer gave the capability.
// Such a program uses libpcap directly; any other starts the wire helper.
bool can_capture_directly();

}  // namespace zv
