#pragma once
// A harness's check that failed: said on standard error, then aborted, so libFuzzer keeps
// the input as a finding like a crash.

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace zv::fuzz {

[[noreturn]] inline void violated(std::string_view what) {
  std::fprintf(stderr, "check failed: %.*s\n", static_cast<int>(what.size()), what.data());
  std::abort();
}

}  // namespace zv::fuzz
