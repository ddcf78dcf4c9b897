// zv350: the window over the core. With --simulate it runs on simulated adapters, in real
// time, without privileges, keeping its state apart from the real one.

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTranslator>

#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "language/translation.h"
#include "measure.h"
#include "session/instance_lock.h"
#include "session/program_files.h"
#include "report/build_date.h"
#include "report/host_facts.h"
#include "state/known_devices.h"
#include "sim/simulated_environment.h"
#include "state/data_folder.h"
#include "session/system_wire.h"
#include "ui/bitmap_display.h"
#include "ui/add_device_dialog.h"
#include "ui/gui_system.h"
#include "ui/language_setting.h"
#include "ui/password_dialog.h"

namespace {

struct Options {
  std::string scenario;
  std::string language;  // --lang, chosen before the options are parsed
  std::string data;
  std::string screenshots;
  int measureSeconds = -1;
};

// A platform without a screen (offscreen, minimal) has nobody to read a box.
bool has_display() {
  const QString platform = QGuiApplication::platformName();
  return platform != "offscreen" && platform != "minimal";
}

// Polls `done` every 20 ms; runs `then` once it holds or after `limitMs`.
void when(std::function<bool()> done, int limitMs, std::function<void()> then) {
  auto* timer = new QTimer;
  auto waited = std::make_shared<int>(0);
  QObject::connect(timer, &QTimer::timeout, [timer, waited, limitMs, done = std::move(done), then = std::move(then)] {
    *waited += 20;
    if (!done() && *waited < limitMs) return;
    timer->stop();
    timer->deleteLater();
    then();
  });
  timer->start(20);
}

// "mainPage" -> "main-page".
QString file_name_of(const QString& objectName) {
  QString name;
  for (const QChar c : objectName) {
    if (c.isUpper()) name += '-';
    name += c.toLower();
  }
  return name + ".png";
}

// The computer the documentation's pictures show: made up, so that they carry no real
// machine's name, user or processor.
zv::HostFacts picture_host_facts() {
  zv::HostFacts facts = zv::read_host_facts();
  facts.hostName = "home-pc";
  facts.userName = "user";
  facts.processorType = 8664;
  facts.processorName = "x86_64";
  facts.osName = "Debian GNU/Linux 12 (bookworm)";
  facts.osMajor = 6;
  facts.osMinor = 1;
  facts.osBuild = 0;
  return facts;
}

// Shows `dialog` as it opens, writes its PNG into `folder` and ends it.
void take_dialog_screenshot(QDialog& dialog, const QString& folder) {
  dialog.show();
  QApplication::processEvents();
  const QString path = folder + "/" + file_name_of(dialog.objectName());
  if (!dialog.grab().save(path)) std::fprintf(stderr, "zv350: cannot write %s\n", qPrintable(path));
  dialog.done(0);
}

// Writes a PNG of the add-device dialog, of the device password dialog on the first row
// and of every tab into `folder` once the first scan cycle has filled the lists; then
// quits.
void take_screenshots(zv::ui::GuiSystem& gui, const QString& folder) {
  QDir().mkpath(folder);
  QObject::connect(&gui.main_page(), &zv::ui::MainPage::firstScanDone, [&gui, folder] {
    when([&gui] { return gui.main_page().core().full_scans() > 0; }, 20000, [&gui, folder] {
      // The dialogs first: showing the other pages rescans, which empties the list.
      {
        zv::ui::AddDeviceDialog add(gui.keys(), gui.calls(), &gui.main_page());
        take_dialog_screenshot(add, folder);
      }
      zv::ui::DeviceList& list = gui.main_page().device_list();
      std::string mac;
      list.selectRow(0);
      if (list.selected_row_text(1, mac) != 0 && zv::find_device_by_mac_text(gui.session().records(), mac) != 0) {
        zv::ui::PasswordDialog password(gui.keys(), gui.calls(), &gui.main_page());
        if (password.take_selected_device()) take_dialog_screenshot(password, folder);
      }
      list.clearSelection();
      QTabWidget& tabs = gui.sheet().tabs();
      // The diagnostics page straight after the main page, as a user opens it to compare:
      // the pages between rescan, and its rates would read "?" until the next pass.
      std::vector<int> order{0};
      const int diagnostics = tabs.indexOf(gui.sheet().findChild<QWidget*>("diagnosticsPage"));
      if (diagnostics > 0) order.push_back(diagnostics);
      for (int i = 1; i < tabs.count(); ++i)
        if (i != diagnostics) order.push_back(i);
      for (const int i : order) {
        tabs.setCurrentIndex(i);
        QApplication::processEvents();
        const QString path = folder + "/" + file_name_of(tabs.widget(i)->objectName());
        if (!gui.sheet().grab().save(path)) std::fprintf(stderr, "zv350: cannot write %s\n", qPrintable(path));
      }
      gui.sheet().reject();
    });
  });
}

// Prints the start-up times, the longest event-loop gap during `seconds` of scan cycles
// and during a rescan, and the memory at both ends; then quits.
void measure(zv::ui::GuiSystem& gui, int seconds) {
  static zv::ui::EventLoopGapMeter meter;
  struct FirstPaint : QObject {
    using QObject::QObject;
    bool seen = false;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Paint && !seen) {
        seen = true;
        std::printf("first-paint-ms %.1f\n", zv::ui::ms_since_process_start());
        std::fflush(stdout);
      }
      return false;
    }
  };
  // Owned by the page it watches, so it goes with it.
  gui.main_page().installEventFilter(new FirstPaint(&gui.main_page()));
  QObject::connect(&gui.main_page(), &zv::ui::MainPage::firstScanDone, [&gui, seconds] {
    std::printf("first-scan-done-ms %.1f\n", zv::ui::ms_since_process_start());
    when([&gui] { return gui.main_page().device_list().rowCount() > 0; }, 20000, [&gui, seconds] {
      std::printf("device-list-filled-ms %.1f\n", zv::ui::ms_since_process_start());
      std::printf("startup-longest-gap-ms %.1f\n", meter.restart());
      std::printf("rss-kib-start %ld\n", zv::ui::resident_kib());
      std::fflush(stdout);
      QTimer::singleShot(seconds * 1000, [&gui] {
        std::printf("cycle-longest-gap-ms %.1f\n", meter.restart());
        std::printf("full-scans %d\n", gui.main_page().core().full_scans());
        std::printf("rss-kib-end %ld\n", zv::ui::resident_kib());
        std::fflush(stdout);
        // A rescan, then the cycle it asks for up to its full scan.
        gui.main_page().findChild<QPushButton*>("scanButton")->click();
        const int scans = gui.main_page().core().full_scans();
        when([&gui, scans] { return gui.main_page().core().full_scans() > scans; }, 20000, [&gui] {
          std::printf("rescan-longest-gap-ms %.1f\n", meter.restart());
          std::fflush(stdout);
          gui.sheet().reject();
        });
      });
    });
  });
}

}  // namespace

// Whether the command line asks only for the usage or the version, which need no display.
bool asks_help_or_version(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view word = argv[i];
    if (word == "--help" || word == "-h" || word == "--version") return true;
  }
  return false;
}

// Whether Qt can be expected to find a screen: a display, a Wayland socket, or a platform
// chosen on purpose (offscreen for pictures and tests).
bool display_expected(int argc, char** argv) {
  if (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") || std::getenv("QT_QPA_PLATFORM")) return true;
  for (int i = 1; i < argc; ++i)
    if (std::string_view(argv[i]) == "-platform") return true;
  return false;
}

int main(int argc, char** argv) {
  // Before the first text: --lang, else the about page's choice, else the locale.
  const zv::Language language = zv::language_for_program(argc, argv, zv::ui::saved_language());
  zv::use_language(language, zv::catalogue_folders(zv::program_folder()));
  Options options;
  CLI::App cli{"zv350: HomePlug powerline adapters"};
  cli.set_version_flag("--version", std::string("zv350 ") + ZV_VERSION + ", built " + zv::build_date());
  CLI::Option* simulate = cli.add_option("--simulate", options.scenario,
                 "run on the simulated adapters of a scenario: a file, or the name of an installed one "
                 "such as av-home (no privileges needed)");
  cli.add_option("--data", options.data, "keep the saved state in this folder");
  cli.add_option("--lang", options.language,
                 "the window's language: zh (Chinese) or en (English); by default the one chosen on the about "
                 "page, else the locale's (LANGUAGE, LC_ALL, LC_MESSAGES, LANG), Chinese when it is unset, C or "
                 "POSIX")
      ->check(CLI::IsMember({"zh", "en"}));
  cli.add_option("--screenshots", options.screenshots,
                 "write a PNG of every tab and of the device dialogs into this folder once the lists "
                 "are filled, then quit");
  cli.add_option("--measure", options.measureSeconds,
                 "print start-up times, event-loop gaps over this many seconds of scanning and "
                 "during a rescan, and the memory; then quit")
      ->check(CLI::Range(1, 24 * 3600));
  // The usage and the version come before the application, which aborts without a display.
  if (asks_help_or_version(argc, argv)) {
    try {
      cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
      return cli.exit(e) == 0 ? 0 : 2;
    }
  }
  if (!display_expected(argc, argv)) {
    std::fprintf(stderr,
                 "zv350: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); zv350ctl does the same from a "
                 "terminal\n");
    return 1;
  }
  QApplication app(argc, argv);
  // Qt's own dialogs and buttons in the same language (English is their own).
  QTranslator qtTexts;
  if (language == zv::Language::Chinese &&
      qtTexts.load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QApplication::installTranslator(&qtTexts);
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return cli.exit(e) == 0 ? 0 : 2;
  }

  const std::filesystem::path programFolder = zv::program_folder();
  const QPixmap icon = zv::ui::load_picture(
      QString::fromStdString(zv::find_program_file(programFolder, "zv350.bmp").string()), 64);
  if (!icon.isNull()) QApplication::setWindowIcon(icon);

  zv::RealClock realClock;
  // Raw frames through the wire helper unless this process may capture itself; the
  // window never holds a capability of its own.
  zv::SystemWire wire(programFolder);
  zv::Clock* clock = &realClock;
  zv::CaptureBackend* backend = nullptr;
  std::unique_ptr<zv::sim::SimulatedEnvironment> simulated;
  if (simulate->count() == 0) {
    backend = &wire.backend();
  } else {
    // An empty name must never fall back to the real network.
    if (options.scenario.empty()) {
      std::fprintf(stderr, "zv350: --simulate needs a scenario: a file, or a name such as av-home\n");
      return 2;
    }
    if (const std::string missing = zv::scenario_not_found_text(programFolder, options.scenario); !missing.empty()) {
      std::fprintf(stderr, "zv350: %s\n", missing.c_str());
      return 2;
    }
    try {
      simulated = std::make_unique<zv::sim::SimulatedEnvironment>(zv::sim::load_scenario_file(zv::find_scenario_file(programFolder, options.scenario).string()));
    } catch (const std::exception& e) {
      std::fprintf(stderr, "zv350: %s\n", e.what());
      return 2;
    }
    simulated->clock.pace_with_real_time();
    simulated->backend.keep_sent_frames(false);  // nobody reads them back; memory stays flat
    clock = &simulated->clock;
    backend = &simulated->backend;
  }

  zv::ui::QtUserNotice startNotice;
  auto tell = [&](const zv::Notice& notice) {
    std::fprintf(stderr, "[%s] %s\n", zv::translate(notice.caption).c_str(), zv::translate(notice.text).c_str());
    if (has_display()) startNotice.show(notice);
  };
  const std::filesystem::path dataFolder = zv::data_folder_for(options.data, simulated != nullptr, startNotice, "");
  if (dataFolder.empty()) {
    std::fprintf(stderr, "zv350: the data folder cannot be made\n");
    return 2;
  }
  zv::InstanceLock lock;
  std::string why;
  switch (lock.acquire(zv::instance_lock_path(dataFolder), &why)) {
    case zv::LockResult::Acquired:
      break;
    case zv::LockResult::HeldByAnother:
      tell({zv::already_running_text(), N_("注意!"), zv::NoticeIcon::Error, zv::NoticeButtons::Ok, ""});
      return 0;
    case zv::LockResult::Failed:
      std::fprintf(stderr, "zv350: no single-instance lock (%s); another copy could write the state too\n",
                   why.c_str());
      break;
  }

  zv::ui::GuiSetup setup{zv::SessionSetup{programFolder, dataFolder}};
  if (!options.screenshots.empty()) setup.hostFacts = picture_host_facts();
  zv::ui::GuiSystem gui(*backend, *clock, std::move(setup));
  QObject::connect(&gui.sheet(), &QDialog::finished, &app, &QApplication::quit);
  if (!options.screenshots.empty()) take_screenshots(gui, QString::fromStdString(options.screenshots));
  if (options.measureSeconds > 0) measure(gui, options.measureSeconds);
  gui.show();
  return app.exec();
}
