#pragma once
// The private network page: the network name (the network password the key is derived
// from), the public network's default name on request, and applying the name to the
// local adapter only or to every adapter whose device password is known. Its logic is the
// core's apply_network_name; every call into the core holds a CoreCall.

#include <QWidget>

#include "keys/network_page.h"
#include "language/translation.h"
#include "ui/core_calls.h"

class QLineEdit;
class QPushButton;

namespace zv::ui {

class WindowKeys;

// The hint in the empty name box when the network's name is not known (the adapter's key
// matches no name the program knows): no value the user could apply by one click.
inline constexpr const char* kNetworkNameHint = N_("网络名称未知，请输入新的网络名称（4-24个字符）");

class PrivateNetworkPage final : public QWidget {
 public:
  // The box starts with the current network's name when the current NIC's saved block
  // has a local adapter.
  PrivateNetworkPage(WindowKeys& keys, CoreCalls& calls, QWidget* parent = nullptr);

  // The sheet shows the page: the rescan still owed since start (HomePlug AV), then the
  // current network's name in the box, focused, or an empty box without an adapter or
  // when the name is not known.
  void activate();

 private:
  void show_name(bool focus);
  void use_public_network();
  void apply(NetworkScope scope);

  WindowKeys& keys_;
  CoreCalls& calls_;
  QLineEdit* nameBox_ = nullptr;
  QPushButton* localButton_ = nullptr;
  QPushButton* allButton_ = nullptr;
};

}  // namespace zv::ui
