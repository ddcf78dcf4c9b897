#pragma once
// The dialogs the main page's buttons open, in two families with files of their own:
// the network membership dialogs (set password, add device) and the maintenance ones
// (factory reset, firmware upgrade). PageDialogs hands each button to its family.

#include <chrono>

#include "ui/add_device_dialog.h"
#include "ui/main_page_actions.h"

namespace zv {
class Session;
}

namespace zv::ui {

class CoreCalls;
class MainPage;
class WindowKeys;

// What every dialog works with. `page` and `keys` are set once the main page exists.
struct DialogContext {
  Session& session;
  CoreCalls& calls;
  MainPage* page = nullptr;
  WindowKeys* keys = nullptr;
  std::chrono::milliseconds addWaitBound = kAddWaitBound;
};

// membership_dialogs.cpp
void open_password_dialog(DialogContext& context, QWidget* owner);
void open_add_dialog(DialogContext& context, QWidget* owner);
// maintenance_dialogs.cpp
void open_reset_dialog(DialogContext& context, QWidget* owner);
void start_upgrade(DialogContext& context, QWidget* owner, bool turbo);

class PageDialogs final : public MainPageActions {
 public:
  explicit PageDialogs(DialogContext context) : context_(context) {}
  void set_page(MainPage* page) { context_.page = page; }
  void set_keys(WindowKeys* keys) { context_.keys = keys; }

  void open_password_dialog(QWidget* owner) override { ui::open_password_dialog(context_, owner); }
  void open_add_dialog(QWidget* owner) override { ui::open_add_dialog(context_, owner); }
  void open_reset_dialog(QWidget* owner) override { ui::open_reset_dialog(context_, owner); }
  void start_upgrade(QWidget* owner, bool turbo) override { ui::start_upgrade(context_, owner, turbo); }

 private:
  DialogContext context_;
};

}  // namespace zv::ui
