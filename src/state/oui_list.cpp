/*
 * Loads a vendor table from text lines of the form "HHHHHH name" and sorts it by 24-bit OUI key.
 * Lookups use binary search, with the preferences' own OUI taking precedence. Loading skips blank
 * lines and stops at the first line that does not parse or at kMaxVendorEntries.
 */
#include "state/oui_list.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "records/fixed_text.h"

namespace zv {
namespace {

// Returns -1 for anything that is not a hex digit, which the parser treats as a bad line.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::uint32_t oui_key(const std::uint8_t* oui) {
  // For example, bytes 00 1A 2B give 0x001A2B, so key order matches byte order.
  return static_cast<std::uint32_t>(oui[0]) << 16 | static_cast<std::uint32_t>(oui[1]) << 8 | oui[2];
}

struct FileCloser {
  // Used as the unique_ptr deleter, so the file is closed on every return path.
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// Reads one line into `line`, keeping at most kMaxOuiLineLength bytes of it; false at
// the end of the file.
bool read_bounded_line(std::FILE* file, std::string& line) {
  line.clear();
  int c = std::fgetc(file);
  if (c == EOF) return false;
  while (c != EOF && c != '\n') {
    // The rest of an overlong line is still read, so the next call starts at the next line. A CR
    // is kept, and is_blank treats it as blank, so CRLF files parse.
    if (line.size() < kMaxOuiLineLength) line.push_back(static_cast<char>(c));
    c = std::fgetc(file);
  }
  return true;
}

}  // namespace

bool parse_oui_line(std::string_view line, VendorEntry& entry) {
  // The minimum is six hex digits, a blank, and one name character.
  if (line.size() < 8) return false;
  for (std::size_t i = 0; i < 3; ++i) {
    const int high = hex_digit(line[2 * i]);
    const int low = hex_digit(line[2 * i + 1]);
    if (high < 0 || low < 0) return false;
    entry.oui[i] = static_cast<std::uint8_t>(high << 4 | low);
  }
  std::size_t pos = 6;
  // "0011223 X" fails here because its seventh character is not blank.
  if (!is_blank(line[pos])) return false;
  while (pos < line.size() && is_blank(line[pos])) ++pos;
  std::size_t end = pos;
  while (end < line.size() && !is_blank(line[end])) ++end;
  if (end == pos) return false;

  entry.name.fill('\0');
  // The name is cut to kVendorNameMax characters. The fill leaves zeros after a shorter name, and
  // underscores become spaces.
  const std::size_t length = std::min(end - pos, kVendorNameMax);
  for (std::size_t i = 0; i < length; ++i) {
    const char c = line[pos + i];
    entry.name[i] = c == '_' ? ' ' : c;
  }
  return true;
}

VendorTable load_oui_list(const std::filesystem::path& file) {
  VendorTable table;
  std::unique_ptr<std::FILE, FileCloser> in(std::fopen(file.c_str(), "rb"));
  if (!in) return table;

  std::string line;
  line.reserve(kMaxOuiLineLength);
  VendorEntry entry;
  while (table.vendorTable.size() < kMaxVendorEntries && read_bounded_line(in.get(), line)) {
    if (std::all_of(line.begin(), line.end(), is_blank)) continue;
    // The first bad line ends loading, and the entries read before it are kept.
    if (!parse_oui_line(line, entry)) break;
    table.vendorTable.push_back(entry);
  }
  // Stable, so that of two lines with one OUI the first one listed answers.
  std::stable_sort(table.vendorTable.begin(), table.vendorTable.end(),
                   [](const VendorEntry& a, const VendorEntry& b) {
                     return oui_key(a.oui.data()) < oui_key(b.oui.data());
                   });
  table.vendorCount = table.vendorTable.size();
  return table;
}

std::string lookup_vendor(const VendorTable& table, const PrefsRecord& prefs,
                          const std::uint8_t* mac) {
  // The own OUI is compared against the first ownOui.size() bytes of the MAC, so the MAC must have
  // at least that many bytes.
  if (std::equal(prefs.ownOui.begin(), prefs.ownOui.end(), mac)) {
    return std::string(fixed_text(prefs.ownVendorName));
  }
  const std::uint32_t key = oui_key(mac);
  const auto end = table.vendorTable.begin() + static_cast<std::ptrdiff_t>(table.vendorCount);
  // This relies on the sort in load_oui_list. With duplicates, lower_bound lands on the first one,
  // which is the first listed thanks to the stable sort.
  const auto found = std::lower_bound(
      table.vendorTable.begin(), end, key,
      [](const VendorEntry& e, std::uint32_t k) { return oui_key(e.oui.data()) < k; });
  if (found != end && oui_key(found->oui.data()) == key) return found->name.data();
  return kUnknownVendorName;
}

}  // namespace zv
