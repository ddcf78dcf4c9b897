#pragma once
// What the device password and add-device dialogs share: the help text under the
// password box, the picture of the local adapter's family, and the picture with the
// progress line beside it.

#include <QString>

#include "language/translation.h"

class QGridLayout;
class QLabel;
class QWidget;

namespace zv {
class Session;
}

namespace zv::ui {

inline constexpr const char* kPasswordHelpText =
    N_("密码由四组数字或字母组成，使用破折号连接（例如QM4T-PV7W-DJ9N-HC2R）。\n\n可以从设备的产品规格标贴处获取本密码。");
// The example password of the help text, which a line never breaks inside.
inline constexpr const char* kPasswordExample = "QM4T-PV7W-DJ9N-HC2R";

// The help text as the dialogs show it, in the program's language: a word joiner (U+2060, not drawn) behind each
// dash of the example, so a wrapped line never breaks the example in two.
QString password_help_text();

// The picture file of the local adapter's family: the current NIC's saved kind when its
// saved block has a local adapter, else HomePlug AV. HomePlug AV (kinds 4 and 5)
// "Device.bmp", Turbo (2) "DeviceIconHS.bmp", any other "DeviceIconLS.bmp"; looked up
// beside the program.
QString device_picture_path(const Session& session);

// Adds the help text, then the picture with the progress line (empty, named
// `progressName`) beside it, as the next rows of `grid`, spanning `columns` columns.
// Returns the progress line.
QLabel* add_picture_and_progress(QGridLayout& grid, int columns, const Session& session,
                                 const char* progressName, QWidget* dialog);

}  // namespace zv::ui
