#pragma once
// The core's device rows as a Qt table model, and the sort proxy the device list shows
// them through. The model holds a copy of the rows it was last given and tells its views
// only what changed, so a selection, a sort and an open editor outlive a refresh.

#include <QAbstractTableModel>
#include <QIcon>
#include <QSortFilterProxyModel>

#include <vector>

#include "session/device_rows.h"
#include "ui/device_list_rules.h"

namespace zv::ui {

// The station index of a row (column 0, Qt::UserRole).
inline constexpr int kStationRole = Qt::UserRole;

class DeviceRowsModel final : public QAbstractTableModel {
  Q_OBJECT

 public:
  DeviceRowsModel(DeviceListColumns columns, QObject* parent = nullptr);

  // The row icons by row_icon(), when the list shows icons.
  void set_icons(std::vector<QIcon> icons) { icons_ = std::move(icons); }
  // Takes the core's rows: rows that left are removed, new ones appended, the cells that
  // changed are told.
  void show(const std::vector<DeviceRow>& rows);

  const DeviceRow& row(int r) const { return rows_[static_cast<std::size_t>(r)]; }
  // The model row of `mac`, or -1.
  int find(const MacAddress& mac) const;
  QString text(int r, int column) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  DeviceListColumns columns_;
  std::vector<DeviceRow> rows_;
  std::vector<QIcon> icons_;
};

// Sorts by the device list's rule (row_goes_first): a column index taken as if all five
// columns existed, and a direction. Sorts only when asked.
class DeviceSortProxy final : public QSortFilterProxyModel {
  Q_OBJECT

 public:
  explicit DeviceSortProxy(QObject* parent = nullptr);
  void sort_rows(int column, int direction);

 protected:
  bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

 private:
  int column_ = 1;
  int direction_ = 1;
};

}  // namespace zv::ui
