#pragma once
// The private network page: the network name (the network password the key is derived
// from), the public network's default name on request, and applying the name to the
// local adapter only or to every adapter whose device password is known. Its logic is the
// core's apply_network_name; every call into the core holds a CoreCall.

#include <QWidget>

#include "keys/network_page.h"
#include "ui/core_calls.h"

class QLineEdit;
class QPushButton;

namespace zv::ui {

class WindowKeys;

class PrivateNetworkPage final : public QWidget {
 public:
  // The box starts with the current network's name when the current NIC's saved block
  // has a local adapter.
  PrivateNetworkPage(WindowKeys& keys, CoreCalls& calls, QWidget* parent = nullptr);

  // The sheet shows the page: the rescan still owed since start (HomePlug AV), then the
  // current network's name in the box, focused, or an empty box without an adapter.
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
