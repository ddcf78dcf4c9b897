/*
 * sort_key copies a row's shown columns into a RowSortKey, and row_goes_first orders two keys by a
 * column and direction.
 */
#include "session/device_row_order.h"

#include "session/device_rows.h"

namespace zv {

RowSortKey sort_key(const DeviceRow& row) {
  return {row.name, format_mac(row.mac), row.rate, std::string(row.band), row.passwordText};
}

bool row_goes_first(const RowSortKey& a, const RowSortKey& b, int column, int direction) {
  // Rate compares numerically: direction 0 puts the lower rate first.
  if (column == 2) return direction == 0 ? a.rate < b.rate : a.rate > b.rate;
  auto text = [column](const RowSortKey& key) -> const std::string& {
    switch (column) {
      case 0: return key.name;
      case 1: return key.macText;
      case 3: return key.quality;
      // Column 4 and any other unlisted column sort by the password text.
      default: return key.password;
    }
  };
  // std::string compares as unsigned bytes (char_traits<char>::compare uses memcmp order).
  const int order = text(a).compare(text(b));
  // The text columns run the other way from rate: direction 0 puts the greater text first, so "b"
  // goes before "a".
  return direction == 0 ? order > 0 : order < 0;
}

}  // namespace zv
