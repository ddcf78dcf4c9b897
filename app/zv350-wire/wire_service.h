#pragma once
// The helper's loop: answers its client's requests in order and hands over every management
// frame that arrives on an open interface, until the client closes the socket. A malformed
// request ends it at once, with nothing sent.

#include <array>
#include <cstdint>
#include <span>

#include "packet_socket.h"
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
  Step deliver_frames(std::uint8_t handle);
  // Sends a reply, waiting while the client's queue is full; false when the client is gone.
  bool reply(const wire::Reply& reply);

  int client_;
  bool holdsCapability_;
  std::array<PacketSocket, wire::kMaxHandles> sockets_;
  std::array<std::uint8_t, wire::kMaxMessage + 1> in_{};
  std::array<std::uint8_t, wire::kMaxMessage> out_{};
  std::array<std::uint8_t, wire::kMaxDeliveredFrame + 1> frame_{};
};

}  // namespace zv::helper
