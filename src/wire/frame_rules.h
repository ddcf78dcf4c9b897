#pragma once
// The rules of the wire helper, the only process that holds CAP_NET_RAW: which frames it
// hands to its client and which it puts on the wire. Only the two powerline management
// EtherTypes pass either way, so even a client that may use the helper can neither sniff
// nor inject anything else.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace zv {

inline constexpr std::uint16_t kEtherTypeHomePlugAv = 0x88E1;
inline constexpr std::uint16_t kEtherTypeHomePlug10 = 0x887B;

bool is_management_ethertype(std::uint16_t etherType);

// One classic BPF instruction, laid out as the kernel's sock_filter and libpcap's bpf_insn.
struct FilterInstruction {
  std::uint16_t code;
  std::uint8_t jumpTrue;
  std::uint8_t jumpFalse;
  std::uint32_t k;
};

// The kernel filter "ether proto 0x88e1 or ether proto 0x887b", instruction by instruction:
// 0: load the EtherType; 1: 0x88E1 -> accept; 2: 0x887B -> accept, else reject;
// 3: accept the whole frame; 4: reject.
inline constexpr std::array<FilterInstruction, 5> kManagementFilter{{
    {0x28, 0, 0, 12},           // ld  [12] (half word, absolute)
    {0x15, 1, 0, kEtherTypeHomePlugAv},  // jeq #0x88e1
    {0x15, 0, 1, kEtherTypeHomePlug10},  // jeq #0x887b
    {0x06, 0, 0, 0xFFFFFFFF},   // ret #-1
    {0x06, 0, 0, 0},            // ret #0
}};

// The filter's decision in software.
bool management_filter_accepts(std::span<const std::uint8_t> frame);

inline constexpr std::size_t kMinSendLength = 60;    // Ethernet minimum without FCS
inline constexpr std::size_t kMaxSendLength = 1514;  // header and a 1500-byte payload

enum class SendVerdict : std::uint8_t {
  Allowed = 0,
  BadLength = 1,        // shorter than 60 or longer than 1514 bytes
  NotManagement = 2,    // another EtherType
  GroupSource = 3,      // a multicast or broadcast source address
};

// Whether the helper may put `frame` on the wire. The source is not pinned to the NIC's
// own address: frames are also sent in the local adapter's name.
SendVerdict send_verdict(std::span<const std::uint8_t> frame);

}  // namespace zv
