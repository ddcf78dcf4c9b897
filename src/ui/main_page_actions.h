#pragma once
// What the main page's buttons open beyond the page itself: the set-password and
// add-device dialogs, the factory reset and the firmware upgrade. The pages that build
// them fill this; until then every action does nothing.

class QWidget;

namespace zv::ui {

class MainPageActions {
 public:
  virtual ~MainPageActions() = default;
  // "输入密码": the set-password dialog, modal, owned by `page`. Called outside any core
  // call: the dialog holds one around each of its own calls into the core.
  virtual void open_password_dialog(QWidget* page) = 0;
  // "添加": the add-device dialog, modal, owned by `page`. It registers itself with
  // MainPage::set_add_dialog so that a refresh can end it; called outside any core call,
  // so that the scan ticks (and their refresh) run while it waits.
  virtual void open_add_dialog(QWidget* page) = 0;
  // "恢复出厂设置": the factory reset dialog, modal, owned by `page`.
  virtual void open_reset_dialog(QWidget* page) = 0;
  // "软件升级" on a HomePlug AV (`turbo` false) or Turbo (`turbo` true) local adapter.
  virtual void start_upgrade(QWidget* page, bool turbo) = 0;
};

class NoMainPageActions final : public MainPageActions {
 public:
  void open_password_dialog(QWidget*) override {}
  void open_add_dialog(QWidget*) override {}
  void open_reset_dialog(QWidget*) override {}
  void start_upgrade(QWidget*, bool) override {}
};

}  // namespace zv::ui
