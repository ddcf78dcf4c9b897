#pragma once
// The program's one window: a dialog with a tab per page, a minimise box, the caption from
// the preferences and a single "关闭" button that closes the program. It tells its owner
// when a page is shown or left and when it closes.

#include <QDialog>
#include <QString>

#include <utility>
#include <vector>

class QTabWidget;

namespace zv::ui {

class PropertySheet final : public QDialog {
  Q_OBJECT

 public:
  // `pages`: each page with its tab title, in order; the first is shown first. The sheet
  // takes ownership of them.
  PropertySheet(const QString& caption, const std::vector<std::pair<QWidget*, QString>>& pages,
                QWidget* parent = nullptr);

  QTabWidget& tabs() { return *tabs_; }
  void done(int result) override;

 signals:
  void pageShown(QWidget* page);
  void pageLeft(QWidget* page);
  // The sheet is closing (its button, the close box or Esc), with `page` shown.
  void closing(QWidget* page);

 private:
  QTabWidget* tabs_ = nullptr;
  QWidget* shown_ = nullptr;
};

}  // namespace zv::ui
