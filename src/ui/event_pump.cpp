#include "ui/event_pump.h"

#include <QCoreApplication>
#include <QThread>

#include "transport/transport.h"

namespace zv::ui {

EventPump::EventPump(Transport& transport) : transport_(transport) {
  sinceLastTurn_.start();
  transport_.idleHook = [this](std::uint64_t usLeft) { idle(usLeft); };
}

EventPump::~EventPump() { transport_.idleHook = nullptr; }

void EventPump::idle(std::uint64_t usLeft) {
  // The thread first: the AV upgrade's worker waits through here too, and must not touch
  // what the GUI thread keeps.
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr || QThread::currentThread() != app->thread()) return;
  if (running_ || usLeft < kMinTimeLeftUs) return;
  if (sinceLastTurn_.elapsed() < kMinSpacingMs) return;
  running_ = true;
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  running_ = false;
  ++turns_;
  sinceLastTurn_.restart();
}

}  // namespace zv::ui
