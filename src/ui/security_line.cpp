/*
 * Shows the current NIC's network check as a word-wrapped plain-text label with a fix button
 * beside it. refresh() recomputes findings_ from the session's records, and on_fix() acts on the
 * first finding kept from the last refresh. Most fixes leave the work to the owner through
 * signals; the HomePlug AV fix shows an information box itself.
 */
#include "ui/security_line.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "session/main_page_core.h"
#include "ui/translated_text.h"

namespace zv::ui {
namespace {

// Gives the button caption for each fix kind, marked with N_ and translated later by qtr() in
// refresh(). A value outside the switch gives an empty caption.
const char* fix_button_text(AuditFix fix) {
  switch (fix) {
    case AuditFix::PrivateNetworkPage: return N_("设置私有网络...");
    case AuditFix::DevicePasswordDialog: return N_("输入密码...");
    case AuditFix::FirmwareUpgrade: return N_("软件升级...");
    case AuditFix::HomePlugAvAdapters: return N_("详细说明...");
  }
  return "";
}

}  // namespace

SecurityLine::SecurityLine(Session& session, QWidget* parent) : QWidget(parent), s_(session) {
  setObjectName("securityLine");
  text_ = new QLabel(this);
  text_->setObjectName("securityText");
  text_->setWordWrap(true);
  // Plain text, so names and network names are shown literally and never read as markup.
  text_->setTextFormat(Qt::PlainText);
  fix_ = new QPushButton(this);
  fix_->setObjectName("securityFixButton");
  fix_->setAutoDefault(false);
  fix_->hide();
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(text_, 1);
  layout->addWidget(fix_);
  connect(fix_, &QPushButton::clicked, this, &SecurityLine::on_fix);
}

void SecurityLine::refresh() {
  const int nic = s_.transport.currentNic;
  findings_ = audit_network(s_.records(), nic);
  // The adapter counts as present only for an index from 0 to kMaxNics-1 whose block reports it. A
  // negative currentNic short-circuits before current_block() is read.
  const bool present = nic >= 0 && nic < kMaxNics && s_.current_block().localPresent != 0;
  // The check's texts come in the program's language, with names and network names in
  // them as they are: shown, not translated again.
  const auto shown = [](const std::string& text) { return QString::fromStdString(text); };
  QString line = shown(audit_status_line(present, findings_));
  // The label reads as the status line, then " — ", then the first finding's reason.
  if (!findings_.empty()) line += " — " + shown(findings_.front().reason);
  text_->setText(line);
  QString details;
  for (const AuditFinding& f : findings_)
    details += shown(f.title) + ": " + shown(f.reason) + "\n→ " + shown(f.action) + "\n";
  text_->setToolTip(details.trimmed());
  fix_->setVisible(!findings_.empty());
  // With no findings the button is hidden and keeps its old caption and tooltip, which it never
  // shows.
  if (findings_.empty()) return;
  fix_->setText(qtr(fix_button_text(findings_.front().fix)));
  fix_->setToolTip(shown(findings_.front().action));
}

void SecurityLine::on_fix() {
  if (findings_.empty()) return;
  // The finding is copied, so a slot that calls refresh() and replaces findings_ does not change
  // it underneath.
  const AuditFinding finding = findings_.front();
  switch (finding.fix) {
    case AuditFix::PrivateNetworkPage: emit privateNetworkPageRequested(); return;
    case AuditFix::DevicePasswordDialog:
      // A finding that lists no devices sends an empty MacAddress.
      emit passwordDialogRequested(finding.devices.empty() ? MacAddress{} : finding.devices.front());
      return;
    case AuditFix::FirmwareUpgrade: emit firmwareUpgradeRequested(); return;
    case AuditFix::HomePlugAvAdapters:
      // Each piece read in the program's language: the box cannot find the joined text.
      s_.notice().show({translate(finding.reason) + "\n" + translate(finding.action), finding.title,
                        NoticeIcon::Information, NoticeButtons::Ok, kMainPageWindow});
      return;
  }
}

}  // namespace zv::ui
