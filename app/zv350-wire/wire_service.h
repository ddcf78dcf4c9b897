#pragma once
// The helper's loop: answers its client's requests in order and hands over every management
// frame that arrives on an open interface, until the client closes the socket. A malformed
// request ends it at once, with nothing sent.
//
// A handle the helper closes by itself (its interface went down or away, its socket
// failed) is told to the client with Closed and keeps its number until the client closes
// it. While an exchange is outstanding the loop stays awake (wire/exchange_wait.h): after
// a Send went out, and after the first frame handed over then; otherwise it sleeps.

#include <array>
#include <cstdint>
#include <span>

#include "packet_socket.h"
#include "wire/exchange_wait.h"
#include "wire/wire_protocol.h"

namespace zv::helper {

// Exit statuses of the helper.
inline constexpr int kEndedByClient = 0;
inline constexpr int kBadStart = 2;
inline constexpr int kMalformedRequest = 3;
inline constexpr int kClientLost = 4;

class WireService {
 public:
  WireService(int client, bool holdsCapability) : client_(client), holdsCapability_(holdsCapability) {}
  // Greets the client and serves it; the exit status.
  int run();

 private:
  enum class Step { Continue, End, Malformed, Lost };
  Step serve_request();
  Step handle(const wire::Request& request);
  Step open(const wire::OpenRequest& request);
  Step send(const wire::SendRequest& request);
  Step deliver_frames(std::uint8_t handle);
  // Closes `handle` for its own reason and tells the client.
  Step lose(std::uint8_t handle, wire::CloseReason reason);
  // Sends a reply, waiting while the client's queue is full; false when the client is gone.
  bool reply(const wire::Reply& reply);
  // What is outstanding now: nothing, the answer to a frame that went out, or the
  // client's next request after that answer was handed over.
  enum class Outstanding { Nothing, Answer, Request };
  // Stays awake for kExchangeAwakeNs from now when `wanted` and the machine allows it.
  void stay_awake(bool wanted);

  int client_;
  bool holdsCapability_;
  std::array<PacketSocket, wire::kMaxHandles> sockets_;
  // Closed by the helper, its number kept until the client's Close.
  std::array<bool, wire::kMaxHandles> awaitingClose_{};
  Outstanding outstanding_ = Outstanding::Nothing;
  std::uint64_t sentNs_ = 0;        // when the last frame went out (realtime clock)
  std::uint64_t awakeUntilNs_ = 0;  // no sleep before this (monotonic clock)
  wire::AwakeChoice awakeChoice_;
  wire::AwakeWay awakeWay_;
  wire::Awake awake_ = wire::Awake::No;
  std::array<std::uint8_t, wire::kMaxMessage + 1> in_{};
  std::array<std::uint8_t, wire::kMaxMessage> out_{};
  std::array<std::uint8_t, wire::kMaxDeliveredFrame + 1> frame_{};
};

}  // namespace zv::helper
