/*
 * Folds each cycle's adapters into a roster kept across calls. A known MAC is replaced in place
 * and a new one is appended. One the cycle lacks stays in the roster with up false and rate 0, and
 * the returned cycle carries the whole roster.
 */
#include "publish/adapter_roster.h"

#include <algorithm>

namespace zv {

CycleView AdapterRoster::merge(CycleView cycle) {
  std::vector<bool> seen(known_.size(), false);
  for (AdapterView& adapter : cycle.adapters) {
    const auto at = std::find_if(known_.begin(), known_.end(),
                                 [&](const AdapterView& k) { return k.mac == adapter.mac; });
    if (at != known_.end()) {
      seen[static_cast<std::size_t>(at - known_.begin())] = true;
      *at = std::move(adapter);
      continue;
    }
    if (known_.size() >= kMaxRosterAdapters) {
      // Forget the first adapter that is gone; with none gone the newcomer is not kept.
      const auto gone = std::find_if(known_.begin(), known_.end(), [](const AdapterView& k) { return !k.up; });
      if (gone == known_.end()) continue;
      // seen must stay index-aligned with known_, so its entry is erased at the same position
      // before the adapter itself.
      seen.erase(seen.begin() + (gone - known_.begin()));
      known_.erase(gone);
    }
    known_.push_back(std::move(adapter));
    seen.push_back(true);
  }
  for (std::size_t i = 0; i < known_.size(); ++i) {
    if (seen[i]) continue;
    known_[i].up = false;
    known_[i].rateMbps = 0;
  }
  cycle.adapters = known_;
  return cycle;
}

}  // namespace zv
