#pragma once
// The capture backend over the wire helper zv350-wire, for a program that may not open
// packet sockets itself. The helper is started on first use, one per backend (the program
// has one), and ends when the backend does. All handles share its socket: frames it
// hands over are kept per handle until taken, and wait_readable waits on that socket.
// Safe to use from more than one thread (the firmware upgrade sends from a worker).
// A frame the helper's rules refuse is refused here already; a send the helper could not
// carry out is reported by the next send on that handle (the helper answers a Send only
// when its frame did not go out, so that an exchange waits for the helper once).
//
// When the helper cannot be started, listing still works (the kernel lists interfaces to
// anyone) and every open fails with the reason: HelperMissing, HelperNotInGroup,
// HelperNeedsNewLogin or HelperFailed, with the helper's path as the detail; a helper
// without its capability gives HelperWithoutCapability. A helper that broke off is
// started again at the next listing.
//
// A handle the helper closed by itself (its interface went down or away) is lost: its
// link_state() says why, it sends and delivers nothing more, and the helper keeps its
// number until the handle is destroyed, so that no later handle can be mistaken for it.

#include <sys/types.h>

#include <array>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "transport/capture_backend.h"
#include "transport/helper_launch.h"
#include "wire/wire_protocol.h"

namespace zv {

class HelperBackend final : public CaptureBackend {
 public:
  // `candidates`: where the helper may be, in the order they are tried.
  explicit HelperBackend(std::vector<std::filesystem::path> candidates);
  ~HelperBackend() override;  // closes the socket (the helper ends) and reaps the helper
  HelperBackend(const HelperBackend&) = delete;
  HelperBackend& operator=(const HelperBackend&) = delete;

  bool list_interfaces(std::vector<InterfaceInfo>& out) override;
  bool read_address(const std::string& name, MacAddress& mac) override;
  std::unique_ptr<CaptureHandle> open(const std::string& name, OpenFailure& why, std::string& detail) override;
  void wait_readable(std::span<CaptureHandle* const> handles, std::uint64_t timeout_us) override;
  bool sends_only_own_source() const override { return true; }

  // The running helper's process id; -1 when none runs.
  pid_t helper_pid();
  // The arrival time (ns since the epoch) the helper gave the last frame `handle` took.
  static std::uint64_t last_arrival_ns(const CaptureHandle& handle);

 private:
  class Handle;
  struct QueuedFrame {
    std::vector<std::uint8_t> bytes;
    std::uint64_t arrivalNs = 0;
  };
  // A helper handle number as this side sees it: free, open for the handle of `serial`,
  // or lost (closed by the helper, its number kept until that handle is destroyed).
  struct Slot {
    enum class State { Free, Open, Lost };
    State state = State::Free;
    std::uint64_t serial = 0;
    LinkState lostAs = LinkState::Up;
    bool sendFailed = false;  // the helper said an earlier frame did not go out
    std::deque<QueuedFrame> frames;
  };

  // What the handles do, each under mutex_. A handle is known by its slot and its serial:
  // once the slot serves another, the handle is dead.
  bool send_frame(std::uint8_t id, std::uint64_t serial, std::span<const std::uint8_t> frame);
  int receive_frame(std::uint8_t id, std::uint64_t serial, std::vector<std::uint8_t>& frame,
                    std::uint64_t& arrivalNs);
  void close_handle(std::uint8_t id, std::uint64_t serial);
  LinkState handle_state(std::uint8_t id, std::uint64_t serial);
  Slot* slot_of(std::uint8_t id, std::uint64_t serial);

  // All of these run with mutex_ held.
  // Starts the helper unless it runs; `again`: also when an earlier start failed or it
  // broke off (a listing tries again, an open does not).
  bool ensure_started(bool again);
  void recycle(std::vector<std::uint8_t>&& bytes);
  // Closes the socket and reaps the helper (killed when `kill` or when it does not end
  // by itself at once); its wait status, or -1.
  int stop_helper(bool kill);
  void broke_off(const char* why);
  // Reads one message, waiting up to `timeoutMs` (0: not at all); frames go to their
  // slot. The reply when the message was one; nullopt otherwise (also when the helper
  // broke off, which running() then tells).
  std::optional<wire::Reply> read_one(int timeoutMs, bool& gotMessage);
  // Sends a request, then reads until its reply of type T arrives.
  template <typename T>
  std::optional<T> ask(const wire::Request& request);
  bool send_request(const wire::Request& request);
  void drain(int limit);
  void take_frame(const wire::FrameEvent& event);
  void take_closed(const wire::ClosedEvent& event);
  void forget_frames(Slot& slot);
  bool running() const { return child_.pid > 0; }

  std::vector<std::filesystem::path> candidates_;
  std::mutex mutex_;
  HelperChild child_;
  std::uint64_t serials_ = 0;  // counts handles opened
  bool attempted_ = false;
  bool holdsCapability_ = false;
  LaunchOutcome launch_;
  std::map<std::string, MacAddress> addresses_;
  std::array<Slot, wire::kMaxHandles> slots_;
  std::vector<std::vector<std::uint8_t>> spare_;  // frame buffers to reuse
  std::array<std::uint8_t, wire::kMaxMessage + 1> in_{};
  std::array<std::uint8_t, wire::kMaxMessage> out_{};
};

}  // namespace zv
