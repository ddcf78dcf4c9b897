// What the wire helper lets onto the wire: the two management EtherTypes from a station's
// address, of a sane length; the kernel filter's instructions pass the same frames.

#include <gtest/gtest.h>

#include <vector>

#include "wire/frame_rules.h"

namespace zv {
namespace {

// Fills only the first bytes of the source address and the EtherType. A `sourceFirst` with its low
// bit set (0x01, 0xFF) makes a group source. Frames of 13 bytes or fewer keep an EtherType of
// zero.
std::vector<std::uint8_t> frame(std::uint16_t etherType, std::size_t length, std::uint8_t sourceFirst = 0x02) {
  std::vector<std::uint8_t> f(length, 0);
  f[0] = 0xFF;  // any destination, broadcast too
  if (length > 6) f[6] = sourceFirst;
  if (length > 13) {
    f[12] = static_cast<std::uint8_t>(etherType >> 8);
    f[13] = static_cast<std::uint8_t>(etherType);
  }
  return f;
}

// The classic BPF program run by hand: load, jumps and returns are all it uses.
bool filter_passes(const std::vector<std::uint8_t>& f) {
  std::uint32_t a = 0;
  for (std::size_t pc = 0; pc < kManagementFilter.size();) {
    const FilterInstruction& i = kManagementFilter[pc];
    switch (i.code) {
      // 0x28 loads the big-endian halfword at offset k. A load past the frame's end rejects the
      // frame, so a frame too short for its EtherType fails.
      case 0x28:
        if (i.k + 2 > f.size()) return false;
        a = static_cast<std::uint32_t>(f[i.k] << 8 | f[i.k + 1]);
        ++pc;
        break;
      // 0x15 compares the accumulator with k. The jump offsets count from the next instruction,
      // hence the 1.
      case 0x15:
        pc += 1 + (a == i.k ? i.jumpTrue : i.jumpFalse);
        break;
      // 0x06 returns k, and any nonzero k accepts.
      case 0x06:
        return i.k != 0;
      default:
        ADD_FAILURE() << "unexpected instruction " << i.code;
        return false;
    }
  }
  // Running past the last instruction rejects.
  return false;
}

struct RuleCase {
  const char* what;
  std::vector<std::uint8_t> frame;
  SendVerdict verdict;
};

TEST(FrameRules, SendVerdictAndFilterAgree) {
  const std::vector<RuleCase> cases = {
      {"HomePlug AV, minimum length", frame(0x88E1, 60), SendVerdict::Allowed},
      {"HomePlug 1.0, maximum length", frame(0x887B, 1514), SendVerdict::Allowed},
      {"sent in the local adapter's name (another unicast source)", frame(0x88E1, 60, 0x00), SendVerdict::Allowed},
      {"IPv4", frame(0x0800, 60), SendVerdict::NotManagement},
      {"ARP", frame(0x0806, 60), SendVerdict::NotManagement},
      {"IPv6", frame(0x86DD, 100), SendVerdict::NotManagement},
      {"VLAN-tagged", frame(0x8100, 64), SendVerdict::NotManagement},
      {"one byte short", frame(0x88E1, 59), SendVerdict::BadLength},
      {"one byte long", frame(0x88E1, 1515), SendVerdict::BadLength},
      {"multicast source", frame(0x88E1, 60, 0x01), SendVerdict::GroupSource},
      {"broadcast source", frame(0x887B, 60, 0xFF), SendVerdict::GroupSource},
  };
  for (const RuleCase& c : cases) {
    EXPECT_EQ(send_verdict(c.frame), c.verdict) << c.what;
    // Both filters judge the EtherType alone. For example, the 59-byte 0x88E1 frame gets BadLength
    // from the send rule, yet both filters still accept it. Only NotManagement cases are rejected.
    const bool management = c.verdict != SendVerdict::NotManagement;
    EXPECT_EQ(management_filter_accepts(c.frame), management) << c.what;
    EXPECT_EQ(filter_passes(c.frame), management) << c.what;
  }
  // A 13-byte frame lacks byte 13, so the load at offset 12 runs past its end and both checks
  // reject it.
  EXPECT_FALSE(filter_passes(frame(0x88E1, 13)));
  EXPECT_FALSE(management_filter_accepts(frame(0x88E1, 13)));
}

}  // namespace
}  // namespace zv
