#pragma once
// The rules of the wire helper, the only process that holds CAP_NET_RAW: which frames it
// hands to its client and which it puts on the wire. Only the two powerline management
// EtherTypes pass either way, so even a client that may use the helper can neither sniff
// nor inject anything else.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "base/mac.h"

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

// The wire helper's kernel filter: the management filter behind two checks of what the
// kernel knows about the packet beside its bytes (its ancillary loads). A VLAN tag the
// kernel took off (802.1Q or 802.1ad, VLAN 0 too) rejects it: management frames are
// untagged here, and one from another VLAN must not pass for one of ours. A packet type
// other than host, broadcast or multicast (another host's, on a bridge port or a card
// some other program made promiscuous; our own outgoing) rejects it too.
// 0: load vlan_avail; 1: not 0 -> reject; 2: load pkttype; 3: above 2 -> reject;
// 4..8: the management filter.
inline constexpr std::uint32_t kAncillaryPacketType = 0xFFFFF000u + 4;      // SKF_AD_OFF + SKF_AD_PKTTYPE
inline constexpr std::uint32_t kAncillaryVlanPresent = 0xFFFFF000u + 48;    // SKF_AD_OFF + SKF_AD_VLAN_TAG_PRESENT
inline constexpr std::uint32_t kLastDeliveredPacketType = 2;                // PACKET_MULTICAST
inline constexpr std::array<FilterInstruction, 9> kHelperFilter{{
    {0x20, 0, 0, kAncillaryVlanPresent},     // ld  vlan_avail (word, absolute)
    {0x15, 0, 6, 0},                         // jeq #0, else reject
    {0x20, 0, 0, kAncillaryPacketType},      // ld  pkttype
    {0x25, 4, 0, kLastDeliveredPacketType},  // jgt #2: reject
    kManagementFilter[0], kManagementFilter[1], kManagementFilter[2], kManagementFilter[3], kManagementFilter[4],
}};

inline constexpr std::size_t kMinSendLength = 60;    // Ethernet minimum without FCS
inline constexpr std::size_t kMaxSendLength = 1514;  // header and a 1500-byte payload

enum class SendVerdict : std::uint8_t {
  Allowed = 0,
  BadLength = 1,        // shorter than 60 or longer than 1514 bytes
  NotManagement = 2,    // another EtherType
  GroupSource = 3,      // a multicast or broadcast source address
  ForeignSource = 4,    // not the interface's own address (the zero address neither)
};

// Whether `frame` itself may go on the wire: length, EtherType, no group source. What a
// client can check without knowing the interface.
SendVerdict send_verdict(std::span<const std::uint8_t> frame);

// Whether the helper may put `frame` on the wire of an interface whose own address is
// now `own`: the rules above, and `own` as the source, so that no frame goes out in
// another station's name.
SendVerdict send_verdict(std::span<const std::uint8_t> frame, const MacAddress& own);

}  // namespace zv
