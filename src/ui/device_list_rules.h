#pragma once
// The device list's rules that need no window: which columns it shows, the quality band
// of a rate, the row icon, the saved layout's check, and the order of two rows.

#include <cstdint>
#include <string>
#include <string_view>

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

// "-" for a rate that is zero, negative or not a number; else the band of `rate` (Mbps)
// on its device type's scale (14, 85, 200, 500 Mbps for types 1 (and 0), 2, 4, 5). The
// band wraps above the top of its scale ("0-20%" again from 210 Mbps on a 200 scale), and
// a positive rate of a type without a scale reads "0-20%".
std::string_view quality_text(double rate, std::int32_t deviceType);

// The image of a row by its station's device type: 2 -> 1, 4 -> 2, 5 -> 3, else 0.
int row_icon(std::int32_t deviceType);

// The layout a fresh list has: every column inserted at display position 1 (name first,
// the others in reverse), the widths of the columns shown, sorted by MAC ascending.
ListLayout default_layout(const DeviceListColumns& columns);

// `saved` where it is a true layout of the columns shown; the default's value where it is
// not: the display order must be a permutation of the columns shown (else the default
// order), each width 1..4000 pixels (else that column's default; below 50 springs to 51
// as on screen), the sort column one of the columns shown and the direction 0 or 1 (else
// the default sort).
ListLayout checked_layout(const ListLayout& saved, const DeviceListColumns& columns);

// What a row is sorted by: its station's record name, MAC text, rate, quality text and
// record password text (texts as CP936 bytes; empty without a record).
struct RowSortKey {
  std::string name;
  std::string macText;
  double rate = 0;
  std::string quality;
  std::string password;
};

// True when `a` goes before `b` when sorting by column index `column` (taken as if all five
// columns existed: 0 name, 1 MAC, 2 rate, 3 quality, 4 password). Rates: direction 0 the
// smaller first, 1 the larger first. Texts, byte-wise: direction 0 the greater first, 1
// the smaller first.
bool row_goes_first(const RowSortKey& a, const RowSortKey& b, int column, int direction);

}  // namespace zv::ui
