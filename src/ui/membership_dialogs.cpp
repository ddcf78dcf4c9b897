// The main page's membership buttons: the device password dialog and the add-device
// dialog, both modal and owned by the page.

#include "ui/add_device_dialog.h"
#include "ui/page_dialogs.h"
#include "ui/password_dialog.h"

namespace zv::ui {

void open_password_dialog(DialogContext& context, QWidget* owner) {
  if (context.keys == nullptr) return;
  PasswordDialog dialog(*context.keys, context.calls, owner);
  if (dialog.take_selected_device()) dialog.exec();
}

void open_add_dialog(DialogContext& context, QWidget* owner) {
  if (context.keys == nullptr) return;
  AddDeviceDialog dialog(*context.keys, context.calls, owner);
  dialog.exec();
}

}  // namespace zv::ui
