#include "ui/device_list.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>

#include <algorithm>
#include <cstdio>

#include "discovery/station_liveness.h"
#include "records/device_records.h"
#include "records/fixed_text.h"
#include "session/device_rename.h"
#include "session/main_page_core.h"
#include "state/cp936_text.h"
#include "state/known_devices.h"
#include "ui/bitmap_display.h"
#include "ui/translated_text.h"

namespace zv::ui {
namespace {

constexpr int kStationRole = Qt::UserRole;
// A password cell's text as written (the record's, or kNoPassword): what the add compares a
// typed password with, whatever language the cell reads in.
constexpr int kWrittenRole = Qt::UserRole + 1;
constexpr const char* kNoPassword = N_("无");
constexpr std::int32_t kMinColumnWidth = 50, kFloorColumnWidth = 51;
constexpr const char* kIconFiles[] = {"DeviceIconLS.bmp", "DeviceIconHS.bmp", "Device_200.bmp", "Device_500.bmp"};

QString from_cp936(std::span<const char> field) { return QString::fromStdString(cp936_to_utf8(fixed_text(field))); }

QColor list_colour(std::int32_t code) {
  switch (code) {
    case 1: return QColor(0x00, 0x80, 0x00);
    case 2: return QColor(0x00, 0x00, 0xFF);
    case 3: return QColor(0xFF, 0x00, 0x00);
    case 4: return QColor(0x60, 0x60, 0x60);
    default: break;
  }
  if (code > 4) return QColor(code & 0xFF, (code >> 8) & 0xFF, (code >> 16) & 0xFF);  // 0x00BBGGRR
  return QColor(Qt::black);
}

QString rate_text(double rate) { return rate == 0 ? QStringLiteral("?") : QString::asprintf("%.2f", rate); }

}  // namespace

// Opens a line editor on a row's name; the list, not the model, takes what was typed.
class RenameDelegate final : public QStyledItemDelegate {
 public:
  explicit RenameDelegate(DeviceList& list) : QStyledItemDelegate(&list), list_(list) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (index.column() != 0) return nullptr;
    if (const char* why = list_.rename_refusal(index.row())) {
      list_.tell_later(why);
      return nullptr;
    }
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    editor->setObjectName("renameEditor");
    list_.begin_rename(index.row());
    // Every way the editor goes (Enter, Esc, focus lost, its row removed) ends here.
    QObject::connect(editor, &QObject::destroyed, &list_, [list = &list_] { list->end_rename(); });
    return editor;
  }
  void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex&) const override {
    if (auto* line = qobject_cast<QLineEdit*>(editor)) list_.committedName_ = line->text().toStdString();
  }

 private:
  DeviceList& list_;
};

DeviceList::DeviceList(Context context, QWidget* parent)
    : QTableWidget(parent), c_(std::move(context)), columns_(DeviceListColumns::from(c_.prefs)) {
  setObjectName("deviceList");
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::SelectedClicked);
  setItemDelegate(new RenameDelegate(*this));
  verticalHeader()->hide();
  setShowGrid(c_.prefs.noIcons == 1);
  setWordWrap(false);
  QPalette colours = palette();
  colours.setColor(QPalette::Text, list_colour(c_.prefs.deviceListColour));
  setPalette(colours);
  if (c_.prefs.iconSize > 0) {
    setIconSize(QSize(c_.prefs.iconSize, c_.prefs.iconSize));
    verticalHeader()->setDefaultSectionSize(std::max<int>(c_.prefs.iconSize + 4, verticalHeader()->defaultSectionSize()));
    make_device_image_list();
  }

  QStringList titles{qtr("设备名称"), qtr("MAC地址")};
  if (columns_.rate) titles << qtr("速率(Mbps)");
  if (columns_.quality) titles << qtr("质量");
  titles << qtr("密码");
  setColumnCount(static_cast<int>(titles.size()));
  setHorizontalHeaderLabels(titles);
  QHeaderView* header = horizontalHeader();
  header->setSectionsMovable(true);
  header->setSectionsClickable(true);
  header->setHighlightSections(false);
  apply_list_layout(default_layout(columns_));
  connect(header, &QHeaderView::sectionClicked, this, [this](int column) { sort_by_column(column); });
  // A column dragged narrower than 50 pixels springs back to 51, once the drag is over.
  connect(header, &QHeaderView::sectionResized, this, [this](int column, int, int width) {
    if (width < kMinColumnWidth)
      QTimer::singleShot(0, this, [this, column] { setColumnWidth(column, kFloorColumnWidth); });
  });
  update_device_list();
}

void DeviceList::make_device_image_list() {
  const int size = c_.prefs.iconSize;
  for (const char* name : kIconFiles) {
    const auto path = c_.programFile ? c_.programFile(name) : std::filesystem::path(name);
    const QPixmap picture = load_picture(QString::fromStdString(path.string()), size);
    icons_.push_back(picture.isNull() ? style()->standardIcon(QStyle::SP_MessageBoxWarning) : QIcon(picture));
  }
}

// --- rows ---

int DeviceList::find_device_row(const MacAddress& mac) const {
  if (is_zero_mac(mac.data())) return -1;
  const QString text = QString::fromStdString(format_mac(mac));
  for (int row = 0; row < rowCount(); ++row)
    if (const QTableWidgetItem* cell = item(row, 1); cell && cell->text() == text) return row;
  return -1;
}

int DeviceList::station_of_row(int row) const {
  const QTableWidgetItem* cell = item(row, 0);
  return cell ? cell->data(kStationRole).toInt() : -1;
}

void DeviceList::set_cell(int row, int column, const QString& text) {
  QTableWidgetItem* cell = item(row, column);
  if (cell == nullptr) {
    cell = new QTableWidgetItem;
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (column == 0) flags |= Qt::ItemIsEditable;
    cell->setFlags(flags);
    setItem(row, column, cell);
  }
  cell->setText(text);
}

void DeviceList::set_password_cell(int row, const QString& shown, const QString& written) {
  set_cell(row, columns_.password_column(), shown);
  item(row, columns_.password_column())->setData(kWrittenRole, written);
}

void DeviceList::add_device_row(int station) {
  StationEntry& entry = c_.discovery.current_block().stations[static_cast<std::size_t>(station)];
  const MacAddress mac = entry.mac;
  const int row = rowCount();
  insertRow(row);
  // Without a record (the table is full) the row has a name of its own; with one, the
  // record's name and password text, written by show_record below.
  set_cell(row, 0, qtr("设备 %1").arg(static_cast<short>(row + 1)));
  item(row, 0)->setData(kStationRole, station);
  if (!icons_.empty()) item(row, 0)->setIcon(icons_[static_cast<std::size_t>(row_icon(entry.deviceType))]);
  set_cell(row, 1, QString::fromStdString(format_mac(mac)));
  for (int column = 2; column < columns_.password_column(); ++column) set_cell(row, column, QString());
  set_password_cell(row, qtr(kNoPassword), QString::fromUtf8(kNoPassword));
  entry.rate.changed = 1;
  update_device_cells(row, station);
}

void DeviceList::show_record(int row, const MacAddress& mac) {
  Discovery& d = c_.discovery;
  const int record = find_device_by_mac(d.state, mac.data());
  if (record == 0) return;
  DeviceRecord& r = d.state.deviceRecords[static_cast<std::size_t>(record - 1)];
  note_device_seen(r, fixed_text(d.current_block().networkName), c_.now ? c_.now() : 0);
  // A name being typed over stays until the editor closes.
  const bool editing = state() == QAbstractItemView::EditingState && currentIndex().row() == row;
  if (!editing) set_cell(row, 0, from_cp936(r.name));
  set_password_cell(row, from_cp936(r.passwordText), from_cp936(r.passwordText));
}

void DeviceList::update_device_cells(int row, int station) {
  StationEntry& entry = c_.discovery.current_block().stations[static_cast<std::size_t>(station)];
  item(row, 0)->setData(kStationRole, station);
  // The station answered: a record made since the row was (or renamed, or given a
  // password) shows, and notes when and where it was seen.
  show_record(row, entry.mac);
  if (entry.typeChanged != 0) {
    if (!icons_.empty()) item(row, 0)->setIcon(icons_[static_cast<std::size_t>(row_icon(entry.deviceType))]);
    entry.typeChanged = 0;
  }
  if (entry.rate.changed == 0) return;  // rate and quality change only with a new rate
  const double rate = entry.rate.current;
  if (columns_.rate) {
    set_cell(row, columns_.rate_column(), rate_text(rate));
    entry.rate.changed = 0;
  }
  if (columns_.quality) {
    const std::string_view band = quality_text(rate, entry.deviceType);
    set_cell(row, columns_.quality_column(), QString::fromUtf8(band.data(), static_cast<qsizetype>(band.size())));
  }
}

void DeviceList::update_device_list() {
  Discovery& d = c_.discovery;
  if (d.current_nic().present == 0) return;
  StationBlock& block = d.current_block();
  const MacAddress localMac = d.current_nic().localMac;
  std::int32_t count = 0;
  for (int i = 0; i < kStationsPerNic; ++i) {
    const StationEntry& entry = block.stations[static_cast<std::size_t>(i)];
    const MacAddress mac = entry.mac;
    const bool listed = find_device_row(mac) >= 0;
    if (!listed && (entry.inUse == 0 || mac == localMac)) continue;
    // The probe waits (and lets the window repaint): the row is looked up after it.
    const bool alive = station_listed(d, entry);
    const int row = find_device_row(mac);
    if (row < 0) {
      if (alive) {
        ++count;
        add_device_row(i);
      }
    } else if (alive) {
      ++count;
      update_device_cells(row, i);
    } else {
      removeRow(row);
    }
  }
  // A row whose station left the table (entries moved or were removed) goes too.
  for (int row = rowCount() - 1; row >= 0; --row) {
    const auto mac = parse_mac(item(row, 1) ? item(row, 1)->text().toStdString() : std::string());
    const bool held = mac && std::any_of(block.stations.begin(), block.stations.end(), [&](const StationEntry& e) {
                        return e.inUse != 0 && MacAddress(e.mac) == *mac;
                      });
    if (!held) removeRow(row);
  }
  block.stationCount = std::max(count, 0);
  rowPasswordTexts_.clear();
  for (int row = 0; row < rowCount(); ++row) {
    const QTableWidgetItem* cell = item(row, columns_.password_column());
    const QString written = cell ? cell->data(kWrittenRole).toString() : QString();
    rowPasswordTexts_.push_back(utf8_to_cp936(written.toStdString()));
  }
  sort_rows();
}

void DeviceList::clear_rows() { setRowCount(0); }

void DeviceList::remove_device_row(const MacAddress& mac) {
  if (const int row = find_device_row(mac); row >= 0) removeRow(row);
}

// --- sorting ---

RowSortKey DeviceList::sort_key(int station) const {
  const DiscoveryState& s = c_.discovery.state;
  const StationEntry& entry =
      s.stationBlocks[static_cast<std::size_t>(std::clamp(c_.discovery.transport.currentNic, 0, kMaxNics - 1))]
          .stations[static_cast<std::size_t>(std::clamp(station, 0, kStationsPerNic - 1))];
  const MacAddress mac = entry.mac;
  RowSortKey key;
  key.macText = format_mac(mac);
  key.rate = entry.rate.current;
  key.quality = std::string(quality_text(key.rate, entry.deviceType));
  if (const int record = find_device_by_mac(s, mac.data()); record > 0) {
    const DeviceRecord& r = s.deviceRecords[static_cast<std::size_t>(record - 1)];
    key.name = std::string(fixed_text(r.name));
    key.password = std::string(fixed_text(r.passwordText));
  }
  return key;
}

void DeviceList::sort_rows() {
  // Moving rows under an open editor would rename another row: the sort waits.
  if (state() == QAbstractItemView::EditingState || rowCount() < 2) return;
  const int rows = rowCount();
  const int columns = columnCount();
  std::string selectedMac;
  if (const auto ranges = selectedRanges(); !ranges.isEmpty() && item(ranges.first().topRow(), 1))
    selectedMac = item(ranges.first().topRow(), 1)->text().toStdString();
  std::vector<std::pair<RowSortKey, std::vector<QTableWidgetItem*>>> taken;
  for (int row = 0; row < rows; ++row) {
    std::vector<QTableWidgetItem*> cells;
    for (int column = 0; column < columns; ++column) cells.push_back(takeItem(row, column));
    taken.emplace_back(sort_key(cells[0] ? cells[0]->data(kStationRole).toInt() : 0), std::move(cells));
  }
  std::stable_sort(taken.begin(), taken.end(), [this](const auto& a, const auto& b) {
    return row_goes_first(a.first, b.first, sortColumn_, sortDirection_);
  });
  for (int row = 0; row < rows; ++row)
    for (int column = 0; column < columns; ++column) setItem(row, column, taken[static_cast<std::size_t>(row)].second[static_cast<std::size_t>(column)]);
  if (const auto mac = parse_mac(selectedMac))
    if (const int row = find_device_row(*mac); row >= 0) selectRow(row);
}

void DeviceList::sort_by_column(int column) {
  if (column < 0 || column >= kDeviceListColumns) return;
  if (column == sortColumn_) {
    sortDirection_ = 1 - sortDirection_;
  } else {
    sortColumn_ = column;
    sortDirection_ = columnSortMemory_[column];
    columnSortMemory_[column] = static_cast<std::uint8_t>(1 - columnSortMemory_[column]);
  }
  sort_rows();
}

// --- layout ---

ListLayout DeviceList::list_layout() const {
  ListLayout layout = default_layout(columns_);
  const QHeaderView* header = horizontalHeader();
  for (int position = 0; position < columns_.count(); ++position)
    layout.columnOrder[static_cast<std::size_t>(position)] = header->logicalIndex(position);
  for (int column = 0; column < columns_.count(); ++column)
    layout.columnWidths[static_cast<std::size_t>(column)] = columnWidth(column);
  layout.sortColumn = sortColumn_;
  layout.sortDirection = sortDirection_;
  return layout;
}

void DeviceList::apply_list_layout(const ListLayout& saved) {
  const ListLayout layout = checked_layout(saved, columns_);
  QHeaderView* header = horizontalHeader();
  for (int position = 0; position < columns_.count(); ++position)
    header->moveSection(header->visualIndex(layout.columnOrder[static_cast<std::size_t>(position)]), position);
  for (int column = 0; column < columns_.count(); ++column)
    setColumnWidth(column, layout.columnWidths[static_cast<std::size_t>(column)]);
  sortColumn_ = layout.sortColumn;
  sortDirection_ = layout.sortDirection;
  sort_rows();
}

// --- row helpers ---

int DeviceList::selected_row_text(int column, std::string& text) const {
  const auto ranges = selectedRanges();
  if (ranges.isEmpty()) return 0;
  const int row = ranges.first().topRow();
  const QTableWidgetItem* cell = item(row, column);
  text = cell ? cell->text().toStdString().substr(0, 80) : std::string();
  return row + 1;
}

void DeviceList::set_selected_row_password(const std::string& text) {
  const auto ranges = selectedRanges();
  if (ranges.isEmpty()) return;
  const QString written = QString::fromStdString(text);
  set_password_cell(ranges.first().topRow(), written, written);
}

// --- rename ---

const char* DeviceList::rename_refusal(int row) const {
  const QTableWidgetItem* mac = row >= 0 ? item(row, 1) : nullptr;
  if (mac == nullptr) return kSelectDeviceText;
  // A row without a record while the table is full would take the name and drop it.
  const bool recordless = find_device_by_mac_text(c_.discovery.state, mac->text().toStdString()) == 0;
  return recordless && device_records_full(c_.discovery.state) ? kRecordTableFullText : nullptr;
}

void DeviceList::tell(const char* text) {
  c_.discovery.transport.notice().show({text, N_("注意!"), NoticeIcon::Warning, NoticeButtons::Ok, kMainPageWindow});
}

void DeviceList::tell_later(const char* text) {
  QTimer::singleShot(0, this, [this, text] { tell(text); });
}

bool DeviceList::start_rename() {
  const auto ranges = selectedRanges();
  const char* why = rename_refusal(ranges.isEmpty() ? -1 : ranges.first().topRow());
  if (why != nullptr) {
    tell(why);
    return false;
  }
  setFocus();
  const QModelIndex index = model()->index(ranges.first().topRow(), 0);
  setCurrentIndex(index);
  edit(index);
  return true;
}

void DeviceList::begin_rename(int row) {
  if (!savedAutoScan_) savedAutoScan_ = c_.cycle.suspend_auto_scan(0);
  renameMacText_ = item(row, 1) ? item(row, 1)->text().toStdString() : std::string();
  renameFrom_ = item(row, 0) ? item(row, 0)->text().toStdString() : std::string();
  renameRecordIndex_ = find_device_by_mac_text(c_.discovery.state, renameMacText_);
  committedName_.reset();
}

void DeviceList::end_rename() {
  if (!savedAutoScan_) return;
  c_.cycle.suspend_auto_scan(*savedAutoScan_);
  savedAutoScan_.reset();
  // Left as it was (a click on the name, then elsewhere): nothing to rename.
  if (!committedName_ || *committedName_ == renameFrom_) {
    committedName_.reset();
    return;
  }
  // Refusals show boxes: shown once the editor is gone, not from inside its teardown.
  QTimer::singleShot(0, this, [this, name = *committedName_, mac = renameMacText_, record = renameRecordIndex_] {
    apply_rename(name, mac, record);
  });
  committedName_.reset();
}

void DeviceList::apply_rename(const std::string& name, const std::string& macText, int record) {
  if (state_ == nullptr) return;
  if (c_.calls.busy()) {  // an operation is waiting on the wire: rename after it
    QTimer::singleShot(10, this, [this, name, macText, record] { apply_rename(name, macText, record); });
    return;
  }
  CoreCall call(c_.calls);
  if (rename_device(c_.discovery.state, record, name, c_.discovery.transport.notice(), kMainPageWindow) !=
      RenameResult::Renamed)
    return;
  save_state(*state_);
  if (const auto mac = parse_mac(macText))
    if (const int row = find_device_row(*mac); row >= 0) set_cell(row, 0, QString::fromStdString(name));
}

}  // namespace zv::ui
