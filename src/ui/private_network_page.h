#pragma once
// The private network page (network name, apply to the local adapter or all devices). A placeholder until that
// page is built; the sheet only knows its constructor.

#include <QWidget>

namespace zv::ui {

class PrivateNetworkPage final : public QWidget {
 public:
  explicit PrivateNetworkPage(QWidget* parent = nullptr) : QWidget(parent) { setObjectName("privateNetworkPage"); }
};

}  // namespace zv::ui
