// The main page's maintenance buttons: the factory reset dialog and the firmware upgrades
// (HomePlug AV or Turbo, by the local adapter).

#include "session/session.h"
#include "ui/av_upgrade_dialogs.h"
#include "ui/page_dialogs.h"
#include "ui/reset_dialog.h"
#include "ui/turbo_upgrade_dialog.h"

namespace zv::ui {

void open_reset_dialog(DialogContext& context, QWidget* owner) {
  ResetDialog dialog(context.session, owner);
  dialog.exec();
}

void start_upgrade(DialogContext& context, QWidget* owner, bool turbo) {
  if (turbo)
    run_turbo_upgrade_road(context.session, context.page, owner);
  else
    run_av_upgrade_road(context.session, owner);
}

}  // namespace zv::ui
