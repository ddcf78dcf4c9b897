#pragma once
// The whole window on a running system: the session with the Qt seams (message boxes, the
// scan tick on a QTimer, the event pump in the waits), the property sheet and its pages.
// The wire and the clock come from outside, so the tests run the real window on the
// simulator with the virtual clock and a hand-ticked timer.

#include <QObject>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "report/host_facts.h"

#include "session/session.h"
#include "ui/about_page.h"
#include "ui/core_calls.h"
#include "ui/device_list_proxy.h"
#include "ui/diagnostics_page.h"
#include "ui/event_pump.h"
#include "ui/main_page.h"
#include "ui/main_page_actions.h"
#include "ui/page_dialogs.h"
#include "ui/property_sheet.h"
#include "ui/qt_periodic_timer.h"
#include "ui/qt_user_notice.h"
#include "ui/window_keys.h"

namespace zv::ui {

class PrivateNetworkPage;

struct GuiSetup {
  SessionSetup session;
  // Null: real message boxes. Tests record and answer them instead; the wait cursor and
  // the progress lines show on the window either way.
  UserNotice* notice = nullptr;
  // Null: the scan tick on the event loop (QTimer). Tests tick by hand.
  PeriodicTimer* timer = nullptr;
  // Null: the buttons open the program's own dialogs (PageDialogs).
  MainPageActions* actions = nullptr;
  // Null: the about page's link opens in the desktop's browser.
  std::function<bool(const QUrl&)> openLink{};
  // Unset: whether this process has root's rights (then no browser is started).
  std::optional<bool> asRoot{};
  // Null members: the system's printers and the print dialog.
  ReportPrinting printing{};
  // Unset: this computer's facts in the report. Pictures for the documentation set
  // made-up ones, so that no real machine's name or processor shows in them.
  std::optional<HostFacts> hostFacts{};
  // Unset: how long the add-device dialog waits for the added device (kAddWaitBound).
  std::optional<std::chrono::milliseconds> addWaitBound{};
};

class GuiSystem {
 public:
  // Makes the session, loads the saved state into it and builds the sheet (not shown).
  GuiSystem(CaptureBackend& backend, Clock& clock, GuiSetup setup);
  ~GuiSystem();
  GuiSystem(const GuiSystem&) = delete;
  GuiSystem& operator=(const GuiSystem&) = delete;

  // Shows the sheet; the main page's first scan starts from the event loop once the
  // window is up, so the first paint never waits for the wire.
  void show();

  Session& session() { return *session_; }
  PropertySheet& sheet() { return *sheet_; }
  MainPage& main_page() { return *mainPage_; }
  PrivateNetworkPage& network_page() { return *networkPage_; }
  AboutPage& about_page() { return *aboutPage_; }
  // Null when the preferences leave the diagnostics page out.
  DiagnosticsPage* diagnostics_page() { return diagnosticsPage_; }
  WindowKeys& keys() { return *keys_; }
  CoreCalls& calls() { return calls_; }
  QtUserNotice& qt_notice() { return qtNotice_; }

 private:
  CoreCalls calls_;
  QtUserNotice qtNotice_;
  QtPeriodicTimer qtTimer_{calls_};
  std::unique_ptr<SplitNotice> splitNotice_;
  DeviceListProxy listProxy_;
  std::unique_ptr<Session> session_;
  std::unique_ptr<WindowKeys> keys_;
  std::unique_ptr<PageDialogs> dialogs_;
  std::unique_ptr<EventPump> pump_;
  std::unique_ptr<PropertySheet> sheet_;
  MainPage* mainPage_ = nullptr;  // the pages are owned by the sheet
  PrivateNetworkPage* networkPage_ = nullptr;
  AboutPage* aboutPage_ = nullptr;
  DiagnosticsPage* diagnosticsPage_ = nullptr;
};

}  // namespace zv::ui
