/*
 * Wires the whole window. The constructor picks the notice, timer and actions (given ones or the
 * Qt defaults), makes the session over them, and builds the pages; the diagnostics page is added
 * only when its preference is non-zero. The saved state loads inside a core call after the main
 * page and keys exist and before the other pages are made. Sheet signals then route to each page's
 * activate and deactivate. The destructor detaches the device list and drops the sheet and pump
 * before it stops the scan timer; show lets the main page start from the event loop.
 */
#include "ui/gui_system.h"

#include <QTabWidget>
#include <QTimer>

#include <unistd.h>

#include "records/fixed_text.h"
#include "ui/history/link_history_page.h"
#include "ui/private_network_page.h"
#include "ui/security_line.h"
#include "ui/translated_text.h"

namespace zv::ui {

GuiSystem::GuiSystem(CaptureBackend& backend, Clock& clock, GuiSetup setup) {
  // With a notice given, it is paired with the Qt message boxes in a SplitNotice, which the
  // session then uses; without one, the Qt boxes serve the session directly.
  if (setup.notice != nullptr) splitNotice_ = std::make_unique<SplitNotice>(*setup.notice, qtNotice_);
  UserNotice& notice = splitNotice_ ? static_cast<UserNotice&>(*splitNotice_) : static_cast<UserNotice&>(qtNotice_);
  PeriodicTimer& timer = setup.timer ? *setup.timer : static_cast<PeriodicTimer&>(qtTimer_);
  session_ = std::make_unique<Session>(backend, clock, notice, timer, listProxy_, std::move(setup.session));
  pump_ = std::make_unique<EventPump>(session_->transport);
  DialogContext context{*session_, calls_};
  if (setup.addWaitBound) context.addWaitBound = *setup.addWaitBound;
  dialogs_ = std::make_unique<PageDialogs>(context);
  // Actions given by the caller replace the dialogs as the page's actions, but PageDialogs is
  // still built, since it is handed the page and keys below.
  MainPageActions& actions = setup.actions ? *setup.actions : static_cast<MainPageActions&>(*dialogs_);

  mainPage_ = new MainPage(*session_, calls_, actions);
  keys_ = std::make_unique<WindowKeys>(*session_, *mainPage_, qtNotice_);
  dialogs_->set_page(mainPage_);
  dialogs_->set_keys(keys_.get());
  // The session got listProxy_ before the device list existed; from here the proxy points at the
  // main page's list.
  listProxy_.attach(&mainPage_->device_list());
  {
    // The saved state loads inside a core call, like every other call into the core from the GUI.
    CoreCall call(calls_);
    session_->load_state();
  }
  networkPage_ = new PrivateNetworkPage(*keys_, calls_);
  std::vector<std::pair<QWidget*, QString>> pages{{mainPage_, qtr("主页")}, {networkPage_, qtr("私有网络")},
                                                  {new LinkHistoryPage(*session_), qtr("链路历史")}};
  if (session_->prefs.diagnosticsLevel != 0) {
    diagnosticsPage_ = new DiagnosticsPage(*session_, calls_, std::move(setup.printing),
                                           setup.hostFacts ? *setup.hostFacts : read_host_facts());
    pages.emplace_back(diagnosticsPage_, qtr("诊断"));
  }
  const LinkOpening link{std::move(setup.openLink), setup.asRoot.value_or(::geteuid() == 0)};
  aboutPage_ = new AboutPage(*session_, calls_, link, [this](const std::string& text) {
    mainPage_->show_status_text(text);
  });
  pages.emplace_back(aboutPage_, qtr("关于"));
  // The caption is the preferences' text (data); only what the window shows is translated.
  sheet_ = std::make_unique<PropertySheet>(qtr(std::string(fixed_text(session_->prefs.appCaption))), pages);
  qtNotice_.register_owner(kMainPageWindow, mainPage_);
  qtNotice_.register_owner(kOwnerNetworkPage, networkPage_);
  qtNotice_.register_owner(kAboutPageWindow, aboutPage_);
  if (diagnosticsPage_ != nullptr) qtNotice_.register_owner(kDiagnosticsPageWindow, diagnosticsPage_);

  // The security line's fix for the network: the private network page, whatever its title reads.
  QObject::connect(mainPage_->findChild<SecurityLine*>(), &SecurityLine::privateNetworkPageRequested, sheet_.get(),
                   [this] { sheet_->tabs().setCurrentWidget(networkPage_); });
  QObject::connect(sheet_.get(), &PropertySheet::pageShown, mainPage_, [this](QWidget* page) {
    if (page == mainPage_) mainPage_->activate();
    if (page == networkPage_) networkPage_->activate();
    if (page == aboutPage_) aboutPage_->activate();
    // The null check keeps a null page from matching diagnosticsPage_ when the preferences left
    // that page out.
    if (page != nullptr && page == diagnosticsPage_) diagnosticsPage_->activate();
  });
  const auto left = [this](QWidget* page) {
    if (page == mainPage_) mainPage_->deactivate();
    if (page != nullptr && page == diagnosticsPage_) diagnosticsPage_->deactivate();
  };
  QObject::connect(sheet_.get(), &PropertySheet::pageLeft, mainPage_, left);
  QObject::connect(sheet_.get(), &PropertySheet::closing, mainPage_, left);
}

GuiSystem::~GuiSystem() {
  // The pages go before the session they draw.
  listProxy_.attach(nullptr);
  // The sheet owns the pages, so resetting it destroys them before the session member; the pump is
  // reset next, which clears the transport's idle hook while the transport still exists.
  sheet_.reset();
  pump_.reset();
  session_->cycle.stop_scan_timer();
}

void GuiSystem::show() {
  sheet_->show();
  // A zero-delay single shot runs start once the event loop turns after the sheet is shown.
  QTimer::singleShot(0, mainPage_, [this] { mainPage_->start(); });
}

}  // namespace zv::ui
