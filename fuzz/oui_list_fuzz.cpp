// OUIList.txt on any bytes: the table it loads is sorted, its names are short and
// terminated, and every lookup answers a name. Input: a MAC to look up (6 bytes), then
// the file.

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "fuzz_input.h"
#include "memory_file.h"
#include "state/oui_list.h"
#include "violated.h"

using zv::fuzz::violated;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zv::fuzz::FuzzInput input({data, size});
  std::uint8_t mac[6];
  for (std::uint8_t& b : mac) b = input.byte();
  const zv::fuzz::MemoryFile file(input.rest());
  const zv::VendorTable table = zv::load_oui_list(file.path());
  if (table.vendorCount != table.vendorTable.size()) violated("count and table differ");
  if (!std::is_sorted(table.vendorTable.begin(), table.vendorTable.end(),
                      [](const zv::VendorEntry& a, const zv::VendorEntry& b) { return a.oui < b.oui; }))
    violated("table not sorted");
  for (const zv::VendorEntry& entry : table.vendorTable)
    if (std::memchr(entry.name.data(), 0, entry.name.size()) == nullptr) violated("name without its end");
  const zv::PrefsRecord prefs = zv::default_preferences();
  if (zv::lookup_vendor(table, prefs, mac).size() > zv::kVendorNameMax &&
      std::memcmp(mac, prefs.ownOui.data(), 3) != 0)
    violated("a name longer than the table keeps");
  for (const zv::VendorEntry& entry : table.vendorTable) {
    const std::uint8_t listed[6] = {entry.oui[0], entry.oui[1], entry.oui[2], 0, 0, 0};
    zv::lookup_vendor(table, prefs, listed);
  }
  return 0;
}
