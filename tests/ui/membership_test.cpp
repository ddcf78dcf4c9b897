// The private network page and the device password and add-device dialogs, driven
// through their widgets on the simulated network with the virtual clock.

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "discovery/local_adapter_identity.h"
#include "gui_fixture.h"
#include "records/device_records.h"
#include "records/fixed_text.h"
#include "security/key_derivation.h"
#include "state/cp936_text.h"
#include "ui/add_device_dialog.h"
#include "ui/diagnostics_page.h"
#include "ui/password_dialog.h"
#include "ui/private_network_page.h"

namespace zv::ui {
namespace {

using test::GuiOnSim;

void click(QWidget* root, const char* button) {
  auto* b = root->findChild<QPushButton*>(button);
  ASSERT_NE(b, nullptr) << button;
  QTest::mouseClick(b, Qt::LeftButton);
}

// Clicks the main page's `button` and runs `inside` in the loop of the modal dialog it
// opens, named `dialogName`. False when no such dialog came up.
bool in_dialog(GuiOnSim& s, const char* button, const char* dialogName,
               const std::function<void(QDialog&)>& inside) {
  bool ran = false;
  QTimer::singleShot(0, &s.page(), [&] {
    auto* dialog = s.page().findChild<QDialog*>(dialogName);
    if (dialog == nullptr || !dialog->isVisible()) return;
    ran = true;
    inside(*dialog);
  });
  click(&s.page(), button);
  return ran;
}

// While it lives, each wait of the core notes what `look` sees whenever it changed, and
// turns the event loop once then, so the window paints it; a new text on `progress` turns
// it too. (On the virtual clock the waits take no real time, so the window's own pump,
// which turns the loop every 16 ms, would hardly ever run.)
class WaitWatch {
 public:
  WaitWatch(Transport& transport, std::function<std::string()> look, const QLabel* progress = nullptr)
      : transport_(transport), saved_(transport.idleHook) {
    transport_.idleHook = [this, look = std::move(look), progress](std::uint64_t usLeft) {
      const std::string now = look();
      const QString line = progress != nullptr ? progress->text() : QString();
      if (seen.empty() || seen.back() != now || line != line_) {
        if (seen.empty() || seen.back() != now) seen.push_back(now);
        line_ = line;
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
      }
      if (saved_) saved_(usLeft);
    };
  }
  ~WaitWatch() { transport_.idleHook = saved_; }
  WaitWatch(const WaitWatch&) = delete;
  WaitWatch& operator=(const WaitWatch&) = delete;

  std::vector<std::string> seen;

 private:
  Transport& transport_;
  std::function<void(std::uint64_t)> saved_;
  QString line_;
};

// The texts a label was painted with, in order, each once.
class PaintedTexts final : public QObject {
 public:
  explicit PaintedTexts(QLabel* label) : label_(label) { label->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    const std::string text = label_->text().toStdString();
    if (event->type() == QEvent::Paint && !text.empty() && (texts.empty() || texts.back() != text))
      texts.push_back(text);
    return false;
  }
  std::vector<std::string> texts;

 private:
  QLabel* label_;
};

bool contains(const std::vector<std::string>& texts, const std::string& text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

std::vector<std::string> notice_texts(const GuiOnSim& s) {
  std::vector<std::string> texts;
  for (const Notice& n : s.notice.shown) texts.push_back(n.text);
  return texts;
}

const DeviceRecord* record_of(GuiOnSim& s, const MacAddress& mac) {
  const int index = find_device_by_mac(s.session().records(), mac.data());
  return index == 0 ? nullptr : &s.session().records().deviceRecords[static_cast<std::size_t>(index - 1)];
}

std::string name_of(GuiOnSim& s, const MacAddress& mac) {
  const DeviceRecord* record = record_of(s, mac);
  return record == nullptr ? "(no record)" : cp936_to_utf8(fixed_text(record->name));
}

std::string password_cell(GuiOnSim& s, const MacAddress& mac) {
  const int row = s.list().find_device_row(mac);
  if (row < 0) return "(no row)";
  return s.list().text(row, s.list().columns().password_column()).toStdString();
}

sim::SimulatedAdapter& adapter(GuiOnSim& s, const MacAddress& mac) {
  for (auto& a : s.env().network->segment(0).adapters())
    if (a.config().mac == mac) return a;
  throw std::runtime_error("no such adapter");
}

bool hold_released(GuiOnSim& s) { return s.session().cycle.autoScanSuspended == 0; }

// --- the private network page ---

class NetworkPage : public ::testing::Test {
 protected:
  void open(const char* scenario) {
    s = std::make_unique<GuiOnSim>(scenario);
    s->start();
    s->run_cycles(1);
    s->gui->sheet().tabs().setCurrentWidget(&s->gui->network_page());
    box = s->find<QLineEdit>("networkNameBox");
    ASSERT_NE(box, nullptr);
  }
  void apply(const char* button, const QString& name) {
    box->setText(name);
    click(&s->gui->network_page(), button);
  }
  std::string shown_name() { return cp936_to_utf8(fixed_text(s->session().current_block().networkName)); }

  std::unique_ptr<GuiOnSim> s;
  QLineEdit* box = nullptr;
};

TEST_F(NetworkPage, ShowsTheCurrentNameAndRescansOnceAfterStart) {
  open("av-add-device");
  EXPECT_EQ(s->session().page.rescanPendingSinceStart, 0);  // the rescan owed since start ran
  // A fresh state knows no network by this key: an empty box with a hint, nothing to
  // apply by one click.
  EXPECT_EQ(box->text(), "");
  EXPECT_EQ(box->placeholderText(), kNetworkNameHint);
  apply("setLocalButton", "MyHome2026");           // the adapter's own network: now it has a name
  s->run_cycles(1);
  const int refreshes = s->page().core().refreshes();
  box->setText("typed but not applied");
  s->gui->sheet().tabs().setCurrentIndex(0);
  s->gui->sheet().tabs().setCurrentWidget(&s->gui->network_page());
  EXPECT_EQ(s->page().core().refreshes(), refreshes);  // not twice
  EXPECT_EQ(box->text(), "MyHome2026");
}

TEST_F(NetworkPage, RefusedNamesStoreAndSendNothing) {
  open("av-home");
  const std::size_t sent = s->env().backend.sent("sim0").size();
  struct Case {
    QString name;
    const char* owner;
  };
  const Case cases[] = {
      {"abc", kOwnerMainPage},                        // 3 bytes
      {QString(25, 'x'), kOwnerMainPage},             // 25 bytes
      {"四个汉字", kOwnerNetworkPage},                // 8 bytes, outside 0x20..0x7F
      {"net😀work", kOwnerNetworkPage},               // no CP936 form: never a silent "?"
  };
  for (const Case& c : cases) {
    s->notice.shown.clear();
    apply("setLocalButton", c.name);
    ASSERT_EQ(s->notice.shown.size(), 1u) << c.name.toStdString();
    EXPECT_EQ(s->notice.shown[0].text, "网络名称长度限制为4-24个字符，请重新输入.");
    EXPECT_EQ(s->notice.shown[0].caption, "输入错误");
    EXPECT_EQ(s->notice.shown[0].owner, c.owner) << c.name.toStdString();
  }
  EXPECT_EQ(shown_name(), "HomePlugAV");
  EXPECT_EQ(s->env().backend.sent("sim0").size(), sent);
  EXPECT_TRUE(hold_released(*s));
}

TEST_F(NetworkPage, PublicNetworkButtonThenSetLocal) {
  open("av-add-device");
  click(&s->gui->network_page(), "publicNetworkButton");
  EXPECT_EQ(box->text(), "HomePlugAV");
  EXPECT_EQ(box->selectedText(), "HomePlugAV");
  click(&s->gui->network_page(), "setLocalButton");
  EXPECT_TRUE(contains(notice_texts(*s), "本地网络设置 成 'HomePlugAV'")) << ::testing::PrintToString(notice_texts(*s));
  EXPECT_EQ(adapter(*s, {0x00, 0xB0, 0x52, 0x0B, 0x00, 0x01}).network_key(), kAvDefaultNmk);
  s->run_cycles(1);
  EXPECT_EQ(s->find<QLabel>("networkTypeText")->text(), "网络类型: 公共网络");
  EXPECT_TRUE(hold_released(*s));
}

TEST_F(NetworkPage, CancelledSetAllSendsNothingAndKeepsThePreviousName) {
  open("av-home");
  const std::string before = shown_name();
  s->notice.scriptedAnswers = {NoticeAnswer::Cancel};
  const std::size_t sent = s->env().backend.sent("sim0").size();
  apply("setAllButton", "MyHome2026");
  ASSERT_EQ(s->notice.shown.size(), 1u);
  EXPECT_EQ(s->notice.shown[0].caption, "设置网络名称 ");
  EXPECT_EQ(s->notice.shown[0].buttons, NoticeButtons::OkCancel);
  EXPECT_EQ(s->env().backend.sent("sim0").size(), sent);
  EXPECT_EQ(s->list().rowCount(), 0);  // the station table was cleared
  EXPECT_EQ(shown_name(), before);
  EXPECT_EQ(s->session().page.activationRescanAllowed, 1);
  EXPECT_TRUE(s->find<QPushButton>("setAllButton")->isEnabled());
  EXPECT_TRUE(s->find<QPushButton>("setLocalButton")->isEnabled());
  EXPECT_TRUE(hold_released(*s));
}

// --- the device password dialog ---

constexpr MacAddress kMember{0x00, 0xB0, 0x52, 0x0B, 0x00, 0x02};
constexpr MacAddress kNewAdapter{0x00, 0xB0, 0x52, 0x0B, 0x00, 0x09};

GuiOnSim& select_row(GuiOnSim& s, const MacAddress& mac) {
  const int row = s.list().find_device_row(mac);
  EXPECT_GE(row, 0) << format_mac(mac);
  s.list().selectRow(row);
  return s;
}

TEST(PasswordDialog, WithoutASelectedRowItIsNotShown) {
  GuiOnSim s("av-add-device");
  s.start();
  s.run_cycles(1);
  s.list().clearSelection();
  EXPECT_FALSE(in_dialog(s, "passwordButton", "passwordDialog", [](QDialog&) {}));
  ASSERT_EQ(s.notice.shown.size(), 1u);
  EXPECT_EQ(s.notice.shown[0].text, "请选中一个设备.");
  EXPECT_EQ(s.notice.shown[0].caption, "注意!");
  EXPECT_TRUE(hold_released(s));
}

TEST(PasswordDialog, ShowsThePasswordWithoutItsMarkerAndCancelKeepsTheRecord) {
  GuiOnSim s("av-add-device");
  s.start();
  s.run_cycles(1);
  DeviceRecord* record = const_cast<DeviceRecord*>(record_of(s, kMember));
  ASSERT_NE(record, nullptr);
  set_fixed_text(record->passwordText, "Not MEMB-ERPA-SSWO-RD02");
  select_row(s, kMember);
  EXPECT_TRUE(in_dialog(s, "passwordButton", "passwordDialog", [&](QDialog& dialog) {
    EXPECT_EQ(s.session().cycle.autoScanSuspended, 1);  // held while open
    EXPECT_EQ(dialog.findChild<QLineEdit*>("passwordBox")->text(), "MEMB-ERPA-SSWO-RD02");
    const QString rowName = s.list().text(s.list().find_device_row(kMember), 0);
    EXPECT_EQ(dialog.findChild<QLabel*>("deviceText")->text(), rowName + "  (00:B0:52:0B:00:02)");
    click(&dialog, "cancelButton");
  }));
  EXPECT_EQ(fixed_text(record_of(s, kMember)->passwordText), "Not MEMB-ERPA-SSWO-RD02");
  EXPECT_TRUE(hold_released(s));
}

TEST(PasswordDialog, ABadLengthKeepsItOpenThenTheCheckIsRecordedInTheRow) {
  GuiOnSim s("av-add-device");
  s.start();
  s.run_cycles(1);
  select_row(s, kMember);
  int result = -1;
  std::vector<std::string> painted;
  EXPECT_TRUE(in_dialog(s, "passwordButton", "passwordDialog", [&](QDialog& dialog) {
    QObject::connect(&dialog, &QDialog::finished, [&](int r) { result = r; });
    auto* box = dialog.findChild<QLineEdit*>("passwordBox");
    box->setText("abc");
    click(&dialog, "okButton");
    ASSERT_EQ(s.notice.shown.size(), 1u);
    EXPECT_EQ(s.notice.shown[0].text, "密码错误，请重新输入.");
    EXPECT_EQ(s.notice.shown[0].caption, "输入错误");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(s.session().cycle.autoScanSuspended, 1);
    auto* line = dialog.findChild<QLabel*>("progressText");
    PaintedTexts progress(line);
    WaitWatch watch(s.session().transport, [] { return std::string(); }, line);
    box->setText("MEMB-ERPA-SSWO-RD02");
    click(&dialog, "okButton");
    painted = progress.texts;
  }));
  EXPECT_EQ(result, 1);
  EXPECT_EQ(painted, (std::vector<std::string>{"本操作将花费一些时间，请耐心等待..."}));
  EXPECT_EQ(fixed_text(record_of(s, kMember)->passwordText), "MEMB-ERPA-SSWO-RD02");
  EXPECT_EQ(password_cell(s, kMember), "MEMB-ERPA-SSWO-RD02");
  EXPECT_TRUE(hold_released(s));
  EXPECT_EQ(s.gui->keys().ops().progress.registered(), ProgressDialog::None);

  // A wrong password is kept with its marker, in the record and the row.
  select_row(s, kMember);
  EXPECT_TRUE(in_dialog(s, "passwordButton", "passwordDialog", [&](QDialog& dialog) {
    dialog.findChild<QLineEdit*>("passwordBox")->setText("WRON-GPAS-SWOR-DXXX");
    click(&dialog, "okButton");
  }));
  EXPECT_EQ(fixed_text(record_of(s, kMember)->passwordText), "Not WRON-GPAS-SWOR-DXXX");
  EXPECT_EQ(password_cell(s, kMember), "Not WRON-GPAS-SWOR-DXXX");
}

TEST(PasswordDialog, HomePlug10TriesTheVariantsWithItsProgressLine) {
  GuiOnSim s("hp10-network");
  s.start();
  s.run_cycles(1);
  const MacAddress station{0x02, 0x48, 0x50, 0x0C, 0x00, 0x02};
  select_row(s, station);
  std::vector<std::string> painted;
  bool waitCursor = false;
  EXPECT_TRUE(in_dialog(s, "passwordButton", "passwordDialog", [&](QDialog& dialog) {
    auto* line = dialog.findChild<QLabel*>("progressText");
    PaintedTexts progress(line);
    WaitWatch watch(
        s.session().transport,
        [&] {
          const QCursor* cursor = QApplication::overrideCursor();
          waitCursor = waitCursor || (cursor != nullptr && cursor->shape() == Qt::WaitCursor);
          return std::string();
        },
        line);
    dialog.findChild<QLineEdit*>("passwordBox")->setText("hp10stationpwd02");
    click(&dialog, "okButton");
    painted = progress.texts;
  }));
  EXPECT_TRUE(waitCursor);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  ASSERT_GE(painted.size(), 2u) << ::testing::PrintToString(painted);
  EXPECT_EQ(painted[0], "本操作将花费一些时间，请耐心等待...");
  EXPECT_EQ(painted[1], "运行中...");
  EXPECT_EQ(fixed_text(record_of(s, station)->passwordText), "HP10STATIONPWD02");
  EXPECT_EQ(password_cell(s, station), "HP10STATIONPWD02");
  EXPECT_EQ(s.session().discovery.state.stationBlocks[0].networkName[0], 'H');
  EXPECT_EQ(s.gui->keys().ops().keys.passwordDialogJoin, 0);
  EXPECT_TRUE(hold_released(s));
}

// --- the add-device dialog ---

void fill(QDialog& dialog, const QString& name, const QString& password) {
  dialog.findChild<QLineEdit*>("nameBox")->setText(name);
  dialog.findChild<QLineEdit*>("passwordBox")->setText(password);
}

// The add succeeded and the dialog waits: the new adapter takes the key late, then the
// main page's refresh makes its record and ends the dialog. A dialog still open after
// that is a failure, and is closed so that the test ends.
void wait_for_new_station(GuiOnSim& s, QDialog& dialog) {
  s.env().clock.sleep_us(2'000'000);
  s.run_cycles(3);
  if (!dialog.isVisible()) return;
  ADD_FAILURE() << "the refresh did not end the add-device dialog";
  dialog.done(0);
}

TEST(AddDeviceDialog, RefusedInputKeepsItOpenAndHeld) {
  GuiOnSim s("av-add-device");
  s.start();
  s.run_cycles(1);
  // The member's password is in the list already.
  set_fixed_text(const_cast<DeviceRecord*>(record_of(s, kMember))->passwordText, "MEMB-ERPA-SSWO-RD02");
  s.page().core().clear_device_rows();
  s.run_cycles(1);
  struct Case {
    QString name, password;
    const char* text;
  };
  const Case cases[] = {
      {"", "NEWA-DAPT-ERPA-SS09", "请输入用户名."},
      {QString(32, 'n'), "NEWA-DAPT-ERPA-SS09", "设备名称由1-31个字符组成."},
      {QString::fromStdString(name_of(s, kMember)), "NEWA-DAPT-ERPA-SS09", "该用户名已经存在，请输入另外一个用户名."},
      {"Kitchen", "TYPE-CODE-INTO-THIS", "请输入密码."},
      {"Kitchen", "", "请输入密码."},
      {"Kitchen", "abc", "密码错误，请重新输入."},
      {"Kitchen", "MEMB-ERPA-SSWO-RD02", "设备已成功添加到您的网络中。"},
  };
  const std::size_t sent = s.env().backend.sent("sim0").size();
  EXPECT_TRUE(in_dialog(s, "addButton", "addDeviceDialog", [&](QDialog& dialog) {
    // Hints, not values.
    EXPECT_EQ(dialog.findChild<QLineEdit*>("nameBox")->text(), "");
    EXPECT_EQ(dialog.findChild<QLineEdit*>("nameBox")->placeholderText(), "名称");
    EXPECT_EQ(dialog.findChild<QLineEdit*>("passwordBox")->text(), "");
    EXPECT_EQ(dialog.findChild<QLineEdit*>("passwordBox")->placeholderText(), "TYPE-CODE-INTO-THIS");
    // The example password is never broken across lines.
    EXPECT_TRUE(dialog.findChild<QLabel*>("passwordHelp")->text().contains(u"QM4T-\u2060PV7W-\u2060DJ9N-\u2060HC2R"));
    for (const Case& c : cases) {
      s.notice.shown.clear();
      fill(dialog, c.name, c.password);
      click(&dialog, "saveButton");
      ASSERT_EQ(s.notice.shown.size(), 1u) << c.text;
      EXPECT_EQ(s.notice.shown[0].text, c.text);
      EXPECT_EQ(s.notice.shown[0].owner, kOwnerAddDialog);
      EXPECT_TRUE(dialog.isVisible()) << c.text;
      EXPECT_EQ(s.session().cycle.autoScanSuspended, 1) << c.text;
      EXPECT_TRUE(dialog.findChild<QPushButton*>("saveButton")->isEnabled());
    }
    click(&dialog, "cancelButton");
  }));
  EXPECT_EQ(s.env().backend.sent("sim0").size(), sent);
  EXPECT_EQ(s.session().records().addingDevice, 0);
  EXPECT_TRUE(hold_released(s));
}

TEST(AddDeviceDialog, AddsTheAdapterAndTheRefreshEndsIt) {
  GuiOnSim s("av-add-device");
  s.start();
  s.run_cycles(1);
  ASSERT_EQ(s.list().find_device_row(kNewAdapter), -1);  // on another key: not listed
  std::vector<std::string> seen, painted;
  QPointer<QDialog> gone;
  EXPECT_TRUE(in_dialog(s, "addButton", "addDeviceDialog", [&](QDialog& dialog) {
    gone = &dialog;
    auto* status = s.find<QLabel>("statusText");
    auto* line = dialog.findChild<QLabel*>("progressText");
    PaintedTexts progress(line);
    {
      WaitWatch watch(
          s.session().transport,
          [&] {
            const QCursor* cursor = QApplication::overrideCursor();
            const bool busy = cursor != nullptr && cursor->shape() == Qt::WaitCursor;
            return status->text().toStdString() + (busy ? " [wait]" : "") +
                   (dialog.findChild<QPushButton*>("saveButton")->isEnabled() ? " [save]" : "");
          },
          line);
      fill(dialog, "Kitchen", "NEWA-DAPT-ERPA-SS09");
      click(&dialog, "saveButton");
      seen = watch.seen;
      painted = progress.texts;
    }
    // Waiting for the main page: no way out but its refresh.
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.findChild<QPushButton*>("cancelButton")->isEnabled());
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(hold_released(s));  // the add switched the cycle on
    wait_for_new_station(s, dialog);
    EXPECT_EQ(line->text(), "完成");  // the refresh that found it moved the line on
  }));
  EXPECT_TRUE(contains(seen, "正在添加设备，请耐心等待... [wait]")) << ::testing::PrintToString(seen);
  EXPECT_FALSE(contains(seen, "正在添加设备，请耐心等待... [wait] [save]"));
  EXPECT_EQ(painted, (std::vector<std::string>{"本操作将花费70秒左右的时间，请耐心等待...", "设备正在重启...",
                                               "正在添加设备..."}))
      << ::testing::PrintToString(painted);
  EXPECT_TRUE(s.notice.shown.empty()) << ::testing::PrintToString(notice_texts(s));  // the list tells
  EXPECT_TRUE(gone.isNull());  // ended and destroyed
  s.page().end_add_dialog();   // a later refresh does not touch it
  s.run_cycles(1);
  const int row = s.list().find_device_row(kNewAdapter);
  ASSERT_GE(row, 0);
  EXPECT_EQ(s.list().text(row, 0), "Kitchen");
  EXPECT_EQ(password_cell(s, kNewAdapter), "NEWA-DAPT-ERPA-SS09");
  EXPECT_EQ(s.session().records().addingDevice, 0);
  EXPECT_EQ(s.find<QLabel>("statusText")->text(), " 自动扫描已开启 ");
  EXPECT_EQ(s.gui->keys().ops().progress.registered(), ProgressDialog::None);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(adapter(s, kNewAdapter).network_key(), derive_nmk("MyHome2026"));
}

TEST(AddDeviceDialog, AWrongPasswordEndsItAndLowersEverything) {
  GuiOnSim s("av-add-device");
  s.start();
  s.run_cycles(1);
  const MacAddress local{0x00, 0xB0, 0x52, 0x0B, 0x00, 0x01};
  EXPECT_TRUE(in_dialog(s, "addButton", "addDeviceDialog", [&](QDialog& dialog) {
    fill(dialog, "Kitchen", "NOTA-NYPA-SSWO-RD00");
    click(&dialog, "saveButton");
    EXPECT_FALSE(dialog.isVisible());
  }));
  EXPECT_EQ(s.session().records().addingDevice, 0);
  EXPECT_EQ(s.find<QLabel>("statusText")->text(), " 自动扫描已开启 ");
  EXPECT_EQ(s.gui->keys().ops().progress.registered(), ProgressDialog::None);
  EXPECT_EQ(adapter(s, local).network_key(), derive_nmk("MyHome2026"));  // back on its network
  EXPECT_TRUE(hold_released(s));
  s.run_cycles(2);
  EXPECT_EQ(s.list().find_device_row(kNewAdapter), -1);
  EXPECT_GE(s.list().find_device_row(kMember), 0);
}

// The road added the adapter but no refresh comes to list it (here: no scan tick at all,
// as when the road's last rescan found no adapter): the dialog's own wait runs out, it
// says so and can be closed.
TEST(AddDeviceDialog, ItsWaitForTheNewDeviceIsBounded) {
  GuiOnSim s("av-add-device", default_preferences(), {},
             [](GuiSetup& setup) { setup.addWaitBound = std::chrono::milliseconds(200); });
  s.start();
  s.run_cycles(1);
  bool closed = false;
  EXPECT_TRUE(in_dialog(s, "addButton", "addDeviceDialog", [&](QDialog& dialog) {
    fill(dialog, "Kitchen", "NEWA-DAPT-ERPA-SS09");
    click(&dialog, "saveButton");
    auto* cancel = dialog.findChild<QPushButton*>("cancelButton");
    EXPECT_FALSE(cancel->isEnabled());
    EXPECT_TRUE(QTest::qWaitFor([&] { return cancel->isEnabled(); }, 10000));
    EXPECT_EQ(dialog.findChild<QLabel*>("progressText")->text(), kAddWaitOverText);
    EXPECT_EQ(s.session().records().addingDevice, 0);
    EXPECT_NE(s.find<QLabel>("statusText")->text(), "正在添加设备，请耐心等待...");
    QTest::keyClick(&dialog, Qt::Key_Escape);
    closed = !dialog.isVisible();
    if (!closed) dialog.done(0);
  }));
  EXPECT_TRUE(closed);
  EXPECT_TRUE(hold_released(s));
  EXPECT_EQ(s.gui->keys().ops().progress.registered(), ProgressDialog::None);
}

// All 32 records in use: a device added now, or renamed, or given a password, could keep
// nothing. Each button says so and where to make room; the diagnostics page lists every
// record, and deleting one there lets the next station have it.
TEST(Membership, AFullRecordTableIsNoDeadEnd) {
  GuiOnSim s("av-add-device");
  DiscoveryState& records = s.session().records();
  for (int i = 0; i < kMaxDeviceRecords; ++i)
    create_device_record(records, MacAddress{0x02, 0x00, 0x00, 0x00, 0x01, static_cast<std::uint8_t>(i)});
  s.start();
  s.run_cycles(1);
  ASSERT_GE(s.list().find_device_row(kMember), 0);
  ASSERT_EQ(record_of(s, kMember), nullptr);
  const std::size_t sent = s.env().backend.sent("sim0").size();

  EXPECT_FALSE(in_dialog(s, "addButton", "addDeviceDialog", [](QDialog&) {}));
  select_row(s, kMember);
  EXPECT_FALSE(in_dialog(s, "passwordButton", "passwordDialog", [](QDialog&) {}));
  click(&s.page(), "renameButton");
  EXPECT_EQ(s.list().findChild<QLineEdit*>("renameEditor"), nullptr);
  EXPECT_EQ(notice_texts(s), std::vector<std::string>(3, kRecordTableFullText));
  EXPECT_EQ(s.env().backend.sent("sim0").size(), sent);
  EXPECT_TRUE(hold_released(s));

  s.gui->sheet().tabs().setCurrentWidget(s.gui->diagnostics_page());
  auto* history = s.find<QTableWidget>("historyList");
  ASSERT_EQ(history->rowCount(), kMaxDeviceRecords);
  history->selectRow(0);
  click(s.gui->diagnostics_page(), "deleteButton");
  EXPECT_EQ(records.deviceCount, kMaxDeviceRecords - 1);
  s.gui->sheet().tabs().setCurrentIndex(0);
  s.run_cycles(1);
  EXPECT_EQ(records.deviceCount, kMaxDeviceRecords);  // the freed record went to a device seen
}

// A Turbo local adapter whose firmware is below 1.8: either dialog's OK says so in its own
// words, ends the dialog, and the scan cycle runs again.
TEST(MembershipDialogs, TurboFirmwareTooOldEndsEitherDialog) {
  struct Case {
    const char *button, *dialog, *ok, *text;
  };
  const Case cases[] = {
      {"passwordButton", "passwordDialog", "okButton", "设备的软件版本过低，请将软件版本升级到1.8后再尝试输入密码。"},
      {"addButton", "addDeviceDialog", "saveButton", "设备的软件版本过低，请将软件版本升级到1.8后再尝试添加其它设备。"},
  };
  for (const Case& c : cases) {
    GuiOnSim s("turbo-network");
    s.start();
    s.run_cycles(1);
    select_row(s, {0x02, 0x48, 0x50, 0x0D, 0x00, 0x02});
    s.session().records().turboFirmwareTooOld = 1;
    bool open = true;
    EXPECT_TRUE(in_dialog(s, c.button, c.dialog, [&](QDialog& dialog) {
      click(&dialog, c.ok);
      open = dialog.isVisible();
      if (open) dialog.done(0);
    })) << c.dialog;
    EXPECT_FALSE(open) << c.dialog;
    ASSERT_EQ(s.notice.shown.size(), 1u) << ::testing::PrintToString(notice_texts(s));
    EXPECT_EQ(s.notice.shown[0].text, c.text);
    EXPECT_EQ(s.session().records().turboFirmwareTooOld, 0);
    EXPECT_TRUE(hold_released(s)) << c.dialog;
  }
}

// What `zv350ctl device-password`, `add-device` and `set-network NAME --all` do, through
// the window: passwords checked in the dialog, a new adapter added, and every adapter
// whose password is known put on the new network.
TEST(Membership, PasswordsAddAndSetAllThroughTheWindow) {
  GuiOnSim s("av-add-device");
  s.start();
  s.run_cycles(1);
  select_row(s, kMember);
  ASSERT_TRUE(in_dialog(s, "passwordButton", "passwordDialog", [&](QDialog& dialog) {
    dialog.findChild<QLineEdit*>("passwordBox")->setText("MEMB-ERPA-SSWO-RD02");
    click(&dialog, "okButton");
  }));
  ASSERT_TRUE(in_dialog(s, "addButton", "addDeviceDialog", [&](QDialog& dialog) {
    fill(dialog, "Kitchen", "NEWA-DAPT-ERPA-SS09");
    click(&dialog, "saveButton");
    wait_for_new_station(s, dialog);
  }));
  ASSERT_GE(s.list().find_device_row(kNewAdapter), 0);

  s.gui->sheet().tabs().setCurrentWidget(&s.gui->network_page());
  auto* box = s.find<QLineEdit>("networkNameBox");
  box->setText("Other2027");
  s.notice.shown.clear();
  std::vector<std::string> seen;
  {
    WaitWatch watch(s.session().transport, [&] {
      const QCursor* cursor = QApplication::overrideCursor();
      const bool busy = cursor != nullptr && cursor->shape() == Qt::WaitCursor;
      return std::string(busy ? "wait" : "arrow") +
             (s.find<QPushButton>("setAllButton")->isEnabled() ? " enabled" : " disabled");
    });
    click(&s.gui->network_page(), "setAllButton");
    seen = watch.seen;
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"wait disabled"}));  // every wait of the road
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_TRUE(contains(notice_texts(s), "所有设备都已添加到您的网络.")) << ::testing::PrintToString(notice_texts(s));
  EXPECT_TRUE(s.find<QPushButton>("setAllButton")->isEnabled());
  for (const auto& a : s.env().network->segment(0).adapters())
    EXPECT_EQ(a.network_key(), derive_nmk("Other2027")) << format_mac(a.config().mac);
  s.gui->sheet().tabs().setCurrentIndex(0);
  s.run_cycles(2);
  EXPECT_GE(s.list().find_device_row(kMember), 0);
  EXPECT_GE(s.list().find_device_row(kNewAdapter), 0);
  EXPECT_EQ(cp936_to_utf8(fixed_text(s.session().current_block().networkName)), "Other2027");
  EXPECT_EQ(s.find<QLabel>("networkTypeText")->text(), "网络类型: 私有网络");
  EXPECT_TRUE(hold_released(s));
}

}  // namespace
}  // namespace zv::ui
