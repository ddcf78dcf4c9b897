#pragma once
// The "链路历史" tab: a graph per station of the current NIC's link history over the last
// hour, day or week, with the station's lowest, median and highest rate, its drops marked,
// and an export of the chosen span as CSV. It reads the session's link history; it sends
// nothing and records nothing itself.

#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>

#include "session/session.h"

class QComboBox;
class QLabel;
class QVBoxLayout;

namespace zv::ui {

class LinkHistoryPage final : public QWidget {
  Q_OBJECT

 public:
  explicit LinkHistoryPage(Session& session, QWidget* parent = nullptr);

  // Draws the graphs again from the history over the chosen span.
  void refresh();
  // Writes the chosen span as CSV to `file` (replaced whole, or left as it was when the
  // write fails; a failure is told through the session's notices). False when it failed.
  bool export_csv(const QString& file);
  // What the export button asks for the file with; empty: the user cancelled. The default
  // is a save dialog.
  void set_file_chooser(std::function<QString()> chooser) { chooseFile_ = std::move(chooser); }
  // The span shown, in milliseconds back from now.
  std::int64_t span_ms() const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void on_export();

  Session& s_;
  QComboBox* spanBox_ = nullptr;
  QLabel* summaryText_ = nullptr;
  QWidget* charts_ = nullptr;
  QVBoxLayout* chartsLayout_ = nullptr;
  std::function<QString()> chooseFile_;
};

}  // namespace zv::ui
