/*
 * Shows the device rows in a QTableView over DeviceRowsModel, seen through DeviceSortProxy. Every
 * row number taken or returned by DeviceList is a proxy (view) row; model lookups are mapped
 * through the proxy. Renaming runs through RenameDelegate. createEditor calls begin_rename, which
 * suspends auto scan and notes the row's MAC text, old name and record index. setModelData keeps
 * the typed name. The editor's destruction calls end_rename, which restores scanning and defers
 * apply_rename until no core call is open. Header clicks sort with a direction remembered per
 * column.
 */
#include "ui/device_list.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>

#include <algorithm>

#include "records/device_records.h"
#include "session/device_rename.h"
#include "session/session.h"
#include "state/known_devices.h"
#include "ui/bitmap_display.h"
#include "ui/device_rows_model.h"

namespace zv::ui {
namespace {

// A column narrower than the first value is reset to the second.
constexpr std::int32_t kMinColumnWidth = 50, kFloorColumnWidth = 51;
constexpr const char* kIconFiles[] = {"DeviceIconLS.bmp", "DeviceIconHS.bmp", "Device_200.bmp", "Device_500.bmp"};

// Codes 1 to 4 are fixed colours, codes above 4 are packed colours, and zero or negative codes
// give black.
QColor list_colour(std::int32_t code) {
  switch (code) {
    case 1: return QColor(0x00, 0x80, 0x00);
    case 2: return QColor(0x00, 0x00, 0xFF);
    case 3: return QColor(0xFF, 0x00, 0x00);
    case 4: return QColor(0x60, 0x60, 0x60);
    default: break;
  }
  // The red channel is the low byte: 0x123456 gives red 0x56, green 0x34, blue 0x12.
  if (code > 4) return QColor(code & 0xFF, (code >> 8) & 0xFF, (code >> 16) & 0xFF);  // 0x00BBGGRR
  return QColor(Qt::black);
}

}  // namespace

// Opens a line editor on a row's name; the list, not the model, takes what was typed.
class RenameDelegate final : public QStyledItemDelegate {
 public:
  explicit RenameDelegate(DeviceList& list) : QStyledItemDelegate(&list), list_(list) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // Only the name column can be edited.
    if (index.column() != 0) return nullptr;
    if (const char* why = list_.rename_refusal(index.row())) {
      // Returning no editor cancels the edit; the reason is shown after the view's edit handling
      // returns.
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
  // The model is never written. The text waits in committedName_ for end_rename. Esc does not
  // commit, so committedName_ stays empty then.
  void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex&) const override {
    if (auto* line = qobject_cast<QLineEdit*>(editor)) list_.committedName_ = line->text().toStdString();
  }

 private:
  DeviceList& list_;
};

DeviceList::DeviceList(Context context, QWidget* parent)
    : QTableView(parent), c_(std::move(context)), columns_(DeviceListColumns::from(c_.prefs)) {
  setObjectName("deviceList");
  model_ = new DeviceRowsModel(columns_, this);
  proxy_ = new DeviceSortProxy(this);
  proxy_->setSourceModel(model_);
  setModel(proxy_);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  // A click on a row that is already selected opens the name editor.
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
    // The row height is at least the icon size plus 4, e.g. 36 pixels for 32-pixel icons.
    verticalHeader()->setDefaultSectionSize(std::max<int>(c_.prefs.iconSize + 4, verticalHeader()->defaultSectionSize()));
    make_device_image_list();
  }

  QHeaderView* header = horizontalHeader();
  header->setSectionsMovable(true);
  header->setSectionsClickable(true);
  header->setHighlightSections(false);
  // Starting from the default layout also sets the initial sort.
  apply_list_layout(default_layout(columns_));
  connect(header, &QHeaderView::sectionClicked, this, [this](int column) { sort_by_column(column); });
  // A column dragged narrower than 50 pixels springs back to 51, once the drag is over.
  connect(header, &QHeaderView::sectionResized, this, [this](int column, int, int width) {
    if (width < kMinColumnWidth)
      QTimer::singleShot(0, this, [this, column] { setColumnWidth(column, kFloorColumnWidth); });
  });
  show_rows();
}

void DeviceList::make_device_image_list() {
  const int size = c_.prefs.iconSize;
  std::vector<QIcon> icons;
  for (const char* name : kIconFiles) {
    // Without programFile the bare file name is opened relative to the working directory.
    const auto path = c_.programFile ? c_.programFile(name) : std::filesystem::path(name);
    const QPixmap picture = load_picture(QString::fromStdString(path.string()), size);
    // An unusable file gets the warning icon, so the model always receives one icon per file, in
    // array order.
    icons.push_back(picture.isNull() ? style()->standardIcon(QStyle::SP_MessageBoxWarning) : QIcon(picture));
  }
  model_->set_icons(std::move(icons));
}

// --- rows ---

void DeviceList::show_rows() {
  model_->show(c_.core.rows().rows());
  sort_rows();
}

int DeviceList::rowCount() const { return proxy_->rowCount(); }

int DeviceList::find_device_row(const MacAddress& mac) const {
  if (is_zero_mac(mac.data())) return -1;
  const int source = model_->find(mac);
  // The model row is mapped to its place in the sorted view.
  return source < 0 ? -1 : proxy_->mapFromSource(model_->index(source, 0)).row();
}

QString DeviceList::text(int row, int column) const {
  return proxy_->data(proxy_->index(row, column), Qt::DisplayRole).toString();
}

int DeviceList::station_of_row(int row) const {
  const QVariant station = proxy_->data(proxy_->index(row, 0), kStationRole);
  return station.isValid() ? station.toInt() : -1;
}

int DeviceList::selected_row() const {
  const QModelIndexList rows = selectionModel()->selectedRows();
  return rows.isEmpty() ? -1 : rows.first().row();
}

void DeviceList::remove_device_row(const MacAddress& mac) { c_.core.remove_device_row(mac); }

// --- sorting ---

void DeviceList::sort_rows() {
  // Rows move under an open editor only once it is closed.
  if (state() == QAbstractItemView::EditingState || rowCount() < 2) return;
  proxy_->sort_rows(sortColumn_, sortDirection_);
}

void DeviceList::sort_by_column(int column) {
  if (column < 0 || column >= kDeviceListColumns) return;
  // Names and password texts are sorted as the records hold them now.
  c_.core.reread_device_records();
  if (column == sortColumn_) {
    // Clicking the current column flips its direction. A new column starts from its remembered
    // direction, and that memory flips for next time. With memory 0 for column 2: a click gives 0
    // and memory 1, a second click gives 1, and returning later from another column gives 1 again.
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
  // The saved layout is first checked against the current columns.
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
  const int row = selected_row();
  if (row < 0) return 0;
  // Cut to 80 bytes of the UTF-8 text. The return value is the row plus one, so 0 means no
  // selection.
  text = this->text(row, column).toStdString().substr(0, 80);
  return row + 1;
}

// --- rename ---

const char* DeviceList::rename_refusal(int row) const {
  if (row < 0 || row >= rowCount()) return kSelectDeviceText;
  // A row without a record while the table is full would take the name and drop it.
  const bool recordless = find_device_by_mac_text(c_.core.session().records(), text(row, 1).toStdString()) == 0;
  return recordless && device_records_full(c_.core.session().records()) ? kRecordTableFullText : nullptr;
}

void DeviceList::tell(const char* text) {
  c_.core.session().notice().show({text, N_("注意!"), NoticeIcon::Warning, NoticeButtons::Ok, kMainPageWindow});
}

void DeviceList::tell_later(const char* text) {
  // Bound to this, so the box is dropped if the list is destroyed first.
  QTimer::singleShot(0, this, [this, text] { tell(text); });
}

bool DeviceList::start_rename() {
  const int row = selected_row();
  if (const char* why = rename_refusal(row)) {
    tell(why);
    return false;
  }
  setFocus();
  const QModelIndex index = proxy_->index(row, 0);
  setCurrentIndex(index);
  edit(index);
  return true;
}

void DeviceList::begin_rename(int row) {
  // Suspended once per rename; the value returned is handed back to suspend_auto_scan in
  // end_rename.
  if (!savedAutoScan_) savedAutoScan_ = c_.cycle.suspend_auto_scan(0);
  renameMacText_ = text(row, 1).toStdString();
  renameFrom_ = text(row, 0).toStdString();
  renameRecordIndex_ = find_device_by_mac_text(c_.core.session().records(), renameMacText_);
  committedName_.reset();
}

void DeviceList::end_rename() {
  // Without a matching begin_rename there is nothing to restore or apply.
  if (!savedAutoScan_) return;
  c_.cycle.suspend_auto_scan(*savedAutoScan_);
  savedAutoScan_.reset();
  // Left as it was (a click on the name, then elsewhere): nothing to rename.
  if (!committedName_ || *committedName_ == renameFrom_) {
    committedName_.reset();
    sort_rows();
    return;
  }
  // Refusals show boxes: shown once the editor is gone, not from inside its teardown.
  QTimer::singleShot(0, this, [this, name = *committedName_, mac = renameMacText_, record = renameRecordIndex_] {
    apply_rename(name, mac, record);
  });
  committedName_.reset();
}

void DeviceList::apply_rename(const std::string& name, const std::string& macText, int record) {
  // Without state_ nothing is renamed or saved.
  if (state_ == nullptr) return;
  // Retried every 10 ms until no core call is open.
  if (c_.calls.busy()) {  // an operation is waiting on the wire: rename after it
    QTimer::singleShot(10, this, [this, name, macText, record] { apply_rename(name, macText, record); });
    return;
  }
  CoreCall call(c_.calls);
  Session& s = c_.core.session();
  // rename_device shows its own refusals; only a successful rename is saved.
  if (rename_device(s.records(), record, name, s.notice(), kMainPageWindow) != RenameResult::Renamed) return;
  save_state(*state_);
  // Records are reread after saving, so the list shows and sorts by the new name.
  c_.core.reread_device_records();
}

}  // namespace zv::ui
