/*
 * Builds the device list's starting layout and checks a saved layout against the columns currently
 * shown. Each saved field is kept only where it passes its check; otherwise the default value is
 * used, so the result is always a usable layout for this column set.
 */
#include "ui/device_list_rules.h"

namespace zv::ui {
namespace {

constexpr int kNameWidth = 140, kMacWidth = 120, kRateWidth = 70, kQualityWidth = 80, kPasswordWidth = 110;
constexpr std::int32_t kMinWidth = 50, kFloorWidth = 51, kMaxWidth = 4000;

}  // namespace

ListLayout default_layout(const DeviceListColumns& columns) {
  ListLayout layout;
  const int n = columns.count();
  layout.columnOrder = {0, 0, 0, 0, 0};
  // Position 0 keeps the name column; the others count down from the last column. With all five
  // columns shown (n = 5) the order is {0, 4, 3, 2, 1}, and with rate and quality hidden (n = 3)
  // it is {0, 2, 1}.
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
    // An index outside 0..n-1 or a repeated index means the saved order is not a permutation, so
    // the whole saved order is dropped.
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
    // Widths are taken from their low 16 bits, so a saved 65636 becomes 100 and is applied as 100.
    // A saved 30 becomes 51. A saved 0, a negative value, or 70000 (low bits 4464, above 4000)
    // leaves that column's default width.
    if (width >= 1 && width <= kMaxWidth) applied = width < kMinWidth ? kFloorWidth : width;
  }
  if (saved.sortColumn >= 0 && saved.sortColumn < n && (saved.sortDirection == 0 || saved.sortDirection == 1)) {
    layout.sortColumn = saved.sortColumn;
    layout.sortDirection = saved.sortDirection;
  }
  return layout;
}

}  // namespace zv::ui
