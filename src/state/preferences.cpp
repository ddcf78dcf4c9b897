/*
 * Converts the fixed-size preferences file to and from a PrefsRecord. Encoding and decoding share
 * one field order through for_each_stored_item, so they cannot disagree about offsets. Every
 * loaded or default record goes through apply_after_load, which fills the texts that are not
 * stored and forces some fields. A missing, non-regular or unreadable file gives the defaults.
 */
#include "state/preferences.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <type_traits>

#include "base/bytes.h"
#include "records/fixed_text.h"

namespace zv {
namespace {

// The stored items in file order; encode and decode both walk this one list.
template <class Record, class Visit>
void for_each_stored_item(Record& p, Visit&& visit) {
  // The visit order is the file layout: adding or moving a visit shifts the offset of every later
  // item.
  visit(p.scanTick);
  visit(p.qualityStyle);
  visit(p.deviceListColour);
  visit(p.iconSize);
  visit(p.diagnosticsLevel);
  visit(p.unused6);
  visit(p.autoScan);
  for (auto& value : p.unused8to11) visit(value);
  visit(p.showRateColumn);
  visit(p.showQualityColumn);
  visit(p.twelveHourTime);
  visit(p.showUpgradeButton);
  visit(p.ownOui);
  visit(p.ownVendorName);
}

// The about page opens our project page; the report prints the rights notice.
constexpr const char* kWebAddress = "https://zv350.example.org/";
constexpr const char* kNoticeText = "Copyright (C) QUORVEL. All rights reserved.";

void apply_after_load(PrefsRecord& p) {
  // These texts are never read from the file; they are set on every load.
  set_fixed_text(p.noticeText, kNoticeText);
  set_fixed_text(p.appCaption, kAppCaption);
  set_fixed_text(p.webAddress, kWebAddress);
  // The stored qualityStyle is always overridden. A scanTick of 0 or below becomes 1, and noIcons
  // follows iconSize.
  p.qualityStyle = 5;
  if (p.scanTick < 1) p.scanTick = 1;
  p.noIcons = p.iconSize == 0 ? 1 : 0;
}

}  // namespace

PrefsRecord default_preferences() {
  PrefsRecord p;
  apply_after_load(p);
  return p;
}

PrefsRecord decode_preferences(std::span<const std::uint8_t> bytes) {
  // A short file is read as if zeros followed it.
  std::array<std::uint8_t, kPrefsFileSize> image{};
  // Input longer than kPrefsFileSize is cut; shorter input is padded with zeros.
  std::copy_n(bytes.begin(), std::min(bytes.size(), image.size()), image.begin());
  ByteReader reader(image);

  PrefsRecord p{};
  // An int32 reads as 4 little-endian bytes and an int16 as 2; any other item is copied as raw
  // bytes.
  for_each_stored_item(p, [&reader]<class T>(T& item) {
    if constexpr (std::is_same_v<T, std::int32_t>) {
      std::uint32_t v = 0;
      reader.le32(v);
      // For example, bytes FF FF FF FF give -1, which apply_after_load then raises to 1 when the
      // item is scanTick.
      item = static_cast<std::int32_t>(v);
    } else if constexpr (std::is_same_v<T, std::int16_t>) {
      std::uint16_t v = 0;
      reader.le16(v);
      item = static_cast<std::int16_t>(v);
    } else {
      reader.read(item.data(), item.size());
    }
  });
  // Fields that are not in the file are reset here, before apply_after_load fills them.
  p.noIcons = 0;
  p.webAddress = {};
  p.noticeText = {};
  p.appCaption = {};
  apply_after_load(p);
  return p;
}

std::array<std::uint8_t, kPrefsFileSize> encode_preferences(const PrefsRecord& prefs) {
  // Zero-filled, so any bytes after the last item are written as zeros.
  std::array<std::uint8_t, kPrefsFileSize> image{};
  ByteWriter writer(image);
  for_each_stored_item(prefs, [&writer]<class T>(const T& item) {
    if constexpr (std::is_same_v<T, std::int32_t>)
      writer.le32(static_cast<std::uint32_t>(item));
    else if constexpr (std::is_same_v<T, std::int16_t>)
      writer.le16(static_cast<std::uint16_t>(item));
    else
      writer.write(item.data(), item.size());
  });
  return image;
}

PrefsRecord load_preferences(const std::filesystem::path& file) {
  std::error_code error;
  // A missing path, or a folder, gives the defaults.
  if (!std::filesystem::is_regular_file(file, error)) return default_preferences();
  std::ifstream in(file, std::ios::binary);
  if (!in) return default_preferences();
  std::array<char, kPrefsFileSize> bytes{};
  in.read(bytes.data(), bytes.size());
  // A short file sets failbit but not badbit. gcount gives the bytes actually read, and decode
  // pads the rest with zeros.
  const auto got = static_cast<std::size_t>(in.gcount());
  if (in.bad()) return default_preferences();
  return decode_preferences(
      std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), got));
}

std::int32_t timer_unit(const PrefsRecord& prefs) {
  // Only the low 16 bits count. For example, 0x00010005 gives 5, while 65536 passes the scanTick
  // >= 1 check of apply_after_load but gives 0 here and so becomes 1.
  const auto unit = static_cast<std::int16_t>(static_cast<std::uint32_t>(prefs.scanTick) & 0xFFFF);
  return unit < 1 ? 1 : unit;
}

}  // namespace zv
