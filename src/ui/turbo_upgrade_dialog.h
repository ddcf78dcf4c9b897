#pragma once
// "Config & Image": the firmware upgrade of a HomePlug Turbo local adapter. The user picks
// an image (.IMG) and, if wanted, a configuration (.CFG) with "Browse...."; "OK" runs the
// upgrade on the GUI thread (the event pump keeps the dialog and its progress bar painting,
// input waits) and closes the dialog. The scan cycle is held while the dialog is open; the
// page rescans after an upgrade ran, since the adapter restarted or stayed in its loader.

#include <QDialog>

#include "maintenance/turbo_upgrade.h"

class QLineEdit;
class QProgressBar;
class QPushButton;

namespace zv {
class Session;
}

namespace zv::ui {

class MainPage;

// The dialog, then the rescan of `page` after an upgrade ran.
void run_turbo_upgrade_road(Session& session, MainPage* page, QWidget* owner);

class TurboUpgradeDialog final : public QDialog {
 public:
  TurboUpgradeDialog(Session& session, QWidget* owner);

  // Whether "OK" ran the upgrade (its outcome was shown).
  bool ran() const { return ran_; }

 protected:
  // Esc and the close box do nothing while the upgrade runs.
  void reject() override;

 private:
  void browse(bool image);
  void run_upgrade();

  Session& s_;
  TurboUpgrade upgrade_;
  QLineEdit* imageEdit_ = nullptr;
  QLineEdit* configEdit_ = nullptr;
  QProgressBar* bar_ = nullptr;
  QPushButton* okButton_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
  bool running_ = false;
  bool ran_ = false;
};

}  // namespace zv::ui
