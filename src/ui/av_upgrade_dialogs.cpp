#include "ui/av_upgrade_dialogs.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "maintenance/maintenance_texts.h"
#include "session/session.h"
#include "ui/translated_text.h"

namespace zv::ui {
namespace {

// Said when Cancel comes after the final request was let through: the adapter may be
// committing the new firmware, and stopping now could leave it without any.
constexpr const char* kTooLateToCancel = N_("升级已进入最后一步，无法取消。请耐心等待。");

}  // namespace

void run_av_upgrade_road(Session& session, QWidget* owner) {
  AvUpgrade upgrade(session.discovery, session.cycle);  // holds the cycle to the end
  if (!upgrade.start_av_upgrade()) return;
  AvFilesDialog files(session, upgrade, owner);
  files.exec();
}

// --- "输入 PIB & NVM 文件" ---

AvFilesDialog::AvFilesDialog(Session& session, AvUpgrade& upgrade, QWidget* owner)
    : QDialog(owner), s_(session), upgrade_(upgrade) {
  setObjectName("avFilesDialog");
  setWindowTitle(qtr(texts::kFileDialogCaption));
  own_notices(s_.notice(), texts::kFileDialogCaption, this);

  pibEdit_ = new QLineEdit(this);
  pibEdit_->setObjectName("pibPathEdit");
  pibEdit_->setMinimumWidth(320);
  nvmEdit_ = new QLineEdit(this);
  nvmEdit_->setObjectName("nvmPathEdit");
  auto* pibBrowse = make_button(qtr("浏览..."), "pibBrowseButton", this);
  auto* nvmBrowse = make_button(qtr("浏览..."), "nvmBrowseButton", this);
  auto* prompt = new QLabel(qtr(texts::kChooseFilesPrompt), this);
  prompt->setObjectName("avFilesPrompt");
  QPalette blue = prompt->palette();
  blue.setColor(QPalette::WindowText, Qt::blue);
  prompt->setPalette(blue);
  auto* ok = make_button(qtr("确定"), "avFilesOkButton", this);
  ok->setDefault(true);
  auto* cancel = make_button(qtr("取消"), "avFilesCancelButton", this);

  auto* paths = new QGridLayout;
  paths->addWidget(new QLabel(QStringLiteral("PIB"), this), 0, 0);
  paths->addWidget(pibEdit_, 0, 1);
  paths->addWidget(pibBrowse, 0, 2);
  paths->addWidget(new QLabel(QStringLiteral("NVM"), this), 1, 0);
  paths->addWidget(nvmEdit_, 1, 1);
  paths->addWidget(nvmBrowse, 1, 2);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(paths);
  layout->addWidget(prompt);
  layout->addLayout(button_row({ok, cancel}));

  connect(pibBrowse, &QPushButton::clicked, this, [this] { browse(kPibFile, pibEdit_); });
  connect(nvmBrowse, &QPushButton::clicked, this, [this] { browse(kNvmFile, nvmEdit_); });
  connect(ok, &QPushButton::clicked, this, &AvFilesDialog::confirm);
  connect(cancel, &QPushButton::clicked, this, &AvFilesDialog::reject);
}

void AvFilesDialog::browse(const FirmwareFileKind& kind, QLineEdit* edit) {
  const QString chosen = choose_firmware_file(this, kind, edit->text());
  if (!chosen.isEmpty()) edit->setText(chosen);
}

void AvFilesDialog::confirm() {
  // The pre-flight reads and checks both files before anything is sent; a refusal was
  // shown and the user may pick other files.
  if (!upgrade_.prepare(local_path(nvmEdit_->text()), local_path(pibEdit_->text()))) return;
  const NoticeAnswer sure = s_.notice().show(Notice{texts::kConfirmFiles, texts::kPromptCaption, NoticeIcon::Information,
                                                    NoticeButtons::OkCancel, texts::kFileDialogCaption});
  if (sure != NoticeAnswer::Ok) return;
  hide();
  AvProgressDialog progress(s_, upgrade_, parentWidget());
  progress.run();
  accept();
}

// --- "本地设备升级" ---

AvProgressDialog::AvProgressDialog(Session& session, AvUpgrade& upgrade, QWidget* owner)
    : QDialog(owner), s_(session), upgrade_(upgrade) {
  setObjectName("avProgressDialog");
  setWindowTitle(qtr(texts::kProgressDialogCaption));
  own_notices(s_.notice(), texts::kProgressDialogCaption, this);

  stageText_ = new QLabel(qtr(texts::kUpgrading), this);
  stageText_->setObjectName("avProgressText");
  auto* wait = new QLabel(qtr(texts::kPleaseWait), this);
  wait->setObjectName("avProgressWait");
  bar_ = new QProgressBar(this);
  bar_->setObjectName("avProgressBar");
  bar_->setMinimumWidth(320);
  const AvUpgradePlan& plan = upgrade_.plan();
  bar_->setRange(0, static_cast<int>(std::max<std::uint32_t>(plan.frames, 1)));
  bar_->setValue(0);
  cancelButton_ = make_button(qtr("取消"), "avProgressCancelButton", this);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(stageText_);
  layout->addWidget(wait);
  layout->addWidget(bar_);
  layout->addLayout(button_row({cancelButton_}));

  qRegisterMetaType<AvUpgradeProgress>();
  // Queued: the signals come from the worker, the widgets are touched here only.
  connect(this, &AvProgressDialog::reported, this, &AvProgressDialog::show_report, Qt::QueuedConnection);
  connect(this, &AvProgressDialog::workerEnded, this, &AvProgressDialog::worker_ended, Qt::QueuedConnection);
  connect(cancelButton_, &QPushButton::clicked, this, &AvProgressDialog::cancel);
}

bool AvProgressDialog::run() {
  const bool started = upgrade_.start([this](const AvUpgradeProgress& progress) { emit reported(progress); },
                                      [this] { emit workerEnded(); });
  if (!started) return false;
  exec();
  // The loop can end without us (the application quitting): the worker must not outlive
  // the dialog its signals go to, and the adapter must not be left mid-chunk by a kill.
  if (!concluded_) {
    upgrade_.cancel();
    conclude();
  }
  return true;
}

void AvProgressDialog::show_report(const AvUpgradeProgress& progress) {
  if (progress.text != nullptr) stageText_->setText(qtr(progress.text));
  bar_->setValue(static_cast<int>(std::min<std::uint32_t>(progress.transfer.frame, static_cast<std::uint32_t>(bar_->maximum()))));
  if (progress.stage != AvUpgradeStage::Transferring) cancelButton_->setEnabled(false);
}

void AvProgressDialog::reject() { cancel(); }

void AvProgressDialog::cancel() {
  if (concluded_ || asking_ || !cancelButton_->isEnabled()) return;
  asking_ = true;
  const NoticeAnswer answer = s_.notice().show(Notice{texts::kCancelWarning, texts::kWarningCaption, NoticeIcon::Warning,
                                                      NoticeButtons::OkCancel, texts::kProgressDialogCaption});
  if (answer == NoticeAnswer::Ok) {
    cancelButton_->setEnabled(false);
    // Refused once the final request is queued (or when the worker is already done).
    if (!upgrade_.cancel() && !workerEnded_)
      s_.notice().show(Notice{kTooLateToCancel, texts::kInformationCaption, NoticeIcon::Information,
                              NoticeButtons::Ok, texts::kProgressDialogCaption});
  }
  asking_ = false;
  // The worker may have ended while a box was open.
  if (workerEnded_) conclude();
}

void AvProgressDialog::worker_ended() {
  workerEnded_ = true;
  if (!asking_) conclude();
}

void AvProgressDialog::conclude() {
  if (concluded_) return;
  concluded_ = true;
  outcome_ = upgrade_.finish();  // joins the worker; a failure is shown
  done(outcome_.result == AvUpgradeResult::Succeeded ? Accepted : Rejected);
}

}  // namespace zv::ui
