/*
 * Converts the shared filter table into libpcap's bpf_insn form once, at static initialization,
 * and hands out a program that points into that array.
 */
#include "transport/management_filter.h"

#include <pcap/pcap.h>

#include <array>

namespace zv {
namespace {

// Guards that the two instruction layouts have the same size.
static_assert(sizeof(bpf_insn) == sizeof(FilterInstruction));

constexpr std::array<bpf_insn, kManagementFilter.size()> pcap_instructions() {
  std::array<bpf_insn, kManagementFilter.size()> out{};
  for (std::size_t i = 0; i < out.size(); ++i) {
    const FilterInstruction& in = kManagementFilter[i];
    out[i] = bpf_insn{in.code, in.jumpTrue, in.jumpFalse, in.k};
  }
  return out;
}

std::array<bpf_insn, kManagementFilter.size()> kInstructions = pcap_instructions();
bpf_program kProgram{static_cast<u_int>(kInstructions.size()), kInstructions.data()};

}  // namespace

const bpf_program& management_filter_program() { return kProgram; }

}  // namespace zv
