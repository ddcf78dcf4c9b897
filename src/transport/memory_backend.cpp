/*
 * Simulates capture for tests: each named interface is a Wire record holding its address, scripted
 * open failure, link state and one queue of frames waiting to be taken. deliver pushes frames into
 * that queue, handles pop from it, and set_link clears the queue and bumps a loss counter that
 * marks every handle opened before as lost. wait_readable advances the simulated clock instead of
 * sleeping.
 */
#include "transport/memory_backend.h"

#include "transport/management_filter.h"

namespace zv {

class MemoryBackend::Handle final : public CaptureHandle {
 public:
  // The handle remembers the loss count at opening; any later loss makes the two differ.
  explicit Handle(Wire& wire) : wire_(wire), losses_(wire.losses) { ++wire_.openHandles; }
  ~Handle() override {
    // The last handle to close discards frames nobody can take anymore.
    if (--wire_.openHandles == 0) wire_.waiting.clear();
  }

  bool send(std::span<const std::uint8_t> frame) override {
    if (lost()) return false;
    if (wire_.keepSent) wire_.sent.emplace_back(frame.begin(), frame.end());
    if (wire_.listener) wire_.listener(frame);
    return true;
  }

  int receive(std::vector<std::uint8_t>& frame) override {
    if (wire_.failReceive || lost()) return -1;
    if (wire_.waiting.empty()) return 0;
    // All handles on one wire share this queue, so a frame taken here is gone for the others.
    frame = std::move(wire_.waiting.front());
    wire_.waiting.pop_front();
    return 1;
  }

  LinkState link_state() override { return lost() ? wire_.lostAs : LinkState::Up; }

  // A lost handle counts as readable so that a waiter wakes and finds the loss.
  bool has_waiting() const { return !wire_.waiting.empty() || lost(); }

 private:
  // Lost for good once its interface was, whatever came after.
  bool lost() const { return wire_.losses != losses_; }

  Wire& wire_;
  std::uint64_t losses_;
};

void MemoryBackend::add_interface(const std::string& name, const MacAddress& mac,
                                  OpenFailure failure, const std::string& detail) {
  // Adding a name again keeps its place in the listing order and its link, queue and handle count.
  if (wires_.find(name) == wires_.end()) order_.push_back(name);
  Wire& wire = wires_[name];
  wire.mac = mac;
  wire.failure = failure;
  wire.failureDetail = detail;
  wire.keepSent = keepSent_;
}

void MemoryBackend::attach(const std::string& name, WireListener listener) {
  wires_.at(name).listener = std::move(listener);
}

void MemoryBackend::deliver(const std::string& name, std::span<const std::uint8_t> frame,
                            bool bypassFilter) {
  Wire& wire = wires_.at(name);
  // Frames arriving while no handle is open or the link is not up are dropped, never queued for a
  // later handle.
  if (wire.openHandles == 0 || wire.link != LinkState::Up) return;
  if (!bypassFilter && !management_filter_accepts(frame)) return;
  wire.waiting.emplace_back(frame.begin(), frame.end());
}

void MemoryBackend::keep_sent_frames(bool keep) {
  keepSent_ = keep;
  for (auto& [name, wire] : wires_) wire.keepSent = keep;
}

const std::vector<std::vector<std::uint8_t>>& MemoryBackend::sent(const std::string& name) {
  return wires_.at(name).sent;
}

void MemoryBackend::fail_receive(const std::string& name, bool fail) {
  wires_.at(name).failReceive = fail;
}

void MemoryBackend::set_link(const std::string& name, LinkState state) {
  Wire& wire = wires_.at(name);
  // Only a change away from Up counts as a loss: Up to Down adds one, Down then Gone adds none,
  // and handles opened after a return to Up see the new count.
  if (state != LinkState::Up && wire.link == LinkState::Up) {
    ++wire.losses;
    wire.lostAs = state;
    wire.waiting.clear();
  }
  wire.link = state;
}

LinkState MemoryBackend::interface_state(const std::string& name) {
  const auto it = wires_.find(name);
  return it == wires_.end() ? LinkState::Gone : it->second.link;
}

bool MemoryBackend::list_interfaces(std::vector<InterfaceInfo>& out) {
  out.clear();
  if (failListing_) return false;
  // As the system lists them: only interfaces that are up.
  for (const auto& name : order_)
    if (wires_.at(name).link == LinkState::Up) out.push_back({name, "simulated"});
  return true;
}

bool MemoryBackend::read_address(const std::string& name, MacAddress& mac) {
  auto it = wires_.find(name);
  if (it == wires_.end()) return false;
  mac = it->second.mac;
  return true;
}

std::unique_ptr<CaptureHandle> MemoryBackend::open(const std::string& name, OpenFailure& why,
                                                   std::string& detail) {
  auto it = wires_.find(name);
  if (it == wires_.end()) {
    why = OpenFailure::NoSuchDevice;
    detail = "no such interface";
    return nullptr;
  }
  why = it->second.failure;
  if (it->second.link != LinkState::Up)
    why = it->second.link == LinkState::Down ? OpenFailure::InterfaceDown : OpenFailure::NoSuchDevice;
  if (why != OpenFailure::None) {
    detail = it->second.failureDetail.empty() ? open_failure_text(why) : it->second.failureDetail;
    return nullptr;
  }
  return std::make_unique<Handle>(it->second);
}

void MemoryBackend::wait_readable(std::span<CaptureHandle* const> handles,
                                  std::uint64_t timeout_us) {
  auto anyWaiting = [&] {
    for (CaptureHandle* handle : handles)
      if (static_cast<Handle*>(handle)->has_waiting()) return true;
    return false;
  };
  // Returns at once, without moving the clock, when a frame or a loss is already waiting.
  if (anyWaiting()) return;
  clock_.advance_until(clock_.now_us() + timeout_us, anyWaiting);
}

}  // namespace zv
