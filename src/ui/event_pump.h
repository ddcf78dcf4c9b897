#pragma once
// Keeps the window alive during the core's polling waits: installed as the transport's
// idle hook, it lets the event loop run (repaints, timers, progress texts) while the GUI
// thread waits for frames. User input waits until the operation ends, as it queued on the
// original. It runs only on the GUI thread, never inside itself, at most every
// kMinSpacingMs, and only when the wait has time left for it (kMinTimeLeftUs), so a wait
// is not stretched by a turn of the loop. Scan ticks that fall due inside it are skipped
// by CoreCalls, not nested.

#include <QElapsedTimer>

#include <cstdint>
#include <functional>

namespace zv {
class Transport;
}

namespace zv::ui {

class EventPump {
 public:
  static constexpr std::int64_t kMinSpacingMs = 16;
  static constexpr std::uint64_t kMinTimeLeftUs = 3000;

  // Installs itself as `transport`'s idle hook; the destructor removes it.
  explicit EventPump(Transport& transport);
  ~EventPump();
  EventPump(const EventPump&) = delete;
  EventPump& operator=(const EventPump&) = delete;

  // The hook: runs the event loop once when the rules above allow.
  void idle(std::uint64_t usLeft);
  // Turns of the event loop run from waits so far.
  int turns() const { return turns_; }

 private:
  Transport& transport_;
  QElapsedTimer sinceLastTurn_;
  bool running_ = false;
  int turns_ = 0;
};

}  // namespace zv::ui
