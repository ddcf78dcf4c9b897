/*
 * Builds a tabbed dialog from page and title pairs, with a single Close button, and reports page
 * changes. On a tab switch, pageLeft for the old page is emitted before pageShown for the new one.
 * On close, closing is emitted with the page then shown. shown_ tracks that page, so a change to
 * the same page emits nothing.
 */
#include "ui/property_sheet.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "ui/translated_text.h"

namespace zv::ui {
namespace {
// Room for the device list's five columns at their initial widths.
constexpr QSize kInitialSize(780, 540);
}  // namespace

PropertySheet::PropertySheet(const QString& caption, const std::vector<std::pair<QWidget*, QString>>& pages,
                             QWidget* parent)
    : QDialog(parent) {
  setObjectName("propertySheet");
  setWindowTitle(caption);
  setWindowFlags(windowFlags() | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  tabs_ = new QTabWidget(this);
  tabs_->setObjectName("pages");
  for (const auto& [page, title] : pages) tabs_->addTab(page, title);
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* close = buttons->addButton(qtr("关闭"), QDialogButtonBox::RejectRole);
  close->setObjectName("closeButton");
  // Not auto-default, so the Close button does not become the default button when it gets focus.
  close->setAutoDefault(false);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs_);
  layout->addWidget(buttons);
  // shown_ is set before currentChanged is connected, so the first page gets no pageShown from
  // this constructor.
  shown_ = tabs_->currentWidget();
  resize(kInitialSize);
  connect(tabs_, &QTabWidget::currentChanged, this, [this](int) {
    QWidget* now = tabs_->currentWidget();
    if (now == shown_) return;
    if (shown_ != nullptr) emit pageLeft(shown_);
    shown_ = now;
    if (now != nullptr) emit pageShown(now);
  });
}

void PropertySheet::done(int result) {
  // Emitted before QDialog::done on every close path, including Close and Esc, since reject ends
  // in done. shown_ is null when the sheet has no pages.
  emit closing(shown_);
  QDialog::done(result);
}

}  // namespace zv::ui
