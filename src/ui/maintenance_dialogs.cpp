// The factory reset dialog and the firmware upgrades (still to be built: the buttons do
// nothing).

#include "ui/page_dialogs.h"

namespace zv::ui {

void open_reset_dialog(DialogContext&, QWidget*) {}
void start_upgrade(DialogContext&, QWidget*, bool) {}

}  // namespace zv::ui
