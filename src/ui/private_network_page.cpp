/*
 * Builds the private network page and wires its three buttons. The constructor fills the name box
 * from the current saved block without a core call. activate may first run the rescan owed since
 * start inside a CoreCall, then refills the box from the current NIC record. apply converts the
 * typed name, locks both scope buttons only for an accepted all-devices change, and passes the
 * name and scope to apply_network_name.
 */
#include "ui/private_network_page.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "discovery/local_adapter_identity.h"
#include "records/fixed_text.h"
#include "security/key_derivation.h"
#include "session/session.h"
#include "state/cp936_text.h"
#include "ui/dialog_support.h"
#include "ui/translated_text.h"
#include "ui/window_keys.h"

namespace zv::ui {
namespace {

// Texts are translated and wrap, so the long explanations fit the width of their group.
QLabel* make_text(const char* text, QWidget* parent) {
  auto* label = new QLabel(qtr(text), parent);
  label->setWordWrap(true);
  return label;
}

// Enter in the name box applies nothing: every button waits for a click.
QPushButton* make_page_button(const char* name, const char* text, QWidget* parent) {
  QPushButton* button = make_button(qtr(text), name, parent);
  button->setAutoDefault(false);
  return button;
}

}  // namespace

PrivateNetworkPage::PrivateNetworkPage(WindowKeys& keys, CoreCalls& calls, QWidget* parent)
    : QWidget(parent), keys_(keys), calls_(calls) {
  setObjectName("privateNetworkPage");
  nameBox_ = new QLineEdit(this);
  nameBox_->setObjectName("networkNameBox");
  nameBox_->setPlaceholderText(qtr(kNetworkNameHint));
  auto* publicButton = make_page_button("publicNetworkButton", N_("使用默认设置（公共网络）"), this);
  localButton_ = make_page_button("setLocalButton", N_("仅设置本地设备"), this);
  allButton_ = make_page_button("setAllButton", N_("设置所有设备"), this);

  auto* nameGroup = new QGroupBox(qtr("私有网络名称"), this);
  auto* nameRows = new QGridLayout(nameGroup);
  nameRows->addWidget(make_text(N_("请不要与其他网络使用相同的网络名称。"), nameGroup), 0, 0, 1, 3);
  nameRows->addWidget(nameBox_, 1, 0);
  nameRows->addWidget(make_text(N_("或者"), nameGroup), 1, 1);
  nameRows->addWidget(publicButton, 1, 2);
  nameRows->setColumnStretch(0, 1);

  auto* optionGroup = new QGroupBox(qtr("选项"), this);
  auto* optionRows = new QGridLayout(optionGroup);
  optionRows->addWidget(localButton_, 0, 0);
  optionRows->addWidget(
      make_text(N_("仅修改连接到本计算机的设备（本地设备）的网络名称。\n（本地设备将自动断开与其他设备的连接）"), optionGroup),
      0, 1);
  optionRows->addWidget(make_text(N_("或者"), optionGroup), 1, 0);
  optionRows->addWidget(allButton_, 2, 0);
  optionRows->addWidget(
      make_text(N_("修改所有以输入密码方式进行连接的远端设备的网络名称。\n（本地设备将自动断开与没有输入密码的远端设备的连接）"),
                optionGroup),
      2, 1);
  optionRows->setColumnStretch(1, 1);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(make_text(N_("可通过本页创建私有网络来提高数据传输过程的安全性。"), this));
  layout->addWidget(nameGroup);
  layout->addWidget(make_text(N_("设置私有网络名称后，请选择应用范围。"), this));
  layout->addWidget(optionGroup);
  layout->addStretch();

  connect(publicButton, &QPushButton::clicked, this, &PrivateNetworkPage::use_public_network);
  connect(localButton_, &QPushButton::clicked, this, [this] { apply(NetworkScope::LocalOnly); });
  connect(allButton_, &QPushButton::clicked, this, [this] { apply(NetworkScope::AllDevices); });

  // Here only the saved block's flag decides; activate later tests the current NIC record instead.
  if (keys_.session().current_block().localPresent != 0)
    show_name(false);
  else
    nameBox_->clear();
}

void PrivateNetworkPage::show_name(bool focus) {
  const std::string_view name = fixed_text(keys_.session().current_block().networkName);
  // The unknown-network name is never shown as text. The box is emptied instead, so that
  // kNetworkNameHint appears as the placeholder.
  if (name == kUnknownNetworkName)
    nameBox_->clear();
  else
    nameBox_->setText(QString::fromStdString(cp936_to_utf8(name)));
  // With everything selected, typing replaces the whole name at once.
  nameBox_->selectAll();
  if (focus) nameBox_->setFocus();
}

void PrivateNetworkPage::activate() {
  Session& s = keys_.session();
  // The owed rescan runs only with a HomePlug AV local adapter. Clearing the flag afterwards keeps
  // later activations from running it again.
  if (s.page.rescanPendingSinceStart != 0 && s.records().local_adapter_is_av != 0) {
    CoreCall call(calls_);
    keys_.rescan("");
    s.page.rescanPendingSinceStart = 0;
  }
  if (s.transport.current_nic_record().present != 0)
    show_name(true);
  else
    nameBox_->clear();
}

void PrivateNetworkPage::use_public_network() {
  // The default name depends on the adapter family. It only fills the box; nothing is applied
  // until a scope button is clicked.
  const std::string_view name = default_network_password(keys_.session().records().local_adapter_is_av != 0);
  nameBox_->setText(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
  nameBox_->selectAll();
  nameBox_->setFocus();
}

void PrivateNetworkPage::apply(NetworkScope scope) {
  CoreCall call(calls_);
  // The box gives UTF-8. A name with a CP936 form is converted, and plain ASCII comes out byte for
  // byte the same.
  const std::string typed = nameBox_->text().toStdString();
  // A character CP936 has no form for lies outside 0x20..0x7F as well: its UTF-8 bytes
  // fail the same check, so nothing is stored as a silent "?".
  const std::string name = utf8_to_cp936_strict(typed).value_or(typed);
  // Setting every device takes minutes: neither button again until it ends.
  const bool lock = scope == NetworkScope::AllDevices && check_network_name(name) == NameCheck::Accepted;
  // Only an accepted name with AllDevices locks the buttons. LocalOnly or a rejected name leaves
  // them enabled while apply_network_name runs.
  if (lock) {
    localButton_->setEnabled(false);
    allButton_->setEnabled(false);
  }
  apply_network_name(keys_.ops(), name, scope);
  // The same flag decides, so exactly the buttons locked above are enabled again once
  // apply_network_name returns.
  if (lock) {
    localButton_->setEnabled(true);
    allButton_->setEnabled(true);
  }
}

}  // namespace zv::ui
