#pragma once
// The main page: the local adapter of every NIC, the device list of the current NIC, the
// page's texts and buttons, and the certification badge. Its logic is the core's
// MainPageCore; this is the view it draws through, and the buttons that call it. Every
// call into the core holds a CoreCall, so a scan tick never runs inside one.

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <filesystem>
#include <memory>
#include <string>

#include "session/main_page_core.h"
#include "session/session.h"
#include "ui/core_calls.h"
#include "ui/device_list.h"
#include "ui/main_page_actions.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace zv::ui {

// The connection text when no NIC could be opened for a reason the user can fix (the wire
// helper's group, the helper missing or without its capability): what is missing and the
// command that fixes it. Empty when some NIC opened, none is listed, or a NIC failed for
// another reason.
std::string no_permission_text(const Transport& transport);

class MainPage final : public QWidget, public MainPageView {
  Q_OBJECT

 public:
  MainPage(Session& session, CoreCalls& calls, MainPageActions& actions, QWidget* parent = nullptr);
  ~MainPage() override;

  // The page's first scan (MainPageCore::start) and its first activation; the sheet runs
  // it once the window is shown, so the first paint does not wait for the wire.
  void start();
  // The sheet shows the page again / leaves it / closes while it is shown.
  void activate();
  void deactivate();
  bool started() const { return started_; }

  // The add-device dialog that a refresh may end. Held weakly: a refresh after it closed
  // does not touch it.
  void set_add_dialog(QDialog* dialog) { addDialog_ = dialog; }

  MainPageCore& core() { return *core_; }
  // The status text at the right of the page (the about page's switch sets it).
  void show_status_text(const std::string& text);
  DeviceList& device_list() { return *deviceList_; }

  // --- MainPageView ---
  void show_device_rows() override;
  void show_texts(const MainPageTexts& texts) override;
  void fill_local_list() override;
  void clear_local_list() override;
  int selected_local_nic() const override;
  void end_add_dialog() override;
  void advance_add_progress() override;
  void enable_upgrade_button(bool enabled) override;
  void enable_reset_button(bool enabled) override;

 signals:
  // The add-device dialog's progress text moves on by one step.
  void addProgressStep();
  // The page's first scan has ended and its lists are filled.
  void firstScanDone();

 private:
  void on_connect();
  void on_scan();
  void on_add();
  void on_upgrade();

  Session& s_;
  CoreCalls& calls_;
  MainPageActions& actions_;
  QTableWidget* localList_ = nullptr;
  DeviceList* deviceList_ = nullptr;
  QLabel* connectionText_ = nullptr;
  QLabel* deviceCountText_ = nullptr;
  QLabel* networkTypeText_ = nullptr;
  QLabel* statusText_ = nullptr;
  QPushButton* resetButton_ = nullptr;
  QPushButton* upgradeButton_ = nullptr;
  std::unique_ptr<MainPageCore> core_;
  QPointer<QDialog> addDialog_;
  bool started_ = false;
  std::string toldDenied_;  // the access text last written to standard error
};

}  // namespace zv::ui
