#pragma once
// The network-key operations as the window runs them: one KeysState and one set of
// progress counters for the program's life, the main page as their host, and what the
// private network page and the membership dialogs need of the window: the owners of
// their message boxes and the line their progress texts go to.

#include <string>

#include "keys/key_operations.h"

class QLabel;

namespace zv {
class Session;
}

namespace zv::ui {

class MainPage;
class QtUserNotice;

class WindowKeys final : public KeyOperationsHost {
 public:
  // `window`: the notice that draws on the screen (boxes' owners, progress lines), also
  // when the session's boxes go elsewhere (tests answer them). All must outlive this.
  WindowKeys(Session& session, MainPage& page, QtUserNotice& window);
  WindowKeys(const WindowKeys&) = delete;
  WindowKeys& operator=(const WindowKeys&) = delete;

  KeyOperations& ops() { return ops_; }
  Session& session() { return s_; }
  MainPage& page() { return page_; }
  QtUserNotice& window() { return window_; }

  // --- KeyOperationsHost ---
  void save_state() override;
  void rescan(const std::string& owner) override;
  void empty_device_list() override;
  void adding_device_changed() override;

 private:
  Session& s_;
  MainPage& page_;
  QtUserNotice& window_;
  KeysState keys_;
  DialogProgress progress_;
  KeyOperations ops_;
};

// Shows the progress texts of the key operations on `label` while it lives (one line at a
// time: the dialog that opens last takes them).
class ProgressLine {
 public:
  ProgressLine(QtUserNotice& window, QLabel* label);
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

 private:
  QtUserNotice& window_;
};

}  // namespace zv::ui
