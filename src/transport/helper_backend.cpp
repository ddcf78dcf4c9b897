/*
 * Serves the capture seam through a separate helper process reached over a socket. ensure_started
 * launches it and waits for a hello with the expected protocol version; after that, requests go
 * out through send_request and answers come back through read_one. read_one also takes unasked
 * messages (frames, not-sent notices, closed events) and files them into per-handle slots, where
 * frames queue until receive_frame takes them. A slot serves a Handle only while their serials
 * match, so handles from an ended helper act on nothing. The public entry points lock mutex_, and
 * any socket or protocol fault ends the helper through broke_off, which records why.
 */
#include "transport/helper_backend.h"

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <string>
#include <thread>

#include "wire/frame_rules.h"
#include "wire/interface_list.h"

namespace zv {
namespace {

using Steady = std::chrono::steady_clock;

// How long the helper may take to greet or to answer a request before it counts as hung.
constexpr int kAnswerLimitMs = 5000;
// Frames kept per handle while nobody takes them; the oldest go first, as in a full
// capture buffer.
constexpr std::size_t kMaxQueuedFrames = 4096;
// Messages read in one go before a caller gets its frame.
constexpr int kDrainLimit = 256;

// Failed, and any reason outside the enum, both give LinkState::Failed.
LinkState link_state_of(wire::CloseReason reason) {
  switch (reason) {
    case wire::CloseReason::Down:
      return LinkState::Down;
    case wire::CloseReason::Gone:
      return LinkState::Gone;
    case wire::CloseReason::Failed:
      break;
  }
  return LinkState::Failed;
}

// The result is never negative, so it can go straight to poll; 0 means the deadline has passed.
int ms_until(Steady::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Steady::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// NotEthernet, TooManyOpen and Other have no OpenFailure of their own; status_detail supplies
// their text.
OpenFailure failure_of(wire::OpenStatus status) {
  switch (status) {
    case wire::OpenStatus::Opened:
      return OpenFailure::None;
    case wire::OpenStatus::NoPermission:
      return OpenFailure::NoPermission;
    case wire::OpenStatus::NoSuchDevice:
      return OpenFailure::NoSuchDevice;
    case wire::OpenStatus::FilterRejected:
      return OpenFailure::FilterRejected;
    case wire::OpenStatus::WithoutCapability:
      return OpenFailure::HelperWithoutCapability;
    case wire::OpenStatus::InterfaceDown:
      return OpenFailure::InterfaceDown;
    case wire::OpenStatus::NotEthernet:
    case wire::OpenStatus::TooManyOpen:
    case wire::OpenStatus::Other:
      break;
  }
  return OpenFailure::Other;
}

const char* status_detail(wire::OpenStatus status) {
  switch (status) {
    case wire::OpenStatus::NotEthernet:
      return "not an Ethernet interface";
    case wire::OpenStatus::TooManyOpen:
      return "the wire helper has every handle open";
    default:
      return "";
  }
}

}  // namespace

// A Handle holds only its slot number, its serial and the last arrival time. Everything else goes
// to the backend, and destroying the Handle closes its slot.
class HelperBackend::Handle final : public CaptureHandle {
 public:
  Handle(HelperBackend& backend, std::uint8_t id, std::uint64_t serial)
      : backend_(backend), id_(id), serial_(serial) {}
  // close_handle ignores a serial that no longer matches, so an old handle closes nothing of a
  // newer one.
  ~Handle() override { backend_.close_handle(id_, serial_); }

  bool send(std::span<const std::uint8_t> frame) override { return backend_.send_frame(id_, serial_, frame); }
  int receive(std::vector<std::uint8_t>& frame) override {
    // arrivalNs_ changes only when a frame is delivered.
    return backend_.receive_frame(id_, serial_, frame, arrivalNs_);
  }
  LinkState link_state() override { return backend_.handle_state(id_, serial_); }

  std::uint8_t id() const { return id_; }
  std::uint64_t serial() const { return serial_; }
  std::uint64_t arrival_ns() const { return arrivalNs_; }

 private:
  HelperBackend& backend_;
  std::uint8_t id_;
  std::uint64_t serial_;
  std::uint64_t arrivalNs_ = 0;
};

HelperBackend::HelperBackend(std::vector<std::filesystem::path> candidates) : candidates_(std::move(candidates)) {}

// Stops without SIGKILL first; stop_helper still kills the helper if it has not ended after about
// a second.
HelperBackend::~HelperBackend() {
  std::lock_guard lock(mutex_);
  stop_helper(false);
}

pid_t HelperBackend::helper_pid() {
  std::lock_guard lock(mutex_);
  return child_.pid;
}

// Gives 0 for a handle of another backend, and for a handle that has not received a frame yet.
std::uint64_t HelperBackend::last_arrival_ns(const CaptureHandle& handle) {
  const auto* ours = dynamic_cast<const Handle*>(&handle);
  return ours != nullptr ? ours->arrival_ns() : 0;
}

// --- the helper's life ---

bool HelperBackend::ensure_started(bool again) {
  if (running()) return true;
  // open passes again=false, so a failed launch is reported again rather than retried on every
  // open; list_interfaces passes true and retries.
  if (attempted_ && !again) return false;
  attempted_ = true;
  HelperChild child;
  launch_ = launch_helper(candidates_, child);
  if (launch_.failure != OpenFailure::None) return false;
  child_ = std::move(child);
  // After a fresh launch every slot is free.
  for (Slot& slot : slots_) slot.state = Slot::State::Free;
  const Steady::time_point deadline = Steady::now() + std::chrono::milliseconds(kAnswerLimitMs);
  while (running()) {
    bool got = false;
    // At least 1 ms is passed, because read_one with 0 skips the poll.
    const auto reply = read_one(std::max(ms_until(deadline), 1), got);
    if (reply) {
      const auto* hello = std::get_if<wire::HelloReply>(&*reply);
      // Any other reply ends the helper. Frames and other events are filed by read_one and never
      // reach this point.
      if (hello == nullptr || hello->version != wire::kProtocolVersion) {
        broke_off("it spoke another protocol");
        break;
      }
      holdsCapability_ = hello->holdsCapability;
      return true;
    }
    // Filed events (got true) keep the wait going; only a silent timeout ends the helper.
    if (!got && ms_until(deadline) == 0) broke_off("it did not answer");
  }
  return false;
}

// Returns the helper's wait status, or -1 when none was running or it could not be reaped.
int HelperBackend::stop_helper(bool kill) {
  if (!running()) return -1;
  child_.socket = FileDescriptor();  // the helper sees the end of its input and ends
  const pid_t pid = child_.pid;
  child_.pid = -1;
  for (Slot& slot : slots_) {
    // A handle of this helper is dead: its slot serves none (a later helper's handles
    // have other serials).
    slot.state = Slot::State::Free;
    forget_frames(slot);
  }
  if (kill) ::kill(pid, SIGKILL);
  int status = 0;
  // Polls up to 1000 times, 1 ms apart; EINTR retries, and any other error gives -1. After that
  // the helper is killed and waited for without limit.
  for (int waited = 0; waited < 1000; ++waited) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid || (done < 0 && errno != EINTR)) return done == pid ? status : -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ::kill(pid, SIGKILL);
  return waitpid(pid, &status, 0) == pid ? status : -1;
}

void HelperBackend::broke_off(const char* why) {
  const int status = stop_helper(true);
  launch_.failure = OpenFailure::HelperFailed;
  launch_.detail = why;
  // For example, the detail becomes "it ended (exit status 3)"; a death by signal adds nothing.
  if (status >= 0 && WIFEXITED(status)) launch_.detail += " (exit status " + std::to_string(WEXITSTATUS(status)) + ")";
}

// --- messages ---

std::optional<wire::Reply> HelperBackend::read_one(int timeoutMs, bool& gotMessage) {
  gotMessage = false;
  if (!running()) return std::nullopt;
  const int fd = child_.socket.get();
  // A timeout of 0 means a single non-blocking try with no poll.
  if (timeoutMs > 0) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0) return std::nullopt;
  }
  const ssize_t n = recv(fd, in_.data(), in_.size(), MSG_DONTWAIT);
  if (n < 0) {
    if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) broke_off("its socket failed");
    return std::nullopt;
  }
  // A read of 0 bytes means the helper closed its side.
  if (n == 0) {
    broke_off("it ended");
    return std::nullopt;
  }
  auto reply = wire::decode_reply(std::span<const std::uint8_t>(in_.data(), static_cast<std::size_t>(n)));
  if (!reply) {
    broke_off("it sent a malformed message");
    return std::nullopt;
  }
  gotMessage = true;
  // Frames, NotSent and Closed are events the helper sends unasked. They are filed here: the
  // caller gets no reply, but gotMessage is true.
  if (const auto* frame = std::get_if<wire::FrameEvent>(&*reply)) {
    take_frame(*frame);
    return std::nullopt;
  }
  if (const auto* notSent = std::get_if<wire::NotSentReply>(&*reply)) {
    // The flag is reported by the next send_frame on that slot.
    slots_[notSent->handle].sendFailed = true;
    return std::nullopt;
  }
  if (const auto* closed = std::get_if<wire::ClosedEvent>(&*reply)) {
    take_closed(*closed);
    return std::nullopt;
  }
  return reply;
}

bool HelperBackend::send_request(const wire::Request& request) {
  // encode writes into out_; a size of 0 means the request could not be encoded.
  const std::size_t size = wire::encode(request, out_);
  if (size == 0 || !running()) return false;
  const Steady::time_point deadline = Steady::now() + std::chrono::milliseconds(kAnswerLimitMs);
  while (running()) {
    // MSG_NOSIGNAL makes a closed socket return an error instead of raising SIGPIPE.
    if (send(child_.socket.get(), out_.data(), size, MSG_DONTWAIT | MSG_NOSIGNAL) == static_cast<ssize_t>(size))
      return true;
    if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
      broke_off("its socket failed");
      return false;
    }
    // Its queue to us may be what holds it up: take frames while we wait for room.
    pollfd p{child_.socket.get(), POLLIN | POLLOUT, 0};
    // Five seconds without room to send and without incoming data ends the helper.
    if (ms_until(deadline) == 0 || poll(&p, 1, ms_until(deadline)) == 0) {
      broke_off("it takes no more requests");
      return false;
    }
    if ((p.revents & POLLIN) != 0) {
      bool got = false;
      // No request is pending while sending, so any real reply here is out of turn.
      if (read_one(0, got)) {
        broke_off("it answered what was not asked");
        return false;
      }
    }
  }
  return false;
}

// Sends the request and waits up to five seconds for a reply of type T, filing any events that
// arrive meanwhile. A reply of another type ends the helper.
template <typename T>
std::optional<T> HelperBackend::ask(const wire::Request& request) {
  if (!send_request(request)) return std::nullopt;
  const Steady::time_point deadline = Steady::now() + std::chrono::milliseconds(kAnswerLimitMs);
  while (running()) {
    bool got = false;
    auto reply = read_one(std::max(ms_until(deadline), 1), got);
    if (reply) {
      if (auto* answer = std::get_if<T>(&*reply)) return std::move(*answer);
      broke_off("it answered out of turn");
      break;
    }
    if (!got && ms_until(deadline) == 0) broke_off("it did not answer");
  }
  return std::nullopt;
}

void HelperBackend::take_closed(const wire::ClosedEvent& event) {
  // Not open here: this side closed it before the helper learnt of it (the Close is on
  // its way, and the number free only after it).
  Slot& slot = slots_[event.handle];
  if (slot.state != Slot::State::Open) return;
  slot.state = Slot::State::Lost;
  // The reason kept here is what handle_state reports from now on.
  slot.lostAs = link_state_of(event.reason);
  // The lost handle's queued frames are dropped, and receive_frame returns -1 for it.
  forget_frames(slot);
}

void HelperBackend::forget_frames(Slot& slot) {
  for (QueuedFrame& queued : slot.frames) recycle(std::move(queued.bytes));
  slot.frames.clear();
}

void HelperBackend::take_frame(const wire::FrameEvent& event) {
  Slot& slot = slots_[event.handle];
  if (slot.state != Slot::State::Open) return;  // a frame of a handle closed since

  // A queue already at 4096 drops its oldest frame before adding the new one, so it never grows
  // beyond 4096.
  if (slot.frames.size() >= kMaxQueuedFrames) {
    recycle(std::move(slot.frames.front().bytes));
    slot.frames.pop_front();
  }
  // A spare buffer is reused when there is one; assign keeps its capacity.
  std::vector<std::uint8_t> bytes;
  if (!spare_.empty()) {
    bytes = std::move(spare_.back());
    spare_.pop_back();
  }
  bytes.assign(event.frame.begin(), event.frame.end());
  slot.frames.push_back({std::move(bytes), event.arrivalNs});
}

void HelperBackend::recycle(std::vector<std::uint8_t>&& bytes) {
  // At most 64 spare buffers are kept; any more are freed.
  constexpr std::size_t kMaxSpare = 64;
  if (spare_.size() < kMaxSpare) spare_.push_back(std::move(bytes));
}

// Reads up to `limit` waiting messages without blocking and stops at the first empty read. A real
// reply here has no request waiting for it.
void HelperBackend::drain(int limit) {
  for (int i = 0; i < limit && running(); ++i) {
    bool got = false;
    if (read_one(0, got)) {
      broke_off("it answered what was not asked");
      return;
    }
    if (!got) return;
  }
}

// --- the seam ---

bool HelperBackend::list_interfaces(std::vector<InterfaceInfo>& out) {
  std::lock_guard lock(mutex_);
  out.clear();
  // Cleared first so that no entry from an earlier listing remains.
  addresses_.clear();
  if (ensure_started(true)) {
    if (const auto listing = ask<wire::InterfacesReply>(wire::ListRequest{})) {
      for (const wire::ListedInterface& entry : listing->interfaces) {
        out.push_back({entry.name, entry.description});
        addresses_[entry.name] = entry.mac;
        // One WithoutCapability entry marks the helper as lacking its capability, so open then
        // refuses.
        if (entry.status == wire::OpenStatus::WithoutCapability) holdsCapability_ = false;
      }
      return true;
    }
  }
  // Without the helper the kernel still lists the interfaces, so that each can be shown
  // with the reason it cannot be opened.
  std::vector<wire::EthernetInterface> local;
  if (!wire::list_ethernet_interfaces(local)) return false;
  for (const wire::EthernetInterface& entry : local) {
    out.push_back({entry.name, entry.description});
    addresses_[entry.name] = entry.mac;
  }
  return true;
}

bool HelperBackend::read_address(const std::string& name, MacAddress& mac) {
  // The address it has now (anyone may ask the kernel): the helper sends from no other.
  if (wire::read_hardware_address(name, mac)) return true;
  std::lock_guard lock(mutex_);
  const auto found = addresses_.find(name);
  if (found == addresses_.end()) return false;
  mac = found->second;
  return true;
}

std::unique_ptr<CaptureHandle> HelperBackend::open(const std::string& name, OpenFailure& why, std::string& detail) {
  std::lock_guard lock(mutex_);
  if (!ensure_started(false)) {
    why = launch_.failure;
    detail = launch_.helper.string();
    if (why == OpenFailure::HelperFailed) detail += ": " + launch_.detail;
    return nullptr;
  }
  if (!holdsCapability_) {
    why = OpenFailure::HelperWithoutCapability;
    detail = launch_.helper.string();
    return nullptr;
  }
  // Checked before the name is sent to the helper; an invalid name is reported as NoSuchDevice.
  if (!wire::valid_interface_name(name)) {
    why = OpenFailure::NoSuchDevice;
    detail.clear();
    return nullptr;
  }
  const auto opened = ask<wire::OpenedReply>(wire::OpenRequest{name});
  if (!opened) {
    why = OpenFailure::HelperFailed;
    // The detail adds the reason last recorded by broke_off.
    detail = launch_.helper.string() + ": " + launch_.detail;
    return nullptr;
  }
  if (opened->status != wire::OpenStatus::Opened) {
    why = failure_of(opened->status);
    // The helper's own detail comes first; otherwise status_detail gives a fixed text, or empty.
    detail = opened->detail.empty() ? status_detail(opened->status) : std::string(opened->detail);
    if (why == OpenFailure::HelperWithoutCapability) detail = launch_.helper.string();
    return nullptr;
  }
  Slot& slot = slots_[opened->handle];
  if (slot.state != Slot::State::Free) {
    // The helper handed out a number this side has not closed: no frame may be sent on
    // it, as it might leave on another interface.
    broke_off("it handed out a handle still in use");
    why = OpenFailure::HelperFailed;
    detail = launch_.helper.string() + ": " + launch_.detail;
    return nullptr;
  }
  slot.state = Slot::State::Open;
  // The serial rises with each open, so a serial held by a closed or older handle does not match
  // this slot.
  slot.serial = ++serials_;
  slot.sendFailed = false;
  why = OpenFailure::None;
  detail.clear();
  return std::make_unique<Handle>(*this, opened->handle, slot.serial);
}

// In a loop: drains messages under the lock and returns as soon as any handle has a frame or was
// lost. Otherwise it waits on the socket without the lock until the deadline, and any wake-up
// leads to another drain.
void HelperBackend::wait_readable(std::span<CaptureHandle* const> handles, std::uint64_t timeout_us) {
  const Steady::time_point deadline = Steady::now() + std::chrono::microseconds(timeout_us);
  for (;;) {
    int fd = -1;
    {
      std::lock_guard lock(mutex_);
      if (running()) {
        drain(kDrainLimit);
        for (CaptureHandle* handle : handles) {
          const auto* ours = static_cast<const Handle*>(handle);
          const Slot* slot = slot_of(ours->id(), ours->serial());
          // A frame to take, or a handle lost since: the caller has something to look at.
          if (slot == nullptr || slot->state != Slot::State::Open || !slot->frames.empty()) return;
        }
        // The lock is released before the wait, so other calls can use the backend meanwhile.
        if (running()) fd = child_.socket.get();
      }
    }
    const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - Steady::now()).count();
    if (left <= 0) return;
    const timespec timeout{static_cast<time_t>(left / 1000000000), static_cast<long>(left % 1000000000)};
    pollfd p{fd, POLLIN, 0};
    // Without a helper there is nothing to wait for but the time.
    if (ppoll(fd >= 0 ? &p : nullptr, fd >= 0 ? 1 : 0, &timeout, nullptr) <= 0) return;
  }
}

// --- what the handles do ---

HelperBackend::Slot* HelperBackend::slot_of(std::uint8_t id, std::uint64_t serial) {
  Slot& slot = slots_[id];
  if (!running() || slot.state == Slot::State::Free || slot.serial != serial) return nullptr;
  return &slot;
}

bool HelperBackend::send_frame(std::uint8_t id, std::uint64_t serial, std::span<const std::uint8_t> frame) {
  // Checked before locking: a frame that fails the frame rules never reaches the helper.
  if (send_verdict(frame) != SendVerdict::Allowed) return false;
  std::lock_guard lock(mutex_);
  // A handle lost since, but not yet known here, sends on a number the helper keeps
  // closed: it answers NotSent, and the next send says so.
  Slot* slot = slot_of(id, serial);
  if (slot == nullptr || slot->state != Slot::State::Open) return false;
  // A NotSent from the helper fails exactly one later send, then the flag clears.
  if (slot->sendFailed) {
    slot->sendFailed = false;
    return false;
  }
  return send_request(wire::SendRequest{id, frame});
}

LinkState HelperBackend::handle_state(std::uint8_t id, std::uint64_t serial) {
  std::lock_guard lock(mutex_);
  const Slot* slot = slot_of(id, serial);
  if (slot == nullptr) return LinkState::Failed;  // its helper ended
  // A lost slot reports the reason taken from its Closed event.
  return slot->state == Slot::State::Open ? LinkState::Up : slot->lostAs;
}

int HelperBackend::receive_frame(std::uint8_t id, std::uint64_t serial, std::vector<std::uint8_t>& frame,
                                 std::uint64_t& arrivalNs) {
  std::lock_guard lock(mutex_);
  Slot* found = slot_of(id, serial);
  if (found == nullptr || found->state != Slot::State::Open) return -1;
  // Draining can end the helper or lose this handle, so the slot is looked up again afterwards.
  if (found->frames.empty()) drain(kDrainLimit);
  found = slot_of(id, serial);
  if (found == nullptr || found->state != Slot::State::Open) return -1;
  Slot& slot = *found;
  if (slot.frames.empty()) return 0;
  // The caller's buffer becomes a spare: no allocation per frame either way.
  frame.swap(slot.frames.front().bytes);
  arrivalNs = slot.frames.front().arrivalNs;
  // The caller's previous buffer, now swapped in, goes back to the spare list.
  recycle(std::move(slot.frames.front().bytes));
  slot.frames.pop_front();
  return 1;
}

void HelperBackend::close_handle(std::uint8_t id, std::uint64_t serial) {
  std::lock_guard lock(mutex_);
  Slot* slot = slot_of(id, serial);
  if (slot == nullptr) return;
  // The slot is freed here before the Close goes out, so frames or Closed events still arriving
  // for this number are dropped.
  slot->state = Slot::State::Free;
  forget_frames(*slot);
  send_request(wire::CloseRequest{id});
}

}  // namespace zv
