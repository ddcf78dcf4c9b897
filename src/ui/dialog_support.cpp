/*
 * Builds what the maintenance dialogs share: the name filter and modal open-file dialog for one
 * firmware file kind, the handing of message-box ownership to a window, buttons named so they can
 * be looked up, a right-aligned button row, and the conversion of a QString path to the file
 * system's byte encoding.
 */
#include "ui/dialog_support.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>

#include "ui/qt_user_notice.h"

namespace zv::ui {

QString firmware_file_filter(const FirmwareFileKind& kind) {
  const QString upper = QString::fromLatin1(kind.extension);
  // For kPibFile this gives "PIB File (*.PIB *.pib)": the upper-case extension first, then its
  // lower-case copy.
  return QStringLiteral("%1 (*.%2 *.%3)").arg(QString::fromLatin1(kind.filterName), upper, upper.toLower());
}

QString choose_firmware_file(QWidget* owner, const FirmwareFileKind& kind, const QString& current) {
  QFileDialog dialog(owner);
  dialog.setObjectName(kind.dialogName);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilter(firmware_file_filter(kind));
  dialog.setDefaultSuffix(QString::fromLatin1(kind.defaultSuffix));
  if (!current.isEmpty()) {
    const QFileInfo chosen(current);
    // A stale or typed path is used only when its folder exists; otherwise the dialog keeps its
    // default folder.
    if (chosen.dir().exists()) dialog.setDirectory(chosen.dir());
  }
  if (dialog.exec() != QDialog::Accepted) return {};
  const QStringList files = dialog.selectedFiles();
  // ExistingFile mode admits one file, so the first entry is the choice; an empty list yields an
  // empty path, the same as a cancel.
  return files.isEmpty() ? QString() : files.first();
}

void own_notices(UserNotice& notice, const char* name, QWidget* window) {
  if (auto* boxes = dynamic_cast<QtUserNotice*>(&notice)) boxes->register_owner(name, window);
}

QPushButton* make_button(const QString& text, const char* name, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(name);
  return button;
}

QHBoxLayout* button_row(std::initializer_list<QPushButton*> buttons) {
  auto* row = new QHBoxLayout;
  row->addStretch();
  for (QPushButton* button : buttons) row->addWidget(button);
  return row;
}

std::string local_path(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace zv::ui
