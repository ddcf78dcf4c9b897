// The set-password and add-device dialogs (still to be built: the buttons do nothing).

#include "ui/page_dialogs.h"

namespace zv::ui {

void open_password_dialog(DialogContext&, QWidget*) {}
void open_add_dialog(DialogContext&, QWidget*) {}

}  // namespace zv::ui
