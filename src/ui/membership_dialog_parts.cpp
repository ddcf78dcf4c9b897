/*
 * Supplies the pieces the password and add-device dialogs share. device_picture_path picks a
 * bitmap by the current NIC's saved adapter kind and looks it up beside the program.
 * password_help_text keeps the example password from wrapping. add_picture_and_progress lays both
 * out as two new grid rows and returns the empty progress label for the caller to fill.
 */
#include "ui/membership_dialog_parts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

#include "session/program_files.h"
#include "session/session.h"
#include "ui/bitmap_display.h"
#include "ui/translated_text.h"

namespace zv::ui {

QString device_picture_path(const Session& session) {
  const StationBlock& block = session.current_block();
  // With no local adapter in the saved block, the kind falls back to the first HomePlug AV family,
  // so the picture is still Device.bmp.
  const std::int32_t kind = block.localPresent != 0 ? block.localKind : kAdapterAvFirstFamily;
  const char* file = kind == kAdapterAvFirstFamily || kind == kAdapterAv2400 ? "Device.bmp"
                     : kind == kAdapterTurbo                           ? "DeviceIconHS.bmp"
                                                                       : "DeviceIconLS.bmp";
  return QString::fromStdString(find_program_file(session.setup.programFolder, file).string());
}

QString password_help_text() {
  QString text = qtr(kPasswordHelpText);
  const QString example = QString::fromUtf8(kPasswordExample);
  QString joined = example;
  joined.replace(QLatin1Char('-'), QStringLiteral("-\u2060"));
  return text.replace(example, joined);
}

QLabel* add_picture_and_progress(QGridLayout& grid, int columns, const Session& session,
                                 const char* progressName, QWidget* dialog) {
  auto* help = new QLabel(password_help_text(), dialog);
  help->setObjectName("passwordHelp");
  help->setTextFormat(Qt::PlainText);
  help->setWordWrap(true);
  // The rows are appended after whatever the caller already placed: the help text goes at row and
  // the picture line at row + 1.
  const int row = grid.rowCount();
  grid.addWidget(help, row, 0, 1, columns);
  auto* progress = new QLabel(dialog);
  progress->setObjectName(progressName);
  progress->setWordWrap(true);
  auto* line = new QHBoxLayout;
  line->addWidget(new PictureBadge(device_picture_path(session), "devicePicture", dialog), 0, Qt::AlignTop);
  line->addWidget(progress, 1);
  grid.addLayout(line, row + 1, 0, 1, columns);
  return progress;
}

}  // namespace zv::ui
