#pragma once
// What the maintenance dialogs share: the open-file dialog for firmware files, the window
// that owns a dialog's message boxes, and the wait cursor while the GUI thread works.

#include <QString>

#include <initializer_list>

#include "base/user_notice.h"

class QHBoxLayout;
class QPushButton;
class QWidget;

namespace zv::ui {

// One kind of file an upgrade dialog asks for.
struct FirmwareFileKind {
  const char* dialogName;     // object name of the open-file dialog
  const char* filterName;     // "PIB File"
  const char* extension;      // upper case, as the files come: "PIB"
  const char* defaultSuffix;  // appended to a name typed without one
};

inline constexpr FirmwareFileKind kPibFile{"pibFileDialog", "PIB File", "PIB", "pib"};
inline constexpr FirmwareFileKind kNvmFile{"nvmFileDialog", "Firmware File", "NVM", "nvm"};
inline constexpr FirmwareFileKind kImageFile{"imageFileDialog", "Firmware File", "IMG", "bin"};
inline constexpr FirmwareFileKind kConfigFile{"configFileDialog", "Config File", "CFG", "cfg"};

// "PIB File (*.PIB *.pib)": the extension in both cases, since Linux file names are.
QString firmware_file_filter(const FirmwareFileKind& kind);

// A modal open-file dialog (a QFileDialog object named after `kind`, so it can be found
// and answered) for one existing file of `kind`, starting in the folder of `current` when
// that names a file. The chosen path, or an empty string when the user cancels.
QString choose_firmware_file(QWidget* owner, const FirmwareFileKind& kind, const QString& current);

// Makes `window` the owner of the message boxes whose notice owner is `name`, for as long
// as the window lives. Only real message boxes have owners; other notices are untouched.
void own_notices(UserNotice& notice, const char* name, QWidget* window);

// A push button with its object name.
QPushButton* make_button(const QString& text, const char* name, QWidget* parent);
// The buttons of a dialog's last row, on its right.
QHBoxLayout* button_row(std::initializer_list<QPushButton*> buttons);

// A QString path as the file system names it.
std::string local_path(const QString& path);

}  // namespace zv::ui
