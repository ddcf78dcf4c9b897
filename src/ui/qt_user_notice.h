#pragma once
// The user-notice seam as real message boxes: the notice's caption as title, its icon
// ("Stop" boxes as critical) and buttons, owned by the window registered under the
// notice's owner name (none for an empty or unknown owner). The wait cursor nests: the
// arrow returns when every set_wait_cursor(true) was matched by a false, and a box shown
// meanwhile has the arrow. Made on the GUI thread; a call from another thread is posted
// to it (a box then answers its default at once to the caller).

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <string>

#include "base/user_notice.h"

class QMessageBox;

namespace zv::ui {

class QtUserNotice final : public UserNotice {
 public:
  ~QtUserNotice() override;

  NoticeAnswer show(const Notice& notice) override;
  void set_wait_cursor(bool busy) override;
  void show_progress(const std::string& text) override;

  // The window that owns boxes whose owner is `name` (kMainPageOwner for the main page).
  void register_owner(const std::string& name, QWidget* window);
  // Receives progress texts (the page that shows them sets it).
  std::function<void(const std::string&)> progressSink;
  // Called with every box just before it runs, so tests can answer it.
  std::function<void(QMessageBox&)> beforeShow;

  int waitDepth() const { return waitDepth_; }

 private:
  std::map<std::string, QPointer<QWidget>> owners_;
  int waitDepth_ = 0;
  // What calls from other threads are posted to; they are dropped with the notice.
  QObject guiThread_;
};

// Message boxes go to `boxes` (tests record and answer them there); the window's own
// signs, the wait cursor and the progress lines, go to both `boxes` and `window`, so
// they show on the screen whoever answers the boxes.
class SplitNotice final : public UserNotice {
 public:
  SplitNotice(UserNotice& boxes, QtUserNotice& window) : boxes_(boxes), window_(window) {}
  NoticeAnswer show(const Notice& notice) override { return boxes_.show(notice); }
  void set_wait_cursor(bool busy) override {
    boxes_.set_wait_cursor(busy);
    window_.set_wait_cursor(busy);
  }
  void show_progress(const std::string& text) override {
    boxes_.show_progress(text);
    window_.show_progress(text);
  }

 private:
  UserNotice& boxes_;
  QtUserNotice& window_;
};

}  // namespace zv::ui
