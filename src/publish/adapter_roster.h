#pragma once
// The adapters a run has shown so far, so that one that left is still published, as gone,
// instead of silently vanishing from the outputs.

#include <cstddef>
#include <vector>

#include "publish/adapter_view.h"

namespace zv {

// More different adapters than a run can meet on eight NICs; past it the one gone
// longest is forgotten, so a wire that invents addresses cannot grow the roster.
inline constexpr std::size_t kMaxRosterAdapters = 264;

class AdapterRoster {
 public:
  // `cycle` with every adapter an earlier cycle showed and this one lacks added, up false
  // and without a rate, with the texts last seen. Adapters keep the order in which they
  // were first seen.
  CycleView merge(CycleView cycle);

 private:
  std::vector<AdapterView> known_;
};

}  // namespace zv
