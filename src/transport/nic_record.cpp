/*
 * Maps an adapter kind to its display text; negative values and values past the six-entry table
 * fall back to the first entry.
 */
#include "transport/nic_record.h"

#include "language/translation.h"

namespace zv {

const char* adapter_kind_name(std::int32_t kind) {
  static const char* const kTexts[] = {
      "Adapter",
      "USB",
      "HomePlug Turbo Device",
      "HomePlug 1.0 Device",
      N_("1x00 电力线以太网适配器"),
      N_("2400 电力线以太网适配器"),
  };
  if (kind < 0 || kind >= static_cast<std::int32_t>(std::size(kTexts))) return kTexts[0];
  return kTexts[kind];
}

}  // namespace zv
