// Every EtherType through every place that decides whether a frame is a management frame:
// the send rules (of a frame alone and of a frame on an interface), the check of what is
// read, the management filter as libpcap's own interpreter runs it (as the pcap backend
// installs it and as the instructions stand), and the wire helper's kernel filter and the
// management filter as the kernel itself runs them. Exactly 0x88E1 and 0x887B pass.

#include <gtest/gtest.h>

#include <linux/filter.h>
#include <pcap/bpf.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <span>
#include <vector>

#include "transport/management_filter.h"
#include "wire/frame_rules.h"

namespace zv {
namespace {

constexpr std::size_t kFrameLength = 60;
const MacAddress kSource{0x02, 0x00, 0x00, 0x00, 0x00, 0x01};  // the interface's own address

std::array<std::uint8_t, kFrameLength> frame_of(std::uint32_t etherType) {
  std::array<std::uint8_t, kFrameLength> f{};
  f.fill(0xFF);  // broadcast destination, filler payload
  std::copy(kSource.begin(), kSource.end(), f.begin() + 6);
  f[12] = static_cast<std::uint8_t>(etherType >> 8);
  f[13] = static_cast<std::uint8_t>(etherType);
  return f;
}

const std::vector<std::uint32_t> kTheTwo{0x887B, 0x88E1};

TEST(EtherTypeTable, OnlyTheTwoManagementTypesPassAnyRule) {
  std::vector<bpf_insn> instructions;
  for (const FilterInstruction& i : kManagementFilter) instructions.push_back({i.code, i.jumpTrue, i.jumpFalse, i.k});
  ASSERT_NE(bpf_validate(instructions.data(), static_cast<int>(instructions.size())), 0);
  const bpf_program& pcapFilter = management_filter_program();
  std::vector<std::uint32_t> sendable, sendableHere, readable, instructionsPass, pcapPasses, otherRefusals;
  for (std::uint32_t type = 0; type <= 0xFFFF; ++type) {
    const auto f = frame_of(type);
    const SendVerdict verdict = send_verdict(f);
    if (verdict == SendVerdict::Allowed) sendable.push_back(type);
    else if (verdict != SendVerdict::NotManagement) otherRefusals.push_back(type);
    if (send_verdict(f, kSource) == SendVerdict::Allowed) sendableHere.push_back(type);
    if (management_filter_accepts(f)) readable.push_back(type);
    if (bpf_filter(instructions.data(), f.data(), kFrameLength, kFrameLength) != 0) instructionsPass.push_back(type);
    if (bpf_filter(pcapFilter.bf_insns, f.data(), kFrameLength, kFrameLength) != 0) pcapPasses.push_back(type);
  }
  EXPECT_EQ(sendable, kTheTwo) << "the send rule";
  EXPECT_TRUE(otherRefusals.empty()) << "refused for another reason than the EtherType";
  EXPECT_EQ(sendableHere, kTheTwo) << "the send rule of an interface";
  EXPECT_EQ(readable, kTheTwo) << "the check of what is read";
  EXPECT_EQ(instructionsPass, kTheTwo) << "the management filter's instructions";
  EXPECT_EQ(pcapPasses, kTheTwo) << "the filter libpcap installs";
}

// The EtherTypes a kernel socket filter lets through. The kernel runs it on a datagram
// socket as on a packet socket, from the first byte of the frame; a frame it rejects never
// arrives. On such a socket no VLAN tag was taken off and the packet is the host's own, so
// the helper's checks of those pass and its EtherType rule alone decides.
std::vector<std::uint32_t> kernel_passes(std::span<const FilterInstruction> instructions) {
  std::vector<std::uint32_t> arrived;
  int pair[2];
  if (::socketpair(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0, pair) != 0) {
    ADD_FAILURE() << "socketpair: " << std::strerror(errno);
    return arrived;
  }
  std::vector<sock_filter> code;
  for (const FilterInstruction& in : instructions) code.push_back({in.code, in.jumpTrue, in.jumpFalse, in.k});
  const sock_fprog program{static_cast<unsigned short>(code.size()), code.data()};
  if (::setsockopt(pair[1], SOL_SOCKET, SO_ATTACH_FILTER, &program, sizeof program) != 0) {
    ADD_FAILURE() << "the kernel refuses the filter: " << std::strerror(errno);
  } else {
    for (std::uint32_t type = 0; type <= 0xFFFF; ++type) {
      const auto f = frame_of(type);
      if (::send(pair[0], f.data(), f.size(), 0) != static_cast<ssize_t>(f.size())) {
        ADD_FAILURE() << "send: " << std::strerror(errno);
        break;
      }
      std::array<std::uint8_t, kFrameLength + 1> in{};
      const ssize_t n = ::recv(pair[1], in.data(), in.size(), MSG_DONTWAIT);
      if (n == static_cast<ssize_t>(kFrameLength)) {
        arrived.push_back(type);
      } else if (n >= 0 || errno != EAGAIN) {
        ADD_FAILURE() << "recv: " << n << " " << std::strerror(errno);
        break;
      }
    }
  }
  ::close(pair[0]);
  ::close(pair[1]);
  return arrived;
}

TEST(EtherTypeTable, TheKernelPassesTheTwoManagementTypesOnly) {
  EXPECT_EQ(kernel_passes(kHelperFilter), kTheTwo) << "the wire helper's filter";
  EXPECT_EQ(kernel_passes(kManagementFilter), kTheTwo) << "the management filter";
}

}  // namespace
}  // namespace zv
