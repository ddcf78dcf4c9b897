#include "ui/device_list_rules.h"

#include <algorithm>
#include <cmath>

namespace zv::ui {
namespace {

constexpr std::string_view kQualityBands[] = {"-", "0-20%", "20-40%", "40-60%", "60-80%", "80-100%"};
constexpr int kBandCount = 5;

struct RateScale {
  std::int32_t deviceType;
  double maximumMbps;
};
constexpr RateScale kRateScales[] = {{0, 14}, {1, 14}, {2, 85}, {4, 200}, {5, 500}};

constexpr int kNameWidth = 140, kMacWidth = 120, kRateWidth = 70, kQualityWidth = 80, kPasswordWidth = 110;
constexpr std::int32_t kMinWidth = 50, kFloorWidth = 51, kMaxWidth = 4000;

}  // namespace

std::string_view quality_text(double rate, std::int32_t deviceType) {
  if (!std::isfinite(rate) || rate <= 0) return kQualityBands[0];
  int index = 0;
  for (const RateScale& scale : kRateScales) {
    if (scale.deviceType != deviceType) continue;
    const double band = (rate + scale.maximumMbps / 5) * 4 / scale.maximumMbps;
    // Far above the scale the band still wraps; the modulo is taken before any cast.
    index = static_cast<int>(std::fmod(std::trunc(band), kBandCount));
  }
  return kQualityBands[index % kBandCount + 1];
}

int row_icon(std::int32_t deviceType) {
  switch (deviceType) {
    case 2: return 1;
    case 4: return 2;
    case 5: return 3;
    default: return 0;
  }
}

ListLayout default_layout(const DeviceListColumns& columns) {
  ListLayout layout;
  const int n = columns.count();
  layout.columnOrder = {0, 0, 0, 0, 0};
  for (int position = 1; position < n; ++position) layout.columnOrder[static_cast<std::size_t>(position)] = n - position;
  layout.columnWidths = {kNameWidth, kMacWidth, 0, 0, 0};
  if (columns.rate) layout.columnWidths[static_cast<std::size_t>(columns.rate_column())] = kRateWidth;
  if (columns.quality) layout.columnWidths[static_cast<std::size_t>(columns.quality_column())] = kQualityWidth;
  layout.columnWidths[static_cast<std::size_t>(columns.password_column())] = kPasswordWidth;
  layout.sortColumn = 1;
  layout.sortDirection = 1;
  return layout;
}

ListLayout checked_layout(const ListLayout& saved, const DeviceListColumns& columns) {
  const ListLayout defaults = default_layout(columns);
  const int n = columns.count();
  ListLayout layout = defaults;
  bool seen[kDeviceListColumns] = {};
  bool permutation = true;
  for (int position = 0; position < n; ++position) {
    const std::int32_t column = saved.columnOrder[static_cast<std::size_t>(position)];
    if (column < 0 || column >= n || seen[column]) {
      permutation = false;
      break;
    }
    seen[column] = true;
  }
  if (permutation) layout.columnOrder = saved.columnOrder;
  for (int column = 0; column < n; ++column) {
    // A width is applied from its low 16 bits, as the list takes it.
    const auto width = static_cast<std::int16_t>(saved.columnWidths[static_cast<std::size_t>(column)]);
    auto& applied = layout.columnWidths[static_cast<std::size_t>(column)];
    if (width >= 1 && width <= kMaxWidth) applied = width < kMinWidth ? kFloorWidth : width;
  }
  if (saved.sortColumn >= 0 && saved.sortColumn < n && (saved.sortDirection == 0 || saved.sortDirection == 1)) {
    layout.sortColumn = saved.sortColumn;
    layout.sortDirection = saved.sortDirection;
  }
  return layout;
}

bool row_goes_first(const RowSortKey& a, const RowSortKey& b, int column, int direction) {
  if (column == 2) return direction == 0 ? a.rate < b.rate : a.rate > b.rate;
  auto text = [column](const RowSortKey& key) -> const std::string& {
    switch (column) {
      case 0: return key.name;
      case 1: return key.macText;
      case 3: return key.quality;
      default: return key.password;
    }
  };
  // std::string compares as unsigned bytes (char_traits<char>::compare uses memcmp order).
  const int order = text(a).compare(text(b));
  return direction == 0 ? order > 0 : order < 0;
}

}  // namespace zv::ui
