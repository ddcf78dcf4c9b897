#pragma once
// The depth of calls from the window into the core. Every entry point (a button, page
// activation, a dialog's OK, the scan tick itself) holds a CoreCall for its duration. The
// core's waits let the event loop run (EventPump), so a scan tick may fall due inside
// another call: while the depth is above zero it is skipped rather than nested.

namespace zv::ui {

class CoreCalls {
 public:
  bool busy() const { return depth_ > 0; }
  int depth() const { return depth_; }

 private:
  friend class CoreCall;
  int depth_ = 0;
};

class CoreCall {
 public:
  explicit CoreCall(CoreCalls& calls) : calls_(calls) { ++calls_.depth_; }
  ~CoreCall() { --calls_.depth_; }
  CoreCall(const CoreCall&) = delete;
  CoreCall& operator=(const CoreCall&) = delete;

 private:
  CoreCalls& calls_;
};

}  // namespace zv::ui
