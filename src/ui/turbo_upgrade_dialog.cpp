/*
 * Runs the Turbo upgrade road: run_turbo_upgrade_road shows the modal dialog, then asks the page's
 * core to rescan if an upgrade ran. The two path fields are read-only, so browse() fills them
 * through the file chooser only. run_upgrade() calls TurboUpgrade::run synchronously with a
 * callback that moves the progress bar. running_ blocks reject() during the run, and ran_ blocks a
 * second run.
 */
#include "ui/turbo_upgrade_dialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "maintenance/maintenance_texts.h"
#include "session/session.h"
#include "ui/dialog_support.h"
#include "ui/main_page.h"
#include "ui/translated_text.h"

namespace zv::ui {
namespace {

QLineEdit* make_path_edit(const char* name, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  edit->setReadOnly(true);
  edit->setMinimumWidth(320);
  return edit;
}

}  // namespace

void run_turbo_upgrade_road(Session& session, MainPage* page, QWidget* owner) {
  bool ran = false;
  {
    // The dialog lives in its own scope, so it is destroyed before the rescan; ran is copied out
    // first.
    TurboUpgradeDialog dialog(session, owner);
    dialog.exec();
    ran = dialog.ran();
  }
  // The adapter restarted, or was left in its loader by a failure: find it again.
  if (ran && page != nullptr) page->core().rescan(kMainPageWindow);
}

TurboUpgradeDialog::TurboUpgradeDialog(Session& session, QWidget* owner)
    : QDialog(owner), s_(session), upgrade_(session.discovery, session.cycle) {
  setObjectName("turboDialog");
  setWindowTitle(qtr(texts::kTurboDialogCaption));
  own_notices(s_.notice(), texts::kTurboDialogCaption, this);

  imageEdit_ = make_path_edit("imagePathEdit", this);
  configEdit_ = make_path_edit("configPathEdit", this);
  // These captions are passed as written, without qtr(), so they are not translated.
  auto* imageBrowse = make_button(QStringLiteral("Browse...."), "imageBrowseButton", this);
  auto* configBrowse = make_button(QStringLiteral("Browse...."), "configBrowseButton", this);
  bar_ = new QProgressBar(this);
  bar_->setObjectName("turboProgressBar");
  bar_->setVisible(false);
  okButton_ = make_button(QStringLiteral("OK"), "turboOkButton", this);
  okButton_->setDefault(true);
  cancelButton_ = make_button(QStringLiteral("Cancel"), "turboCancelButton", this);

  auto* paths = new QGridLayout;
  paths->addWidget(new QLabel(QStringLiteral("Image"), this), 0, 0);
  paths->addWidget(imageEdit_, 0, 1);
  paths->addWidget(imageBrowse, 0, 2);
  paths->addWidget(new QLabel(QStringLiteral("Config"), this), 1, 0);
  paths->addWidget(configEdit_, 1, 1);
  paths->addWidget(configBrowse, 1, 2);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(paths);
  layout->addWidget(bar_);
  layout->addLayout(button_row({okButton_, cancelButton_}));

  connect(imageBrowse, &QPushButton::clicked, this, [this] { browse(true); });
  connect(configBrowse, &QPushButton::clicked, this, [this] { browse(false); });
  connect(okButton_, &QPushButton::clicked, this, &TurboUpgradeDialog::run_upgrade);
  connect(cancelButton_, &QPushButton::clicked, this, &TurboUpgradeDialog::reject);
}

void TurboUpgradeDialog::reject() {
  if (!running_) QDialog::reject();
}

void TurboUpgradeDialog::browse(bool image) {
  QLineEdit* edit = image ? imageEdit_ : configEdit_;
  // The chooser gets the current path. An empty answer keeps the field as it was.
  const QString chosen = choose_firmware_file(this, image ? kImageFile : kConfigFile, edit->text());
  if (!chosen.isEmpty()) edit->setText(chosen);
}

void TurboUpgradeDialog::run_upgrade() {
  // After one run, "OK" does nothing, so the dialog runs at most one upgrade.
  if (running_ || ran_) return;
  running_ = true;
  // Every push button is disabled, Browse included, so neither path can change during the run.
  for (QPushButton* button : findChildren<QPushButton*>()) button->setEnabled(false);
  bar_->setVisible(true);
  {
    const WaitCursor busy(s_.notice());
    upgrade_.run(local_path(imageEdit_->text()), local_path(configEdit_->text()),
                           [this](const TurboProgress& progress) {
                             // The range floor of 1 keeps a report of zero chunks from making a
                             // 0..0 range, which Qt draws as a busy indicator. With 40 chunks and
                             // chunk 10, the bar shows 25%.
                             bar_->setRange(0, static_cast<int>(std::max<std::uint32_t>(progress.chunks, 1)));
                             bar_->setValue(static_cast<int>(progress.chunk));
                           });
  }
  // ran_ is set whatever the outcome, so that the road's rescan finds the adapter again.
  ran_ = true;
  running_ = false;
  accept();
}

}  // namespace zv::ui
