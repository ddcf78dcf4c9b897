#pragma once
// The device list's layout rules that need no window: which columns it shows, the layout
// a fresh list has and the saved layout's check.

#include <cstdint>

#include "state/device_list_seam.h"
#include "state/preferences.h"

namespace zv::ui {

// The columns shown: name, MAC, [rate], [quality], password, by the preferences.
struct DeviceListColumns {
  bool rate = true;
  bool quality = true;

  static DeviceListColumns from(const PrefsRecord& prefs) {
    return {prefs.showRateColumn != 0, prefs.showQualityColumn != 0};
  }
  int count() const { return 3 + rate + quality; }
  int rate_column() const { return rate ? 2 : -1; }
  int quality_column() const { return quality ? 2 + rate : -1; }
  // Found by the columns shown, never at a fixed index.
  int password_column() const { return 2 + rate + quality; }
};

// The layout a fresh list has: every column inserted at display position 1 (name first,
// the others in reverse), the widths of the columns shown, sorted by MAC ascending.
ListLayout default_layout(const DeviceListColumns& columns);

// `saved` where it is a true layout of the columns shown; the default's value where it is
// not: the display order must be a permutation of the columns shown (else the default
// order), each width 1..4000 pixels (else that column's default; below 50 springs to 51
// as on screen), the sort column one of the columns shown and the direction 0 or 1 (else
// the default sort).
ListLayout checked_layout(const ListLayout& saved, const DeviceListColumns& columns);

}  // namespace zv::ui
