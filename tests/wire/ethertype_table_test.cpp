// Every EtherType through every place that decides whether a frame is a management frame:
// the helper's send rule, its check of what it reads, and the kernel filter as libpcap
// installs it, as libpcap's own interpreter runs it and as the kernel itself runs it.
// Exactly 0x88E1 and 0x887B pass; the helper promises nothing less and nothing more.

#include <gtest/gtest.h>

#include <linux/filter.h>
#include <pcap/bpf.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

#include "transport/management_filter.h"
#include "wire/frame_rules.h"

namespace zv {
namespace {

constexpr std::size_t kFrameLength = 60;

std::array<std::uint8_t, kFrameLength> frame_of(std::uint32_t etherType) {
  std::array<std::uint8_t, kFrameLength> f{};
  f.fill(0xFF);                                      // broadcast destination, filler payload
  f[6] = 0x02;                                       // a unicast source
  f[12] = static_cast<std::uint8_t>(etherType >> 8);
  f[13] = static_cast<std::uint8_t>(etherType);
  return f;
}

const std::vector<std::uint32_t> kTheTwo{0x887B, 0x88E1};

// The kernel filter's instructions as the kernel and libpcap take them.
std::vector<bpf_insn> pcap_form() {
  std::vector<bpf_insn> program;
  for (const FilterInstruction& i : kManagementFilter) program.push_back({i.code, i.jumpTrue, i.jumpFalse, i.k});
  return program;
}

TEST(EtherTypeTable, OnlyTheTwoManagementTypesPassAnyRule) {
  const std::vector<bpf_insn> helperFilter = pcap_form();
  ASSERT_NE(bpf_validate(helperFilter.data(), static_cast<int>(helperFilter.size())), 0);
  const bpf_program& pcapFilter = management_filter_program();
  std::vector<std::uint32_t> sendable, readable, helperPasses, pcapPasses, otherRefusals;
  for (std::uint32_t type = 0; type <= 0xFFFF; ++type) {
    const auto f = frame_of(type);
    const SendVerdict verdict = send_verdict(f);
    if (verdict == SendVerdict::Allowed) sendable.push_back(type);
    else if (verdict != SendVerdict::NotManagement) otherRefusals.push_back(type);
    if (management_filter_accepts(f)) readable.push_back(type);
    if (bpf_filter(helperFilter.data(), f.data(), kFrameLength, kFrameLength) != 0) helperPasses.push_back(type);
    if (bpf_filter(pcapFilter.bf_insns, f.data(), kFrameLength, kFrameLength) != 0) pcapPasses.push_back(type);
  }
  EXPECT_EQ(sendable, kTheTwo) << "the send rule";
  EXPECT_TRUE(otherRefusals.empty()) << "refused for another reason than the EtherType";
  EXPECT_EQ(readable, kTheTwo) << "the check of what is read";
  EXPECT_EQ(helperPasses, kTheTwo) << "the kernel filter's instructions";
  EXPECT_EQ(pcapPasses, kTheTwo) << "the filter libpcap installs";
}

// The kernel runs the filter on a datagram socket as on a packet socket: from the first
// byte of the frame. A frame it rejects never arrives.
TEST(EtherTypeTable, KernelPassesTheTwoManagementTypesOnly) {
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0, pair), 0) << std::strerror(errno);
  std::array<sock_filter, kManagementFilter.size()> code{};
  for (std::size_t i = 0; i < code.size(); ++i) {
    const FilterInstruction& in = kManagementFilter[i];
    code[i] = sock_filter{in.code, in.jumpTrue, in.jumpFalse, in.k};
  }
  const sock_fprog program{static_cast<unsigned short>(code.size()), code.data()};
  ASSERT_EQ(::setsockopt(pair[1], SOL_SOCKET, SO_ATTACH_FILTER, &program, sizeof program), 0) << std::strerror(errno);
  std::vector<std::uint32_t> arrived;
  for (std::uint32_t type = 0; type <= 0xFFFF; ++type) {
    const auto f = frame_of(type);
    ASSERT_EQ(::send(pair[0], f.data(), f.size(), 0), static_cast<ssize_t>(f.size())) << std::strerror(errno);
    std::array<std::uint8_t, kFrameLength + 1> in{};
    const ssize_t n = ::recv(pair[1], in.data(), in.size(), MSG_DONTWAIT);
    if (n >= 0) {
      EXPECT_EQ(n, static_cast<ssize_t>(kFrameLength));
      arrived.push_back(type);
    } else {
      ASSERT_EQ(errno, EAGAIN) << std::strerror(errno);
    }
  }
  ::close(pair[0]);
  ::close(pair[1]);
  EXPECT_EQ(arrived, kTheTwo);
}

}  // namespace
}  // namespace zv
