#pragma once
// The main page's security line: the check of the current network (audit_network) in one
// line with its first finding's reason, every finding with its action in the tooltip, and
// a button that starts the first finding's fix. It reads state only and sends nothing.

#include <QWidget>

#include <vector>

#include "audit/network_audit.h"
#include "session/session.h"

class QLabel;
class QPushButton;

namespace zv::ui {

class SecurityLine final : public QWidget {
  Q_OBJECT

 public:
  explicit SecurityLine(Session& session, QWidget* parent = nullptr);
  // Checks again and shows the outcome.
  void refresh();
  const std::vector<AuditFinding>& findings() const { return findings_; }

 signals:
  void privateNetworkPageRequested();
  // The device password dialog for the station `mac` (the first whose password is unknown).
  void passwordDialogRequested(const MacAddress& mac);
  void firmwareUpgradeRequested();

 private:
  void on_fix();

  Session& s_;
  QLabel* text_ = nullptr;
  QPushButton* fix_ = nullptr;
  std::vector<AuditFinding> findings_;
};

}  // namespace zv::ui
