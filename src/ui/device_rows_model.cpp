/*
 * Turns the core's device rows into a Qt table model and sorts them through a proxy. show() merges
 * a new set of rows into the model's own copy, matching rows by MAC. It removes rows that are
 * gone, appends new ones, and sends dataChanged only for cells whose text or icon differs. The
 * proxy does not re-sort by itself; it sorts only when sort_rows is called, using row_goes_first
 * on each row's sort key.
 */
#include "ui/device_rows_model.h"

#include <algorithm>

#include "session/device_row_order.h"
#include "ui/translated_text.h"

namespace zv::ui {

DeviceRowsModel::DeviceRowsModel(DeviceListColumns columns, QObject* parent)
    : QAbstractTableModel(parent), columns_(columns) {}

int DeviceRowsModel::rowCount(const QModelIndex& parent) const {
  // The table is flat: no index has children, so any valid parent has zero rows.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int DeviceRowsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : columns_.count(); }

int DeviceRowsModel::find(const MacAddress& mac) const {
  const auto at = std::find_if(rows_.begin(), rows_.end(), [&](const DeviceRow& r) { return r.mac == mac; });
  // A linear search that returns the first row whose MAC matches.
  return at == rows_.end() ? -1 : static_cast<int>(at - rows_.begin());
}

// The rate and quality columns are -1 when hidden, and no asked-for column is -1, so a hidden
// column's branch is never taken. A row outside the model gives an empty string.
QString DeviceRowsModel::text(int r, int column) const {
  if (r < 0 || r >= rowCount()) return {};
  const DeviceRow& shown = row(r);
  if (column == 0) return QString::fromStdString(row_name_text(shown));
  if (column == 1) return QString::fromStdString(format_mac(shown.mac));
  if (column == columns_.rate_column()) return QString::fromStdString(row_rate_text(shown));
  if (column == columns_.quality_column())
    return QString::fromUtf8(shown.band.data(), static_cast<qsizetype>(shown.band.size()));
  if (column == columns_.password_column()) return QString::fromStdString(row_password_text(shown));
  return {};
}

QVariant DeviceRowsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      return text(index.row(), index.column());
    case Qt::DecorationRole:
      if (index.column() == 0 && !icons_.empty())
        return icons_[static_cast<std::size_t>(row_icon(row(index.row()).deviceType)) % icons_.size()];
      return {};
    case kStationRole:
      // The station index is returned for every column of the row, not only column 0.
      return row(index.row()).station;
    default:
      return {};
  }
}

QVariant DeviceRowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  if (section == 0) return qtr("设备名称");
  if (section == 1) return qtr("MAC地址");
  if (section == columns_.rate_column()) return qtr("速率(Mbps)");
  if (section == columns_.quality_column()) return qtr("质量");
  if (section == columns_.password_column()) return qtr("密码");
  return {};
}

Qt::ItemFlags DeviceRowsModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
  // Only the name cell can be edited, so only a rename can open an editor.
  if (index.column() == 0) flags |= Qt::ItemIsEditable;
  return flags;
}

void DeviceRowsModel::show(const std::vector<DeviceRow>& rows) {
  auto held = [&rows](const DeviceRow& r) {
    return std::any_of(rows.begin(), rows.end(), [&](const DeviceRow& n) { return n.mac == r.mac; });
  };
  // Rows are walked from the end so that erasing one does not shift the indices still to be
  // checked. Each removal is wrapped in begin/endRemoveRows so that views drop just that row.
  for (int r = rowCount() - 1; r >= 0; --r) {
    if (held(row(r))) continue;
    beginRemoveRows({}, r, r);
    rows_.erase(rows_.begin() + r);
    endRemoveRows();
  }
  for (const DeviceRow& next : rows) {
    const int r = find(next.mac);
    if (r < 0) {
      // New devices go to the end of the model; their shown position comes from the proxy's next
      // sort.
      beginInsertRows({}, rowCount(), rowCount());
      rows_.push_back(next);
      endInsertRows();
      continue;
    }
    std::vector<QString> before;
    for (int column = 0; column < columnCount(); ++column) before.push_back(text(r, column));
    // The icon is not part of any cell's text, so an icon change is detected separately and
    // reported on the name cell.
    const bool iconChanged = row_icon(rows_[static_cast<std::size_t>(r)].deviceType) != row_icon(next.deviceType);
    rows_[static_cast<std::size_t>(r)] = next;
    // Only the cells that changed: telling an unchanged name would reset an open editor.
    for (int column = 0; column < columnCount(); ++column)
      if (text(r, column) != before[static_cast<std::size_t>(column)] || (column == 0 && iconChanged))
        emit dataChanged(index(r, column), index(r, column));
  }
}

// Without dynamic sorting, inserted or changed rows stay where they are until sort_rows runs. This
// keeps a row from moving while it is being edited.
DeviceSortProxy::DeviceSortProxy(QObject* parent) : QSortFilterProxyModel(parent) { setDynamicSortFilter(false); }

void DeviceSortProxy::sort_rows(int column, int direction) {
  column_ = column;
  direction_ = direction;
  // Qt's column and order are ignored: lessThan uses column_ and direction_. Ascending order makes
  // a row come first exactly when row_goes_first says it does.
  sort(0, Qt::AscendingOrder);
}

bool DeviceSortProxy::lessThan(const QModelIndex& left, const QModelIndex& right) const {
  // The source model is assumed to be a DeviceRowsModel.
  const auto* rows = static_cast<const DeviceRowsModel*>(sourceModel());
  return row_goes_first(sort_key(rows->row(left.row())), sort_key(rows->row(right.row())), column_, direction_);
}

}  // namespace zv::ui
