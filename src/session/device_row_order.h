#pragma once
// The order of the device list's rows when sorted by a column, shared by the window's
// sort and the command line's listing.

#include <string>

namespace zv {

struct DeviceRow;

// What a row is sorted by: its record's name, MAC text, rate, quality text and record
// password text (texts as CP936 bytes; empty without a record).
struct RowSortKey {
  std::string name;
  std::string macText;
  double rate = 0;
  std::string quality;
  std::string password;
};

RowSortKey sort_key(const DeviceRow& row);

// True when `a` goes before `b` when sorting by column index `column` (taken as if all five
// columns existed: 0 name, 1 MAC, 2 rate, 3 quality, 4 password). Rates: direction 0 the
// smaller first, 1 the larger first. Texts, byte-wise: direction 0 the greater first, 1
// the smaller first.
bool row_goes_first(const RowSortKey& a, const RowSortKey& b, int column, int direction);

}  // namespace zv
