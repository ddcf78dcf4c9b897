#include "ui/qt_user_notice.h"

#include <QApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QThread>

#include "ui/translated_text.h"

namespace zv::ui {
namespace {

QMessageBox::Icon box_icon(NoticeIcon icon) {
  switch (icon) {
    case NoticeIcon::Error:
    case NoticeIcon::Stop:
      return QMessageBox::Critical;
    case NoticeIcon::Warning:
      return QMessageBox::Warning;
    case NoticeIcon::Information:
      return QMessageBox::Information;
    case NoticeIcon::Question:
      return QMessageBox::Question;
    case NoticeIcon::None:
      break;
  }
  return QMessageBox::NoIcon;
}

struct ButtonRow {
  NoticeButtons buttons;
  QMessageBox::StandardButtons standard;
  QMessageBox::StandardButton first;
};

constexpr ButtonRow kButtonRows[] = {
    {NoticeButtons::Ok, QMessageBox::Ok, QMessageBox::Ok},
    {NoticeButtons::OkCancel, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok},
    {NoticeButtons::YesNo, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes},
    {NoticeButtons::YesNoCancel, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes},
    {NoticeButtons::RetryCancel, QMessageBox::Retry | QMessageBox::Cancel, QMessageBox::Retry},
};

const ButtonRow& button_row(NoticeButtons buttons) {
  for (const ButtonRow& row : kButtonRows)
    if (row.buttons == buttons) return row;
  return kButtonRows[0];
}

// A box closed without a button (Esc, the close box) answers as Windows does: Cancel when
// there is one, No for Yes/No, else OK.
NoticeAnswer answer_of(int result, NoticeButtons buttons) {
  switch (result) {
    case QMessageBox::Ok: return NoticeAnswer::Ok;
    case QMessageBox::Cancel: return NoticeAnswer::Cancel;
    case QMessageBox::Yes: return NoticeAnswer::Yes;
    case QMessageBox::No: return NoticeAnswer::No;
    case QMessageBox::Retry: return NoticeAnswer::Retry;
    default: break;
  }
  if (buttons == NoticeButtons::YesNo) return NoticeAnswer::No;
  return buttons == NoticeButtons::Ok ? NoticeAnswer::Ok : NoticeAnswer::Cancel;
}

bool on_gui_thread() { return QCoreApplication::instance() != nullptr && QThread::currentThread() == qApp->thread(); }

}  // namespace

QtUserNotice::~QtUserNotice() {
  while (waitDepth_ > 0) set_wait_cursor(false);
}

NoticeAnswer QtUserNotice::show(const Notice& notice) {
  // A widget is made on the GUI thread only. Off it (the upgrade's worker) the box is
  // shown once the GUI thread turns, and the worker, which must not wait for a person,
  // goes on with the box's default answer.
  if (!on_gui_thread()) {
    QMetaObject::invokeMethod(&guiThread_, [this, notice] { show(notice); }, Qt::QueuedConnection);
    return default_answer(notice.buttons);
  }
  const auto owner = owners_.find(notice.owner);
  QWidget* parent = owner == owners_.end() ? nullptr : owner->second.data();
  const ButtonRow& row = button_row(notice.buttons);
  // The roads pass their texts as written; they are read in the program's language.
  QMessageBox box(box_icon(notice.icon), qtr(notice.caption), qtr(notice.text), row.standard, parent);
  box.setObjectName("noticeBox");
  box.setDefaultButton(row.first);
  // The arrow is taken back as it was put, even when the wait ended while the box ran.
  const bool arrow = waitDepth_ > 0;
  if (arrow) QApplication::setOverrideCursor(Qt::ArrowCursor);
  if (beforeShow) beforeShow(box);
  const int result = box.exec();
  if (arrow) QApplication::restoreOverrideCursor();
  return answer_of(result, notice.buttons);
}

void QtUserNotice::set_wait_cursor(bool busy) {
  if (!on_gui_thread()) {
    QMetaObject::invokeMethod(&guiThread_, [this, busy] { set_wait_cursor(busy); }, Qt::QueuedConnection);
    return;
  }
  if (busy) {
    if (waitDepth_++ == 0) QApplication::setOverrideCursor(Qt::WaitCursor);
  } else if (waitDepth_ > 0) {
    if (--waitDepth_ == 0) QApplication::restoreOverrideCursor();
  }
}

void QtUserNotice::show_progress(const std::string& text) {
  if (!on_gui_thread()) {
    QMetaObject::invokeMethod(&guiThread_, [this, text] { show_progress(text); }, Qt::QueuedConnection);
    return;
  }
  if (progressSink) progressSink(translate(text));
}

void QtUserNotice::register_owner(const std::string& name, QWidget* window) { owners_[name] = window; }

}  // namespace zv::ui
