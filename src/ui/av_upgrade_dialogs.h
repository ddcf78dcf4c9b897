#pragma once
// The HomePlug AV firmware upgrade as the main page's "软件升级" button runs it: the
// adapter is asked what it is, then "输入 PIB & NVM 文件" lets the user pick the two files,
// and after the pre-flight and a last question "本地设备升级" follows the transfer that
// runs on the upgrade's worker thread. The worker reports through queued signals and never
// touches a widget; the GUI thread sends nothing while it runs (the scan cycle is held and
// its ticks are skipped inside the button's call).

#include <QDialog>
#include <QMetaType>

#include "maintenance/av_upgrade.h"
#include "ui/dialog_support.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace zv {
class Session;
}

namespace zv::ui {

// The whole road, owned by `owner` (the main page). Returns when every dialog is closed
// and the worker, if one ran, has ended; the scan cycle is released then.
void run_av_upgrade_road(Session& session, QWidget* owner);

// "输入 PIB & NVM 文件": the two paths (typed or browsed), "确定" and "取消". "确定" with a
// file that fails the pre-flight shows why and keeps the dialog open; nothing is sent.
class AvFilesDialog final : public QDialog {
 public:
  AvFilesDialog(Session& session, AvUpgrade& upgrade, QWidget* owner);

 private:
  void browse(const FirmwareFileKind& kind, QLineEdit* edit);
  void confirm();

  Session& s_;
  AvUpgrade& upgrade_;
  QLineEdit* pibEdit_ = nullptr;
  QLineEdit* nvmEdit_ = nullptr;
};

// "本地设备升级": the line of the stage, "请耐心等待............", the frames confirmed and
// "取消". Cancel asks first and is refused once the final request is queued; the dialog
// closes only after the worker has ended.
class AvProgressDialog final : public QDialog {
  Q_OBJECT

 public:
  AvProgressDialog(Session& session, AvUpgrade& upgrade, QWidget* owner);

  // Starts the worker on the prepared upgrade and runs the dialog until the worker has
  // ended (a failure shown). false when the worker could not start.
  bool run();
  const AvUpgradeOutcome& outcome() const { return outcome_; }

 signals:
  // Emitted on the worker thread; received on the GUI thread.
  void reported(zv::AvUpgradeProgress progress);
  void workerEnded();

 protected:
  // Esc and the close box ask to cancel, as "取消" does.
  void reject() override;

 private:
  void show_report(const AvUpgradeProgress& progress);
  void cancel();
  void worker_ended();
  void conclude();

  Session& s_;
  AvUpgrade& upgrade_;
  QLabel* stageText_ = nullptr;
  QProgressBar* bar_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
  AvUpgradeOutcome outcome_;
  bool asking_ = false;       // the cancel warning is open
  bool workerEnded_ = false;  // its end was reported
  bool concluded_ = false;    // joined, outcome taken
};

}  // namespace zv::ui

Q_DECLARE_METATYPE(zv::AvUpgradeProgress)
