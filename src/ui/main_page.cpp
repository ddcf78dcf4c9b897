/*
 * The main tab: the local adapter list, the device list, the status texts, the security line and
 * the buttons. Each button handler holds a CoreCall around its work with MainPageCore, which
 * reports back through the view methods (texts, local list, device rows, button enables, ending
 * the add dialog). start runs the first scan exactly once and must come before activate does
 * anything. Local rows keep their NIC index in kNicRole, so NICs skipped in the list do not shift
 * which NIC a row stands for.
 */
#include "ui/main_page.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cstdio>

#include "session/capture_permission.h"
#include "session/program_files.h"
#include "ui/bitmap_display.h"
#include "ui/security_line.h"
#include "ui/translated_text.h"

namespace zv::ui {
namespace {

// The NIC index is stored under this role on the kind cell of each local row.
constexpr int kNicRole = Qt::UserRole;
constexpr int kKindColumnWidth = 145;

QPushButton* make_button(const char* name, const char* text, QWidget* parent) {
  auto* button = new QPushButton(qtr(text), parent);
  button->setObjectName(name);
  button->setAutoDefault(false);
  return button;
}

QLabel* make_label(const char* name, const char* text, QWidget* parent) {
  auto* label = new QLabel(qtr(text), parent);
  label->setObjectName(name);
  return label;
}

}  // namespace

// show_texts uses this only when no adapter is found; an empty result keeps the scan's own
// connection text.
std::string no_permission_text(const Transport& transport) { return access_denied_text(transport); }

MainPage::MainPage(Session& session, CoreCalls& calls, MainPageActions& actions, QWidget* parent)
    : QWidget(parent), s_(session), calls_(calls), actions_(actions) {
  setObjectName("mainPage");
  const PrefsRecord& prefs = s_.prefs;
  // The folder is copied into the lambda, so programFile does not refer back to the session's
  // setup.
  const std::filesystem::path programFolder = s_.setup.programFolder;
  auto programFile = [programFolder](std::string_view name) { return find_program_file(programFolder, name); };

  localList_ = new QTableWidget(0, 2, this);
  localList_->setObjectName("localList");
  localList_->setHorizontalHeaderLabels({qtr("设备类型"), qtr("MAC地址")});
  localList_->setSelectionBehavior(QAbstractItemView::SelectRows);
  localList_->setSelectionMode(QAbstractItemView::SingleSelection);
  localList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  localList_->verticalHeader()->hide();
  localList_->setShowGrid(false);
  localList_->setWordWrap(false);
  localList_->horizontalHeader()->setSectionsClickable(false);
  localList_->setColumnWidth(0, kKindColumnWidth);
  localList_->horizontalHeader()->setStretchLastSection(true);
  QPalette colours = localList_->palette();
  colours.setColor(QPalette::Text, QColor(0x11, 0x00, 0x88));
  localList_->setPalette(colours);
  // An icon size of zero or less keeps the table's default icon size.
  if (prefs.iconSize > 0) localList_->setIconSize(QSize(prefs.iconSize, prefs.iconSize));
  localList_->setMaximumHeight(120);

  // The core must exist before the device list, whose context holds a reference to it.
  core_ = std::make_unique<MainPageCore>(s_, *this);
  deviceList_ = new DeviceList(DeviceList::Context{*core_, s_.cycle, s_.prefs, calls_, programFile}, this);
  deviceList_->attach_state(s_.stateContext);

  connectionText_ = make_label("connectionText", "", this);
  deviceCountText_ = make_label("deviceCountText", "", this);
  networkTypeText_ = make_label("networkTypeText", "", this);
  statusText_ = make_label("statusText", "", this);
  statusText_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  connectionText_->setWordWrap(true);

  auto* connectButton = make_button("connectButton", N_("连接"), this);
  resetButton_ = make_button("resetButton", N_("恢复出厂设置"), this);
  upgradeButton_ = make_button("upgradeButton", N_("软件升级"), this);
  auto* renameButton = make_button("renameButton", N_("重命名"), this);
  auto* passwordButton = make_button("passwordButton", N_("输入密码"), this);
  auto* addButton = make_button("addButton", N_("添加"), this);
  auto* scanButton = make_button("scanButton", N_("扫描"), this);
  scanButton->setDefault(true);
  resetButton_->setEnabled(false);  // a scan that finds an AV adapter enables it
  upgradeButton_->setEnabled(false);

  auto* top = new QGridLayout;
  top->addWidget(make_label("localListLabel", N_("本地设备:"), this), 0, 0);
  top->addWidget(localList_, 1, 0);
  auto* localButtons = new QVBoxLayout;
  localButtons->addWidget(connectButton);
  localButtons->addWidget(resetButton_);
  localButtons->addWidget(upgradeButton_);
  localButtons->addStretch();
  top->addLayout(localButtons, 1, 1);
  // The badge takes column 2 across both top rows, aligned to the top right.
  top->addWidget(new PictureBadge(QString::fromStdString(programFile("cert.bmp").string()), "certBadge", this), 0, 2, 2, 1,
                 Qt::AlignTop | Qt::AlignRight);
  top->setColumnStretch(0, 1);

  auto* texts = new QHBoxLayout;
  texts->addWidget(deviceCountText_);
  texts->addSpacing(24);
  texts->addWidget(networkTypeText_);
  texts->addStretch();
  texts->addWidget(statusText_);

  auto* security = new SecurityLine(s_, this);

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(deviceList_, 1);
  auto* deviceButtons = new QVBoxLayout;
  deviceButtons->addWidget(renameButton);
  deviceButtons->addWidget(passwordButton);
  deviceButtons->addWidget(addButton);
  deviceButtons->addStretch();
  deviceButtons->addWidget(scanButton);
  bottom->addLayout(deviceButtons);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(connectionText_);
  layout->addLayout(texts);
  layout->addWidget(security);
  layout->addLayout(bottom, 1);

  connect(connectButton, &QPushButton::clicked, this, &MainPage::on_connect);
  connect(scanButton, &QPushButton::clicked, this, &MainPage::on_scan);
  connect(addButton, &QPushButton::clicked, this, &MainPage::on_add);
  connect(upgradeButton_, &QPushButton::clicked, this, &MainPage::on_upgrade);
  connect(renameButton, &QPushButton::clicked, this, [this] { deviceList_->start_rename(); });
  // The membership dialogs hold a core call around each of their own calls into the core,
  // not around their modal loop: the scan tick that ends the add dialog runs inside it.
  connect(passwordButton, &QPushButton::clicked, this, [this] { actions_.open_password_dialog(this); });
  connect(security, &SecurityLine::passwordDialogRequested, this, [this](const MacAddress& mac) {
    // The dialog acts on the selected row: the device whose password is missing.
    const int row = deviceList_->find_device_row(mac);
    if (row >= 0) deviceList_->selectRow(row);
    actions_.open_password_dialog(this);
  });
  connect(security, &SecurityLine::firmwareUpgradeRequested, this, &MainPage::on_upgrade);
  connect(resetButton_, &QPushButton::clicked, this, [this] {
    // Unlike the password dialog, the reset dialog runs entirely inside one core call, its modal
    // loop included.
    CoreCall call(calls_);
    actions_.open_reset_dialog(this);
  });
  // The texts are filled at construction, so the page shows them before the first scan.
  show_texts(main_page_texts(s_, 5));
}

MainPage::~MainPage() = default;

void MainPage::start() {
  // A second call returns at once, so the first scan and firstScanDone happen once.
  if (started_) return;
  started_ = true;
  {
    CoreCall call(calls_);
    core_->start();
    // The core call ends before the signal is emitted, so firstScanDone handlers run outside it.
    core_->activate();
  }
  emit firstScanDone();
}

void MainPage::activate() {
  if (!started_) return;  // the first activation comes with start()
  CoreCall call(calls_);
  core_->activate();
}

void MainPage::deactivate() {
  CoreCall call(calls_);
  core_->deactivate();
}

// --- buttons ---

void MainPage::on_connect() {
  CoreCall call(calls_);
  // After the adapter is chosen, on_scan rescans, taking its own core call inside this one.
  core_->select_local_adapter();
  on_scan();
}

void MainPage::on_scan() {
  CoreCall call(calls_);
  // Both buttons go off before the rescan; the core turns them back on through
  // enable_upgrade_button and enable_reset_button when the scan finds an adapter that allows it.
  enable_upgrade_button(false);
  enable_reset_button(false);
  core_->rescan(kMainPageWindow);
}

void MainPage::on_add() {
  // The add dialog runs outside any core call; after it returns, a rescan follows only when
  // autoScan is 0.
  actions_.open_add_dialog(this);
  CoreCall call(calls_);
  if (s_.prefs.autoScan == 0) core_->rescan(kMainPageWindow);
}

void MainPage::on_upgrade() {
  CoreCall call(calls_);
  const DiscoveryState& state = s_.records();
  // Upgrading needs a turbo or AV local adapter; the turbo flag tells start_upgrade which kind it
  // is.
  if (state.local_adapter_is_turbo != 0 || state.local_adapter_is_av != 0) {
    actions_.start_upgrade(this, state.local_adapter_is_turbo != 0);
    return;
  }
  // Any other adapter gets an information notice owned by the main page instead.
  s_.notice().show({N_("此类设备无法进行升级。"), "Stop", NoticeIcon::Information, NoticeButtons::Ok, kMainPageWindow});
}

// --- MainPageView ---

void MainPage::show_device_rows() {
  // The core is made before the device list, so a call arriving in between finds the list null and
  // is ignored.
  if (deviceList_ != nullptr) deviceList_->show_rows();
}

void MainPage::show_texts(const MainPageTexts& texts) {
  std::string connection = texts.connection;
  // Without an adapter, a non-empty access-denied text replaces the connection text.
  if (texts.noAdapter) {
    const std::string denied = no_permission_text(s_.transport);
    if (!denied.empty()) connection = denied;
    // Also for the terminal the window was started from, once per change.
    if (!denied.empty() && denied != toldDenied_) std::fprintf(stderr, "zv350: %s\n", denied.c_str());
    // toldDenied_ is updated even when the text is empty, so a denial that returns after access
    // was regained is printed again.
    toldDenied_ = denied;
  }
  connectionText_->setText(QString::fromStdString(connection));
  statusText_->setText(QString::fromStdString(texts.status));
  networkTypeText_->setText(QString::fromStdString(texts.networkType));
  deviceCountText_->setText(QString::fromStdString(texts.deviceCount));
  // The security line is refreshed with every text update.
  if (auto* security = findChild<SecurityLine*>()) security->refresh();
}

void MainPage::show_status_text(const std::string& text) { statusText_->setText(qtr(text)); }

void MainPage::fill_local_list() {
  clear_local_list();
  Transport& t = s_.transport;
  const QPixmap picture = load_picture(
      QString::fromStdString(find_program_file(s_.setup.programFolder, "zv350.bmp").string()), s_.prefs.iconSize);
  // A picture that fails to load gives rows with no icon rather than a broken one.
  const QIcon icon = picture.isNull() ? QIcon() : QIcon(picture);
  // The loop is bounded by both nicCount and kMaxNics, so the nicRecords index stays within the
  // table.
  for (int n = 0; n < t.nicCount && n < kMaxNics; ++n) {
    const NicRecord& record = t.nicRecords[static_cast<std::size_t>(n)];
    // NICs that are absent or have an all-zero MAC are skipped; with NIC 0 skipped, NIC 1 becomes
    // row 0 and keeps 1 in kNicRole.
    if (record.present == 0 || is_zero_mac(record.localMac.data())) continue;
    const int row = localList_->rowCount();
    localList_->insertRow(row);
    auto* kind = new QTableWidgetItem(icon, QString::fromUtf8(t.adapter_kind_text(n)));
    kind->setData(kNicRole, n);  // the row keeps its NIC: "连接" acts on it
    localList_->setItem(row, 0, kind);
    localList_->setItem(row, 1, new QTableWidgetItem(QString::fromStdString(format_mac(record.localMac))));
  }
  // The saved selection is a row number, restored only when it lies within the rows just built.
  if (s_.page.selectedLocalItem >= 0 && s_.page.selectedLocalItem < localList_->rowCount())
    localList_->selectRow(s_.page.selectedLocalItem);
}

// Setting the row count to zero removes every row together with its items.
void MainPage::clear_local_list() { localList_->setRowCount(0); }

int MainPage::selected_local_nic() const {
  const auto ranges = localList_->selectedRanges();
  if (ranges.isEmpty()) return -1;
  const QTableWidgetItem* kind = localList_->item(ranges.first().topRow(), 0);
  // -1 when no row is selected or the kind cell is missing.
  return kind ? kind->data(kNicRole).toInt() : -1;
}

void MainPage::end_add_dialog() {
  // addDialog_ is null when no add dialog is open, and then nothing happens.
  if (addDialog_) addDialog_->done(0);
}

// Only the signal is emitted here; whatever shows the add progress listens to it.
void MainPage::advance_add_progress() { emit addProgressStep(); }

void MainPage::enable_upgrade_button(bool enabled) { upgradeButton_->setEnabled(enabled); }
void MainPage::enable_reset_button(bool enabled) { resetButton_->setEnabled(enabled); }

}  // namespace zv::ui
