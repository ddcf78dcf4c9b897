/*
 * Shows the diagnostics page: a one-column technical list and a history list, both filled from the
 * report that core_ returns on activate and refresh. Each rebuild keeps the history list's
 * header-chosen sort (sortColumn_, sortOrder_). It also reselects the previously selected device
 * by the MAC stored on each row's first cell. Save and print take the report text from the core.
 * Delete removes the selected history device from the state, rebuilds the lists and then saves the
 * state.
 */
#include "ui/diagnostics_page.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

#include "report/build_date.h"
#include "report/report_file.h"
#include "session/main_page_core.h"
#include "session/session.h"
#include "state/known_devices.h"
#include "ui/core_calls.h"
#include "ui/dialog_support.h"
#include "ui/translated_text.h"

namespace zv::ui {
namespace {

// The device's own MAC on its row's first cell: the row is found again by it after a
// rebuild, whatever the list's order.
constexpr int kMacRole = Qt::UserRole;
constexpr int kMacColumn = 1;
constexpr int kSelectedTextBytes = 80;

// Both lists are read-only and select whole rows. They have no row header, and each row is the
// font height plus 6 pixels.
QTableWidget* make_list(const char* name, QWidget* parent) {
  auto* list = new QTableWidget(parent);
  list->setObjectName(name);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->verticalHeader()->hide();
  list->verticalHeader()->setDefaultSectionSize(list->fontMetrics().height() + 6);
  list->setShowGrid(false);
  list->setWordWrap(false);
  return list;
}

// The history list as delete_selected_device reads it: the selected row's MAC.
class HistorySelection final : public SelectableList {
 public:
  explicit HistorySelection(const QTableWidget& list) : list_(list) {}
  // Reads from the first selected item's row and returns row + 1, so 0 means no selection and the
  // top row gives 1. A request for the MAC column reads the MAC stored on cell 0 rather than any
  // shown text. The text is cut to its first 80 bytes.
  int selected_row_text(int column, std::string& text) const override {
    const QList<QTableWidgetItem*> selected = list_.selectedItems();
    if (selected.isEmpty()) return 0;
    const int row = selected.first()->row();
    const QTableWidgetItem* item = list_.item(row, column == kMacColumn ? 0 : column);
    if (item == nullptr) return 0;
    const QString value = column == kMacColumn ? item->data(kMacRole).toString() : item->text();
    text = value.toStdString().substr(0, kSelectedTextBytes);
    return row + 1;
  }

 private:
  const QTableWidget& list_;
};

QString selected_mac(const QTableWidget& list) {
  std::string mac;
  // Gives an empty string when no history row is selected. fill_lists relies on this to skip
  // reselection.
  return HistorySelection(list).selected_row_text(kMacColumn, mac) != 0 ? QString::fromStdString(mac) : QString();
}

}  // namespace

DiagnosticsPage::DiagnosticsPage(Session& session, CoreCalls& calls, ReportPrinting printing, HostFacts host,
                                 QWidget* parent)
    : QWidget(parent),
      s_(session),
      calls_(calls),
      printing_(std::move(printing)),
      core_(session, std::move(host), build_date()) {
  setObjectName("diagnosticsPage");
  technicalList_ = make_list("technicalList", this);
  technicalList_->setColumnCount(1);
  technicalList_->setHorizontalHeaderLabels({qtr(kTechnicalColumn.title)});
  technicalList_->setColumnWidth(0, kTechnicalColumn.width);
  technicalList_->horizontalHeader()->setStretchLastSection(true);
  technicalList_->horizontalHeader()->setSectionsClickable(false);
  technicalList_->setSelectionMode(QAbstractItemView::SingleSelection);

  historyList_ = make_list("historyList", this);
  historyList_->setSelectionMode(QAbstractItemView::SingleSelection);
  // The history columns depend on the diagnostics level in the preferences, so the column count is
  // known only here.
  const auto columns = history_columns(s_.prefs.diagnosticsLevel);
  historyList_->setColumnCount(static_cast<int>(columns.size()));
  QStringList titles;
  for (const ReportColumn& column : columns) titles << qtr(column.title);
  historyList_->setHorizontalHeaderLabels(titles);
  // The given widths, widened where a title would be cut (the rate's, in either language);
  // the list scrolls sideways.
  for (int c = 0; c < historyList_->columnCount(); ++c)
    historyList_->setColumnWidth(c, std::max(columns[static_cast<std::size_t>(c)].width,
                                             historyList_->horizontalHeader()->sectionSizeHint(c)));
  // A click on a column's title sorts by its text; a second click turns the order round.
  historyList_->horizontalHeader()->setSectionsClickable(true);
  connect(historyList_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
    // A second click on the same column while it is ascending turns it descending; any other click
    // sorts ascending. For example, clicking column 2 three times gives ascending, descending,
    // ascending, and clicking column 3 next gives ascending.
    sortOrder_ = column == sortColumn_ && sortOrder_ == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    sortColumn_ = column;
    historyList_->horizontalHeader()->setSortIndicatorShown(true);
    historyList_->horizontalHeader()->setSortIndicator(column, sortOrder_);
    historyList_->sortItems(column, sortOrder_);
  });

  auto* historyLabel = new QLabel(qtr("历史记录"), this);
  historyLabel->setObjectName("historyLabel");
  auto* save = make_button(qtr("保存报告"), "saveReportButton", this);
  auto* print = make_button(qtr("打印报告"), "printReportButton", this);
  auto* remove = make_button(qtr("删除"), "deleteButton", this);
  // With auto-default off, a focused button does not become the dialog default, so pressing Enter
  // does not trigger save, print or delete.
  for (QPushButton* button : {save, print, remove}) button->setAutoDefault(false);

  auto* grid = new QGridLayout(this);
  grid->addWidget(technicalList_, 0, 0);
  auto* reportButtons = new QVBoxLayout;
  reportButtons->addWidget(save);
  reportButtons->addWidget(print);
  reportButtons->addStretch();
  grid->addLayout(reportButtons, 0, 1);
  grid->addWidget(historyLabel, 1, 0);
  grid->addWidget(historyList_, 2, 0);
  auto* historyButtons = new QVBoxLayout;
  historyButtons->addWidget(remove);
  historyButtons->addStretch();
  grid->addLayout(historyButtons, 2, 1);
  // The technical list gets three parts of the spare height and the history list two.
  grid->setRowStretch(0, 3);
  grid->setRowStretch(2, 2);

  connect(save, &QPushButton::clicked, this, &DiagnosticsPage::on_save);
  connect(print, &QPushButton::clicked, this, &DiagnosticsPage::on_print);
  connect(remove, &QPushButton::clicked, this, &DiagnosticsPage::on_delete);
}

DiagnosticsPage::~DiagnosticsPage() = default;

void DiagnosticsPage::activate() {
  // The CoreCall lasts for the whole call. refresh takes none of its own; on_delete calls it while
  // holding its own.
  CoreCall call(calls_);
  try {
    fill_lists(core_.activate(system_report_clock()));
  } catch (const std::exception&) {
    tell(kReportFaultText, kReportFaultCaption, NoticeIcon::None);
  }
}

void DiagnosticsPage::deactivate() {
  CoreCall call(calls_);
  core_.deactivate();
}

void DiagnosticsPage::refresh() {
  try {
    fill_lists(core_.refresh(system_report_clock()));
  } catch (const std::exception&) {
    tell(kReportFaultText, kReportFaultCaption, NoticeIcon::None);
  }
}

void DiagnosticsPage::fill_lists(const DiagnosticsReport& report) {
  // Clearing to zero rows first discards every old item, so each cell below is a fresh item.
  technicalList_->setRowCount(0);
  technicalList_->setRowCount(static_cast<int>(report.technical.size()));
  // The core's texts are in the program's language already, with data in them as it came.
  for (int r = 0; r < technicalList_->rowCount(); ++r) {
    const std::string& line = report.technical[static_cast<std::size_t>(r)];
    technicalList_->setItem(r, 0, new QTableWidgetItem(QString::fromStdString(line)));
  }

  // The selected MAC is read before the rows are discarded; after the rebuild it is the only link
  // to the old selection.
  const QString keep = selected_mac(*historyList_);
  historyList_->clearSelection();
  historyList_->setRowCount(0);
  historyList_->setRowCount(static_cast<int>(report.history.size()));
  for (int r = 0; r < historyList_->rowCount(); ++r) {
    const HistoryRow& row = report.history[static_cast<std::size_t>(r)];
    // A row with more cells than the list has columns loses the extra cells. A row with fewer
    // cells leaves the remaining columns without items.
    for (int c = 0; c < historyList_->columnCount() && c < static_cast<int>(row.cells.size()); ++c) {
      auto* item = new QTableWidgetItem(QString::fromStdString(row.cells[static_cast<std::size_t>(c)]));
      // Only cell 0 carries the MAC, and sorting moves whole rows, so the MAC stays with its row.
      if (c == 0) item->setData(kMacRole, QString::fromStdString(format_mac(row.mac)));
      historyList_->setItem(r, c, item);
    }
  }
  // Rebuilding drops Qt's ordering, so the last header choice is applied again before reselection.
  if (sortColumn_ >= 0) historyList_->sortItems(sortColumn_, sortOrder_);
  if (keep.isEmpty()) return;
  // If the kept MAC is no longer in the history, no row ends up selected.
  for (int r = 0; r < historyList_->rowCount(); ++r)
    if (historyList_->item(r, 0) != nullptr && historyList_->item(r, 0)->data(kMacRole).toString() == keep)
      historyList_->selectRow(r);
}

// Returns an empty string after telling the user of a fault. Save and print treat empty text as a
// reason to stop.
std::string DiagnosticsPage::report_text() {
  try {
    return core_.text(system_report_clock(), false);
  } catch (const std::exception&) {
    tell(kReportFaultText, kReportFaultCaption, NoticeIcon::None);
    return "";
  }
}

void DiagnosticsPage::tell(const std::string& text, const char* caption, NoticeIcon icon) {
  s_.notice().show({text, caption, icon, NoticeButtons::Ok, kDiagnosticsPageWindow});
}

void DiagnosticsPage::on_save() {
  CoreCall call(calls_);
  QFileDialog dialog(this);
  dialog.setObjectName("saveReportDialog");
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilters({QStringLiteral("Diagnostics (*.TXT *.txt)"), QStringLiteral("All (*)")});
  dialog.setDefaultSuffix(QStringLiteral("txt"));
  // A cancelled dialog, or one with no file chosen, ends here before any report is produced.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  const QString path = dialog.selectedFiles().first();
  const std::string text = report_text();
  // Empty text means the report failed and the user was already told, so no file is written.
  if (text.empty()) return;
  // The user agreed in the dialog to replace an existing file.
  std::string why;
  // Any result other than Written shows the path and the reason returned by
  // replace_with_private_file.
  if (replace_with_private_file(local_path(path), text, &why) != NewFileResult::Written)
    tell(translate("无法保存报告 ") + path.toStdString() + ": " + why, N_("错误"), NoticeIcon::Error);
}

void DiagnosticsPage::on_print() {
  CoreCall call(calls_);
  const std::string text = report_text();
  if (text.empty()) return;
  // A cancelled print and a successful print both end silently; only a missing printer or a
  // failure is reported.
  switch (print_report(QString::fromStdString(text), printing_, this)) {
    case PrintResult::NoPrinter:
      tell(kNoPrinterText, N_("注意!"), NoticeIcon::Warning);
      break;
    case PrintResult::Failed:
      tell(N_("无法打印报告。"), N_("错误"), NoticeIcon::Error);
      break;
    case PrintResult::Printed:
    case PrintResult::Cancelled:
      break;
  }
}

void DiagnosticsPage::on_delete() {
  CoreCall call(calls_);
  const HistorySelection selection(*historyList_);
  std::string mac;
  // A 0 from the selection means no row is selected, so nothing is deleted and a warning is shown
  // instead.
  if (selection.selected_row_text(kMacColumn, mac) == 0) {
    tell(kSelectDeviceText, N_("注意!"), NoticeIcon::Warning);
  } else {
    delete_selected_device(s_.stateContext, selection);
    // The lists are rebuilt at once so that the deleted device disappears from the history.
    refresh();
  }
  // The state is saved in both branches, after a deletion and after the warning alike.
  s_.save_state();
}

}  // namespace zv::ui
