/*
 * Connects the key operations to the window. WindowKeys passes host calls on to the session and
 * the main page's core. ProgressLine points the window notice's progress sink at one label for as
 * long as the ProgressLine lives.
 */
#include "ui/window_keys.h"

#include <QLabel>
#include <QPointer>

#include "session/session.h"
#include "ui/main_page.h"
#include "ui/qt_user_notice.h"

namespace zv::ui {

// keys_ and progress_ are declared before ops_, so they already exist when ops_ is built with
// them.
WindowKeys::WindowKeys(Session& session, MainPage& page, QtUserNotice& window)
    : s_(session),
      page_(page),
      window_(window),
      ops_{session.discovery, session.cycle, session.page, keys_, progress_, *this, {}} {}

void WindowKeys::save_state() { s_.save_state(); }
void WindowKeys::rescan(const std::string& owner) { page_.core().rescan(owner); }
void WindowKeys::empty_device_list() { page_.core().clear_device_rows(); }
void WindowKeys::adding_device_changed() { page_.core().update_status_texts(); }

ProgressLine::ProgressLine(QtUserNotice& window, QLabel* label) : window_(window) {
  // The QPointer turns the sink into a no-op once the label is deleted, even while this
  // ProgressLine still lives.
  window_.progressSink = [line = QPointer<QLabel>(label)](const std::string& text) {
    if (line) line->setText(QString::fromStdString(text));
  };
}

// Clearing the sink means progress texts go nowhere until another ProgressLine sets it.
ProgressLine::~ProgressLine() { window_.progressSink = nullptr; }

}  // namespace zv::ui
