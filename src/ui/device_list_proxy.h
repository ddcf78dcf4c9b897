#pragma once
// The device list as the session sees it before the widget exists: the session is made
// first (the list needs its discovery), so it is handed this, which keeps the layout until
// the list is attached and forwards to it afterwards.

#include "state/device_list_seam.h"

namespace zv::ui {

class DeviceListProxy final : public DeviceListSeam {
 public:
  void attach(DeviceListSeam* list) {
    list_ = list;
    if (list_ != nullptr) list_->apply_list_layout(stored_.layout);
  }
  ListLayout list_layout() const override { return list_ ? list_->list_layout() : stored_.layout; }
  void apply_list_layout(const ListLayout& layout) override {
    if (list_)
      list_->apply_list_layout(layout);
    else
      stored_.apply_list_layout(layout);
  }
  void remove_device_row(const MacAddress& mac) override {
    if (list_) list_->remove_device_row(mac);
  }

 private:
  DeviceListSeam* list_ = nullptr;
  StoredListLayout stored_;
};

}  // namespace zv::ui
