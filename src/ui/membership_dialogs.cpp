// The main page's membership buttons: the device password dialog and the add-device
// dialog, both modal and owned by the page.

#include "language/translation.h"
#include "records/device_records.h"
#include "session/main_page_core.h"
#include "session/session.h"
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
  // A device added now could get no record: nothing would keep its name and password.
  if (device_records_full(context.session.records())) {
    context.keys->ops().tell(kRecordTableFullText, N_("注意!"), NoticeIcon::Warning, kMainPageWindow);
    return;
  }
  AddDeviceDialog dialog(*context.keys, context.calls, owner, context.addWaitBound);
  dialog.exec();
}

}  // namespace zv::ui
