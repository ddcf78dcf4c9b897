#pragma once
// The kernel filter that passes only powerline management frames, as libpcap takes it:
// ether proto 0x88e1 or ether proto 0x887b. Its instructions, the EtherTypes and the
// software check are the wire helper's rules (wire/frame_rules.h), defined once there.

#include "wire/frame_rules.h"

struct bpf_program;

namespace zv {

// The classic BPF program; valid for the program's life.
const bpf_program& management_filter_program();

}  // namespace zv
