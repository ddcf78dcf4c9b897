// The maintenance dialogs of the main page, driven through their widgets on the simulator
// with the virtual clock: the factory reset, the HomePlug AV upgrade (its worker held on
// the wire mid-transfer so the window can be looked at and cancelled), the refusals before
// anything is sent, and the Turbo upgrade.

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "base/bytes.h"
#include "gui_fixture.h"
#include "hpav/vendor_checksum.h"
#include "hpav/vendor_frame.h"
#include "maintenance/maintenance_texts.h"
#include "maintenance/pib_test_block.h"
#include "support/firmware_images.h"
#include "window_driver.h"

namespace zv::ui {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::GuiOnSim;
using test::answer_file_dialog;

constexpr MacAddress kAvLocal{0x00, 0xB0, 0x52, 0x0A, 0x00, 0x01};
constexpr MacAddress kTurboLocal{0x02, 0x48, 0x50, 0x0D, 0x00, 0x01};
constexpr int kGiveUpMs = 20000;
// Parameterised cases are named after their `name` field.
constexpr auto kCaseName = [](const auto& info) { return std::string(info.param.name); };

// Runs `act` on the shown window named `name`, from inside the modal loop that shows it.
void when_shown(const char* name, std::function<void(QWidget&)> act) {
  test::when_shown(QString::fromLatin1(name), std::move(act), kGiveUpMs,
                   [name] { ADD_FAILURE() << "never shown: " << name; });
}

template <typename Widget>
Widget& child(QWidget& window, const char* name) {
  auto* found = window.findChild<Widget*>(name);
  if (found == nullptr) throw std::runtime_error(std::string("no widget ") + name);
  return *found;
}

void click(QWidget& window, const char* button) { QTest::mouseClick(&child<QPushButton>(window, button), Qt::LeftButton); }

// Runs `action` once, on the thread that advances the virtual clock, at the first
// simulated millisecond at which `condition` holds. With the AV upgrade that is its worker.
void on_wire_when(VirtualClock& clock, std::function<bool()> condition, std::function<void()> action) {
  clock.schedule_after_us(1000, [&clock, condition = std::move(condition), action = std::move(action)]() mutable {
    if (condition())
      action();
    else
      on_wire_when(clock, std::move(condition), std::move(action));
  });
}

// Keeps the thread that runs the wire in the simulator, once `condition` holds, until the
// test lets it go: the window is looked at and used while the worker stands mid-transfer.
class WirePause {
 public:
  WirePause(VirtualClock& clock, std::function<bool()> condition) {
    on_wire_when(clock, std::move(condition), [this] {
      paused_ = true;
      for (int waited = 0; !released_ && waited < kGiveUpMs; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
  }
  ~WirePause() { released_ = true; }
  // On the GUI thread, running its event loop meanwhile.
  bool wait() { return QTest::qWaitFor([this] { return paused_.load(); }, kGiveUpMs); }
  void release() { released_ = true; }

 private:
  std::atomic<bool> paused_{false};
  std::atomic<bool> released_{false};
};

// What the widget named `name` showed each time it was painted, from now on.
class PaintWatch final : public QObject {
 public:
  PaintWatch(const char* name, std::function<QString(QWidget&)> shown) : name_(name), shown_(std::move(shown)) {
    qApp->installEventFilter(this);
  }
  bool eventFilter(QObject* target, QEvent* event) override {
    if (event->type() == QEvent::Paint && target->objectName() == name_)
      painted.push_back(shown_(static_cast<QWidget&>(*target)));
    return false;
  }
  bool saw(const QString& text) const { return painted.contains(text); }
  QStringList painted;

 private:
  QString name_;
  std::function<QString(QWidget&)> shown_;
};

QString label_text(QWidget& label) { return static_cast<QLabel&>(label).text(); }
QString bar_value(QWidget& bar) {
  const auto& b = static_cast<QProgressBar&>(bar);
  return QString("%1/%2").arg(b.value()).arg(b.maximum());
}

Bytes pattern(std::size_t size, std::uint8_t seed) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(seed + i * 7 + i / 251);
  return bytes;
}

class MaintenanceDialogs : public ::testing::Test {
 protected:
  // The window on the adapters of `scenario`, changed by `change` first.
  void open(const char* scenario, const std::function<void(sim::Scenario&)>& change = {}) {
    sim::Scenario wired = sim::load_scenario_file(test::scenario_path(scenario));
    if (change) change(wired);
    env = std::make_unique<sim::SimulatedEnvironment>(wired);
    s = std::make_unique<GuiOnSim>(env->backend, env->clock);
    s->start();
    heldBefore = cycle().autoScanSuspended;
  }
  QString write_file(const char* name, const Bytes& bytes) {
    const std::filesystem::path path = files.path / name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return QString::fromStdString(path.string());
  }
  void click_page(const char* button) { click(s->page(), button); }
  ScanCycle& cycle() { return s->session().cycle; }
  sim::SimulatedAdapter& adapter(const MacAddress& mac) { return *env->network->find(mac); }
  const std::vector<Bytes>& sent() { return env->backend.sent("sim0"); }
  std::size_t sent_of(std::uint16_t mmtype) {
    return static_cast<std::size_t>(std::count_if(sent().begin(), sent().end(), [mmtype](const Bytes& f) {
      return f.size() > 16 && f[12] == 0x88 && f[13] == 0xE1 && get_le16(f.data() + 15) == mmtype;
    }));
  }
  std::vector<std::string> notices() const {
    std::vector<std::string> texts;
    for (const Notice& n : s->notice.shown) texts.push_back(n.text);
    return texts;
  }
  void expect_no_window_left() {
    for (QWidget* window : QApplication::topLevelWidgets())
      EXPECT_FALSE(window->isVisible() && window != &s->gui->sheet()) << window->objectName().toStdString();
  }

  test::ScratchFolder files;
  std::unique_ptr<sim::SimulatedEnvironment> env;  // the wire outlives the window on it
  std::unique_ptr<GuiOnSim> s;
  int heldBefore = -1;
};

// --- factory reset ---

struct ResetCase {
  const char* name;
  bool adapterSilent;
  const char* outcome;
  unsigned taken;  // RESTORE_DEFAULTS the adapter took
};

class ResetDialogs : public MaintenanceDialogs, public ::testing::WithParamInterface<ResetCase> {};

TEST_P(ResetDialogs, ConfirmShowsTheOutcomeAndCloses) {
  const ResetCase& c = GetParam();
  open("av-home");
  sim::SimulatedAdapter& local = adapter(kAvLocal);
  if (c.adapterSilent) local.go_silent();
  QString last;
  bool heldWhileOpen = false, waitCursor = false;
  PaintWatch watch("resetText", label_text);
  // Once the request is out, the GUI thread is kept from the event pump for longer than its
  // spacing: the pump's next turn must paint the running text during the 6 s pause.
  on_wire_when(
      env->clock, [&] { return sent_of(mmtype::RESTORE_DEFAULTS) > 0; },
      [&] {
        waitCursor = s->notice.waitCursor;
        std::this_thread::sleep_for(std::chrono::milliseconds(2 * EventPump::kMinSpacingMs));
      });
  when_shown("resetDialog", [&](QWidget& dialog) {
    auto& text = child<QLabel>(dialog, "resetText");
    EXPECT_EQ(text.text(), texts::kResetPrompt);
    EXPECT_EQ(dialog.windowTitle(), texts::kResetDialogCaption);
    heldWhileOpen = cycle().autoScanSuspended == 1;
    click(dialog, "resetConfirmButton");  // returns when the reset has run
    last = text.text();
  });
  click_page("resetButton");
  EXPECT_TRUE(heldWhileOpen);
  EXPECT_EQ(last, c.outcome);
  EXPECT_TRUE(watch.saw(texts::kResetRunning)) << watch.painted.join('|').toStdString();
  EXPECT_TRUE(waitCursor);
  EXPECT_FALSE(s->notice.waitCursor);
  EXPECT_EQ(sent_of(mmtype::RESTORE_DEFAULTS), 1u);
  EXPECT_EQ(local.writes().restoreDefaults, c.taken);
  EXPECT_EQ(cycle().autoScanSuspended, heldBefore);
  EXPECT_TRUE(s->notice.shown.empty());
  expect_no_window_left();
}

INSTANTIATE_TEST_SUITE_P(Adapters, ResetDialogs,
                         ::testing::Values(ResetCase{"confirmed", false, texts::kResetSucceeded, 1},
                                           ResetCase{"silent", true, texts::kResetFailed, 0}),
                         kCaseName);

TEST_F(MaintenanceDialogs, ResetClosedWithoutConfirmingSendsNothing) {
  open("av-home");
  const std::size_t before = sent().size();
  when_shown("resetDialog", [](QWidget& dialog) { click(dialog, "resetCloseButton"); });
  click_page("resetButton");
  EXPECT_EQ(sent().size(), before);
  EXPECT_EQ(cycle().autoScanSuspended, heldBefore);
  expect_no_window_left();
}

// --- HomePlug AV upgrade ---

class AvUpgradeDialogs : public MaintenanceDialogs {
 protected:
  void SetUp() override {
    // The adapter answers its third transfer request late, so the worker waits on the
    // simulated clock there, where a test can hold it (WirePause).
    open("av-home", [](sim::Scenario& wired) {
      wired.nics[0].local->faults.transfer.lateRequest = 3;
      wired.nics[0].local->faults.transfer.lateMs = 50;
    });
    nvmPath = write_file("firmware.nvm", nvm);
    pibPath = write_file("block.pib", pib);
  }
  // The parameter block as the adapter must receive it: its MAC at 12, sealed.
  Bytes stamped_pib() const {
    Bytes block = pib;
    std::copy(kAvLocal.begin(), kAvLocal.end(), block.begin() + 12);
    put_le32(block.data() + 8, 0);
    put_le32(block.data() + 8, vendor_checksum(block.data(), block.size() / 4, 0));
    return block;
  }
  // Types the two paths into "输入 PIB & NVM 文件" and presses "确定".
  static void confirm_files(QWidget& dialog, const QString& pib, const QString& nvm) {
    child<QLineEdit>(dialog, "pibPathEdit").setText(pib);
    child<QLineEdit>(dialog, "nvmPathEdit").setText(nvm);
    click(dialog, "avFilesOkButton");
  }
  sim::SimulatedAdapter& local() { return adapter(kAvLocal); }
  // The adapter holds exactly the files, committed, and was reset after the 20 s.
  void expect_upgraded() {
    const sim::WriteRecord& w = local().writes();
    EXPECT_EQ(w.modules.at(1), nvm);
    EXPECT_EQ(w.modules.at(2), stamped_pib());
    EXPECT_EQ(w.commits, Bytes{0x03});
    EXPECT_EQ(w.restoreDefaults, 1u);
  }

  Bytes nvm = test::image_file({{0x01000000, 3000, 0x11, 0x22}, {0x01100000, 5000, 0x33, 0x44}});
  Bytes pib = test::make_valid_pib();
  QString nvmPath, pibPath;
};

TEST_F(AvUpgradeDialogs, FilesBrowsedAndTheWindowPaintsWhileTheWorkerWrites) {
  WirePause pause(env->clock, [this] { return local().transfer_requests() >= 3; });
  QStringList pibFilters, nvmFilters;
  bool paintedMidTransfer = false, filesDialogHidden = false, heldWhileRunning = false;
  PaintWatch watch("avProgressBar", bar_value);
  when_shown("avFilesDialog", [&](QWidget& filesDialog) {
    EXPECT_EQ(filesDialog.windowTitle(), texts::kFileDialogCaption);
    EXPECT_EQ(child<QLabel>(filesDialog, "avFilesPrompt").text(), texts::kChooseFilesPrompt);
    answer_file_dialog("pibFileDialog", pibPath, &pibFilters);
    click(filesDialog, "pibBrowseButton");
    answer_file_dialog("nvmFileDialog", nvmPath, &nvmFilters);
    click(filesDialog, "nvmBrowseButton");
    EXPECT_EQ(child<QLineEdit>(filesDialog, "pibPathEdit").text(), pibPath);
    EXPECT_EQ(child<QLineEdit>(filesDialog, "nvmPathEdit").text(), nvmPath);
    when_shown("avProgressDialog", [&](QWidget& progress) {
      const int frames = child<QProgressBar>(progress, "avProgressBar").maximum();
      EXPECT_TRUE(pause.wait());
      // The worker stands inside the transfer; the GUI thread is free: the reports it
      // queued arrive and the bar is painted part way.
      paintedMidTransfer = QTest::qWaitFor(
          [&] {
            for (const QString& value : watch.painted)
              if (value.section('/', 0, 0).toInt() > 0 && value.section('/', 0, 0).toInt() < frames) return true;
            return false;
          },
          kGiveUpMs);
      EXPECT_EQ(child<QLabel>(progress, "avProgressText").text(), texts::kUpgrading);
      filesDialogHidden = !filesDialog.isVisible();
      heldWhileRunning = cycle().autoScanSuspended == 1;
      pause.release();
    });
    click(filesDialog, "avFilesOkButton");  // returns when the upgrade has ended
  });
  click_page("upgradeButton");

  EXPECT_EQ(pibFilters, QStringList{"PIB File (*.PIB *.pib)"});
  EXPECT_EQ(nvmFilters, QStringList{"Firmware File (*.NVM *.nvm)"});
  EXPECT_TRUE(paintedMidTransfer);
  EXPECT_TRUE(filesDialogHidden);
  EXPECT_TRUE(heldWhileRunning);
  expect_upgraded();
  ASSERT_EQ(notices(), std::vector<std::string>{texts::kConfirmFiles});
  EXPECT_EQ(s->notice.shown[0].caption, texts::kPromptCaption);
  EXPECT_EQ(s->notice.shown[0].buttons, NoticeButtons::OkCancel);
  EXPECT_EQ(cycle().autoScanSuspended, heldBefore);
  expect_no_window_left();
}

struct CancelCase {
  const char* name;
  bool afterFinalRequest;      // paused once the adapter took the commit, else mid-chunks
  NoticeAnswer warningAnswer;  // to "此操作可能会对设备造成损坏，点击OK继续?"
  bool cancelled;
};

class AvUpgradeCancel : public AvUpgradeDialogs, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(AvUpgradeCancel, CancelStopsBetweenFramesOnlyBeforeTheFinalRequest) {
  const CancelCase& c = GetParam();
  s->notice.scriptedAnswers = {NoticeAnswer::Ok, c.warningAnswer};
  WirePause pause(env->clock, [&] {
    return c.afterFinalRequest ? !local().writes().commits.empty() : local().transfer_requests() >= 3;
  });
  std::size_t sentAtCancel = 0;
  bool cancelEnabled = false;
  when_shown("avFilesDialog", [&](QWidget& filesDialog) {
    when_shown("avProgressDialog", [&](QWidget& progress) {
      EXPECT_TRUE(pause.wait());
      auto& cancel = child<QPushButton>(progress, "avProgressCancelButton");
      if (c.afterFinalRequest) {  // its report arrives while the worker waits for the answer
        EXPECT_TRUE(QTest::qWaitFor([&] { return !cancel.isEnabled(); }, kGiveUpMs));
      }
      cancelEnabled = cancel.isEnabled();
      if (cancelEnabled)
        QTest::mouseClick(&cancel, Qt::LeftButton);
      else
        QTest::keyClick(&progress, Qt::Key_Escape);  // asks nothing, changes nothing
      sentAtCancel = sent().size();
      pause.release();
    });
    confirm_files(filesDialog, pibPath, nvmPath);
  });
  click_page("upgradeButton");

  EXPECT_EQ(cancelEnabled, !c.afterFinalRequest);
  if (c.cancelled) {
    EXPECT_EQ(sent().size(), sentAtCancel);  // not one frame after Cancel
    EXPECT_EQ(sent_of(mmtype::COMMIT_MODULES), 0u);
    EXPECT_TRUE(local().writes().commits.empty());
    EXPECT_EQ(local().writes().restoreDefaults, 0u);
    EXPECT_LT(local().writes().modules.at(1).size(), nvm.size());
  } else {
    expect_upgraded();
  }
  std::vector<std::string> expected{texts::kConfirmFiles};
  if (!c.afterFinalRequest) expected.push_back(texts::kCancelWarning);
  EXPECT_EQ(notices(), expected);
  EXPECT_EQ(cycle().autoScanSuspended, heldBefore);
  expect_no_window_left();
}

INSTANTIATE_TEST_SUITE_P(
    Moments, AvUpgradeCancel,
    ::testing::Values(CancelCase{"mid_transfer", false, NoticeAnswer::Ok, true},
                      CancelCase{"warning_declined", false, NoticeAnswer::Cancel, false},
                      CancelCase{"after_final_request", true, NoticeAnswer::Ok, false}),
    kCaseName);

struct RefusalCase {
  const char* name;
  const char* text;
  std::function<void(Bytes& nvm, Bytes& pib)> spoil;  // the files as written
  bool nvmPathEmpty;
  bool pibMissing;
};

class AvUpgradeRefusals : public AvUpgradeDialogs, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(AvUpgradeRefusals, BadFileIsRefusedBeforeAnythingIsSentAndTheDialogStays) {
  const RefusalCase& c = GetParam();
  Bytes badNvm = nvm, badPib = pib;
  if (c.spoil) c.spoil(badNvm, badPib);
  const QString nvmFile = c.nvmPathEmpty ? QString() : write_file("bad.NVM", badNvm);
  const QString pibFile =
      c.pibMissing ? QString::fromStdString((files.path / "none.pib").string()) : write_file("bad.PIB", badPib);
  bool stayed = false;
  when_shown("avFilesDialog", [&](QWidget& dialog) {
    confirm_files(dialog, pibFile, nvmFile);
    stayed = dialog.isVisible();
    click(dialog, "avFilesCancelButton");
  });
  click_page("upgradeButton");
  EXPECT_TRUE(stayed);
  EXPECT_EQ(notices(), std::vector<std::string>{c.text});
  EXPECT_EQ(local().transfer_requests(), 0u);
  EXPECT_EQ(sent_of(mmtype::WRITE_MODULE), 0u);
  EXPECT_EQ(cycle().autoScanSuspended, heldBefore);
  expect_no_window_left();
}

INSTANTIATE_TEST_SUITE_P(
    Files, AvUpgradeRefusals,
    ::testing::Values(
        RefusalCase{"single_image", texts::kInternalDataError,
                    [](Bytes& nvm, Bytes&) { nvm = test::image_file({{0x01000000, 3000, 0x11, 0x22}}); }, false, false},
        RefusalCase{"broken_chain", texts::kInternalDataError, [](Bytes& nvm, Bytes&) { nvm[44 + 3000 + 8] ^= 0xFF; }, false, false},
        RefusalCase{"short_pib", texts::kCannotOpenPib, [](Bytes&, Bytes& pib) { pib.resize(100); }, false, false},
        RefusalCase{"pib_length_not_the_file", texts::kPibInternalError, [](Bytes&, Bytes& pib) { pib.resize(15000); },
                    false, false},
        RefusalCase{"pib_missing", texts::kCannotOpenPib, {}, false, true},
        RefusalCase{"no_firmware_chosen", texts::kChooseBothFiles, {}, true, false}),
    kCaseName);

TEST_F(MaintenanceDialogs, AvAdapterThatDoesNotSayWhatItIsGetsNoFileDialog) {
  open("av-home", [](sim::Scenario& wired) { wired.nics[0].local->deviceBlockCode = 1; });
  click_page("upgradeButton");
  ASSERT_EQ(notices(), std::vector<std::string>{texts::kNoSoftwareType});
  EXPECT_EQ(s->notice.shown[0].caption, texts::kInformationCaption);
  EXPECT_EQ(adapter(kAvLocal).transfer_requests(), 0u);
  EXPECT_EQ(cycle().autoScanSuspended, heldBefore);
  expect_no_window_left();
}

// --- Turbo upgrade ---

TEST_F(MaintenanceDialogs, TurboUpgradeWritesBothFilesPaintsAndRescans) {
  open("turbo-network");
  const Bytes image = pattern(2500, 1), config = pattern(960, 7);
  const QString imageFile = write_file("fw.img", image), configFile = write_file("fw.CFG", config);
  sim::SimulatedAdapter& local = adapter(kTurboLocal);
  // While the commit is awaited the pump is due: the dialog and its full bar get painted.
  on_wire_when(
      env->clock, [&] { return !local.writes().loaderCommits.empty(); },
      [] { std::this_thread::sleep_for(std::chrono::milliseconds(2 * EventPump::kMinSpacingMs)); });
  QStringList imageFilters, configFilters;
  PaintWatch watch("turboProgressBar", bar_value);
  bool heldWhileOpen = false;
  when_shown("turboDialog", [&](QWidget& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "Config & Image");
    EXPECT_TRUE(child<QLineEdit>(dialog, "imagePathEdit").isReadOnly());
    answer_file_dialog("imageFileDialog", imageFile, &imageFilters);
    click(dialog, "imageBrowseButton");
    answer_file_dialog("configFileDialog", configFile, &configFilters);
    click(dialog, "configBrowseButton");
    EXPECT_EQ(child<QLineEdit>(dialog, "configPathEdit").text(), configFile);
    heldWhileOpen = cycle().autoScanSuspended == 1;
    click(dialog, "turboOkButton");  // returns when the upgrade has ended
  });
  click_page("upgradeButton");

  EXPECT_EQ(imageFilters, QStringList{"Firmware File (*.IMG *.img)"});
  EXPECT_EQ(configFilters, QStringList{"Config File (*.CFG *.cfg)"});
  EXPECT_TRUE(heldWhileOpen);
  EXPECT_TRUE(watch.saw("6/6")) << watch.painted.join('|').toStdString();  // 3 chunks, 3 sections
  const sim::WriteRecord& w = local.writes();
  const std::map<std::uint32_t, Bytes> expected{{0x100, image},
                                                {0x10, Bytes(config.begin(), config.begin() + 128)},
                                                {0x20, Bytes(config.begin() + 128, config.begin() + 384)},
                                                {0x80, Bytes(config.begin() + 448, config.end())}};
  EXPECT_EQ(w.loaderModules, expected);
  EXPECT_EQ(w.loaderCommits, std::vector<std::uint32_t>{0x1B0});
  EXPECT_EQ(w.hardwareResets, 1u);
  ASSERT_EQ(notices(), std::vector<std::string>{texts::kTurboUpgradeSucceeded});
  EXPECT_EQ(s->notice.shown[0].caption, texts::kSuccessCaption);
  EXPECT_EQ(s->notice.shown[0].owner, texts::kTurboDialogCaption);
  // The rescan after it: frames after the hardware reset, and the adapter listed again.
  const auto reset = std::find_if(sent().rbegin(), sent().rend(), [](const Bytes& f) {
    return f.size() > 17 && f[12] == 0x88 && f[13] == 0x7B && f[15] == 0x10 && f[17] == 0x7F;
  });
  ASSERT_NE(reset, sent().rend());
  EXPECT_NE(reset, sent().rbegin());
  EXPECT_EQ(s->find<QTableWidget>("localList")->rowCount(), 1);
  EXPECT_EQ(cycle().autoScanSuspended, heldBefore);
  expect_no_window_left();
}

TEST_F(MaintenanceDialogs, TurboCancelSendsNothing) {
  open("turbo-network");
  const std::size_t before = sent().size();
  when_shown("turboDialog", [](QWidget& dialog) { click(dialog, "turboCancelButton"); });
  click_page("upgradeButton");
  EXPECT_EQ(sent().size(), before);
  EXPECT_EQ(adapter(kTurboLocal).writes().loaderResets, 0u);
  EXPECT_EQ(cycle().autoScanSuspended, heldBefore);
  expect_no_window_left();
}

}  // namespace
}  // namespace zv::ui
