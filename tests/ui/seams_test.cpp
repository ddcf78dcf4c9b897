// The Qt side of the core's seams: message boxes, the wait cursor, the periodic tick and
// the event pump in the waits.

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <thread>

#include "support/memory_network.h"
#include "ui/core_calls.h"
#include "ui/event_pump.h"
#include "ui/qt_periodic_timer.h"
#include "ui/qt_user_notice.h"

namespace zv::ui {
namespace {

// What beforeShow saw of one box: its icon, title, text, parent widget and number of buttons.
struct SeenBox {
  QMessageBox::Icon icon;
  QString title, text;
  QWidget* parent;
  int buttons;
};

// Each box is clicked from a zero timer queued on the box, so the click runs inside the box's own
// loop, since show blocks until the box closes. Stop and Error both map to Critical.
TEST(QtUserNotice, ShowsCaptionTextIconAndOwner) {
  struct Row {
    NoticeIcon icon;
    QMessageBox::Icon expected;
  };
  QWidget page;
  QtUserNotice notice;
  notice.register_owner("main page", &page);
  std::vector<SeenBox> seen;
  notice.beforeShow = [&](QMessageBox& box) {
    seen.push_back({box.icon(), box.windowTitle(), box.text(), box.parentWidget(),
                    static_cast<int>(box.buttons().size())});
    QTimer::singleShot(0, &box, [&box] { box.button(QMessageBox::Ok)->click(); });
  };
  for (const Row row : {Row{NoticeIcon::Stop, QMessageBox::Critical}, Row{NoticeIcon::Error, QMessageBox::Critical},
                        Row{NoticeIcon::Warning, QMessageBox::Warning},
                        Row{NoticeIcon::Information, QMessageBox::Information}}) {
    // Each row shows a box and gets Ok from the queued click. Only the last row's title, text,
    // parent and buttons are checked after the loop.
    EXPECT_EQ(notice.show({"此类设备无法进行升级。", "Stop", row.icon, NoticeButtons::Ok, "main page"}),
              NoticeAnswer::Ok);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().icon, row.expected);
  }
  EXPECT_EQ(seen.back().title, "Stop");
  EXPECT_EQ(seen.back().text, "此类设备无法进行升级。");
  EXPECT_EQ(seen.back().parent, &page);
  EXPECT_EQ(seen.back().buttons, 1);

  // An empty owner name gives a box with no parent.
  notice.show({"x", "注意!", NoticeIcon::Error, NoticeButtons::Ok, ""});
  EXPECT_EQ(seen.back().parent, nullptr);  // no owner window
}

// `press` is read when the timer fires, so setting it between shows chooses each answer. NoButton
// means Escape, which on an OkCancel box answers Cancel.
TEST(QtUserNotice, AnswersWithTheButtonChosenOrItsEscapeAnswer) {
  QtUserNotice notice;
  QMessageBox::StandardButton press = QMessageBox::No;
  notice.beforeShow = [&](QMessageBox& box) {
    QTimer::singleShot(0, &box, [&box, &press] {
      if (press == QMessageBox::NoButton)
        QTest::keyClick(&box, Qt::Key_Escape);
      else
        box.button(press)->click();
    });
  };
  EXPECT_EQ(notice.show({"确定要删除已输入密码的设备?", "注意!", NoticeIcon::Question, NoticeButtons::YesNo, ""}),
            NoticeAnswer::No);
  press = QMessageBox::Yes;
  EXPECT_EQ(notice.show({"q", "注意!", NoticeIcon::Question, NoticeButtons::YesNo, ""}), NoticeAnswer::Yes);
  press = QMessageBox::NoButton;
  EXPECT_EQ(notice.show({"q", "注意!", NoticeIcon::Question, NoticeButtons::OkCancel, ""}), NoticeAnswer::Cancel);
}

// Wait cursors nest: each true pushes one, each false pops one, and a false at depth zero changes
// nothing. While a box is up the cursor is the arrow, and it returns to wait afterwards.
TEST(QtUserNotice, WaitCursorNestsAndBoxesShowTheArrow) {
  QtUserNotice notice;
  notice.set_wait_cursor(true);
  notice.set_wait_cursor(true);
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  Qt::CursorShape duringBox = Qt::BlankCursor;
  notice.beforeShow = [&](QMessageBox& box) {
    duringBox = QApplication::overrideCursor()->shape();
    QTimer::singleShot(0, &box, [&box] { box.button(QMessageBox::Ok)->click(); });
  };
  notice.show({"t", "提示信息", NoticeIcon::Information, NoticeButtons::Ok, ""});
  EXPECT_EQ(duringBox, Qt::ArrowCursor);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  notice.set_wait_cursor(false);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);  // the outer one holds
  notice.set_wait_cursor(false);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  notice.set_wait_cursor(false);  // unmatched: ignored
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The upgrade's worker may meet a failure notice: its box is made on the GUI thread, and the
// worker is not kept waiting for a person.
TEST(QtUserNotice, ANoticeFromAnotherThreadIsShownOnTheGuiThread) {
  QtUserNotice notice;
  std::vector<bool> onGuiThread;
  std::vector<std::string> progress;
  notice.beforeShow = [&](QMessageBox& box) {
    onGuiThread.push_back(QThread::currentThread() == qApp->thread());
    QTimer::singleShot(0, &box, [&box] { box.button(QMessageBox::Ok)->click(); });
  };
  notice.progressSink = [&](const std::string& text) {
    EXPECT_EQ(QThread::currentThread(), qApp->thread());
    progress.push_back(text);
  };
  NoticeAnswer answer = NoticeAnswer::No;
  // The worker gets Ok back at once. No box is built there. The box is made later on the GUI
  // thread once its event loop runs in qWaitFor, and progress text is also delivered on the GUI
  // thread.
  std::thread worker([&] {
    notice.set_wait_cursor(true);
    notice.show_progress("p");
    answer = notice.show({"发送失败", "错误", NoticeIcon::Error, NoticeButtons::OkCancel, ""});
    notice.set_wait_cursor(false);
  });
  // Joining first proves show did not block: nobody clicks until the GUI loop runs, which happens
  // only after the join.
  worker.join();
  EXPECT_EQ(answer, NoticeAnswer::Ok);  // the default, at once
  EXPECT_TRUE(onGuiThread.empty());     // nothing was made on the worker
  EXPECT_TRUE(QTest::qWaitFor([&] { return !onGuiThread.empty(); }, 5000));
  EXPECT_EQ(onGuiThread, std::vector<bool>{true});
  EXPECT_EQ(progress, std::vector<std::string>{"p"});
  EXPECT_EQ(notice.waitDepth(), 0);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The first tick stops its own timer and starts a second one. The first tick runs once, inside one
// core call (depth 1). The second ticks at least three times, then stops firing once stopped.
TEST(QtPeriodicTimer, CallbackMayStopItsOwnTimerAndStartAnother) {
  CoreCalls calls;
  QtPeriodicTimer timer(calls);
  int first = 0, second = 0, depthInside = -1;
  TimerId secondId = 0;
  TimerId firstId = 0;
  firstId = timer.start(1, [&] {
    ++first;
    depthInside = calls.depth();
    timer.stop(firstId);  // as restart_scan_timer does from inside a tick
    secondId = timer.start(1, [&] { ++second; });
  });
  ASSERT_NE(firstId, 0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return second >= 3; }, 5000));
  EXPECT_EQ(first, 1);
  EXPECT_EQ(depthInside, 1);  // a tick is a call into the core
  EXPECT_FALSE(timer.running(firstId));
  timer.stop(secondId);
  const int after = second;
  // Twenty milliseconds of running loop with no new tick show that stop holds.
  QTest::qWait(20);
  EXPECT_EQ(second, after);
}

// While a CoreCall guard is open, ticks that fall due are counted as skipped, not run. Ticks
// resume once the guard closes.
TEST(QtPeriodicTimer, TickInsideAnotherCoreCallIsSkipped) {
  CoreCalls calls;
  QtPeriodicTimer timer(calls);
  int ticks = 0;
  const TimerId id = timer.start(1, [&] { ++ticks; });
  {
    CoreCall call(calls);
    // The loop runs, as inside a wait's event pump: ticks fall due and are skipped.
    EXPECT_TRUE(QTest::qWaitFor([&] { return timer.skippedTicks() > 0; }, 5000));
    EXPECT_EQ(ticks, 0);
  }
  EXPECT_TRUE(QTest::qWaitFor([&] { return ticks > 0; }, 5000));
  timer.stop(id);
}

// The pump hooks into the transport's idle calls. let_spacing_pass sleeps without processing
// events, so only a pump turn can run the queued timers.
class EventPumpTest : public ::testing::Test {
 protected:
  test::MemoryNetwork net;
  EventPump pump{net.transport};
  // Lets the spacing since the last turn pass.
  static void let_spacing_pass() { QTest::qSleep(EventPump::kMinSpacingMs + 2); }
};

// A transport delay of 10 ms lets the pump take one turn, which fires the queued timer.
TEST_F(EventPumpTest, WaitsRunTheEventLoop) {
  bool fired = false;
  QTimer::singleShot(0, [&] { fired = true; });
  let_spacing_pass();
  net.transport.delay_ms(10);
  EXPECT_TRUE(fired);
  EXPECT_EQ(pump.turns(), 1);
}

// The pump refuses a turn while one is running, right after a turn, or with less than
// kMinTimeLeftUs before the deadline. With no deadline it turns again.
TEST_F(EventPumpTest, NeverNestsNorRunsTooOftenOrTooLate) {
  int fired = 0;
  let_spacing_pass();
  QTimer::singleShot(0, [&] {
    ++fired;
    let_spacing_pass();
    pump.idle(10'000);  // a wait inside something the pump runs: not again
  });
  pump.idle(10'000);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(pump.turns(), 1);

  QTimer::singleShot(0, [&] { ++fired; });
  pump.idle(10'000);  // right after a turn
  EXPECT_EQ(fired, 1);
  let_spacing_pass();
  pump.idle(EventPump::kMinTimeLeftUs - 1);  // too close to the wait's deadline
  EXPECT_EQ(fired, 1);
  pump.idle(Transport::kNoDeadline);
  EXPECT_EQ(fired, 2);
}

// A pump called from another thread takes no turn. The final qWait lets the queued timer fire
// while `fired` still exists.
TEST_F(EventPumpTest, DoesNothingOffTheGuiThread) {
  bool fired = false;
  QTimer::singleShot(0, [&] { fired = true; });
  let_spacing_pass();
  std::thread([&] { pump.idle(10'000); }).join();
  EXPECT_FALSE(fired);
  EXPECT_EQ(pump.turns(), 0);
  QTest::qWait(1);
}

// Once the inner pump is destroyed, the transport's idle hook is empty.
TEST_F(EventPumpTest, RemovesItsHookWhenGone) {
  { EventPump second(net.transport); }
  EXPECT_FALSE(net.transport.idleHook);
}

}  // namespace
}  // namespace zv::ui
