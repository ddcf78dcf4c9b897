#pragma once
// One interface opened for management frames: an AF_PACKET socket bound to it, with the
// helper's filter locked in before the first frame can arrive (management frames only,
// untagged, for this host or a group), our own outgoing frames left out, and kernel
// arrival times.

#include <cstdint>
#include <span>
#include <string>

#include "wire/wire_protocol.h"

namespace zv::helper {

class PacketSocket {
 public:
  PacketSocket() = default;
  // Opens `name`; on failure not open(), with the reason in `status` and the system's
  // words in `detail` (InterfaceDown for an interface that is not up). CAP_NET_RAW is
  // raised only around the socket's creation.
  PacketSocket(const std::string& name, wire::OpenStatus& status, std::string& detail);
  PacketSocket(PacketSocket&& other) noexcept;
  PacketSocket& operator=(PacketSocket&& other) noexcept;
  PacketSocket(const PacketSocket&) = delete;
  PacketSocket& operator=(const PacketSocket&) = delete;
  ~PacketSocket();

  bool open() const { return fd_ >= 0; }
  int fd() const { return fd_; }

  // The current hardware address of the interface the socket is bound to, read from the
  // kernel now (a changed address is followed); false once the interface was removed.
  bool own_address(MacAddress& mac) const;
  // Puts one frame on the wire as it is; the caller has checked it against the rules.
  bool send(std::span<const std::uint8_t> frame) const;

  enum class Read { Frame, Skipped, Empty, Failed };
  // One waiting frame into `buffer` without blocking: Frame with its length and arrival
  // (ns since the epoch), Skipped for a frame that must not be delivered (longer than
  // `buffer`, ours, another host's, VLAN-tagged, or not a management frame), Empty when
  // none waits, Failed with the system's error number in `error`.
  Read receive(std::span<std::uint8_t> buffer, std::size_t& length, std::uint64_t& arrivalNs, int& error) const;
  // Why the socket failed with `error`: its interface went down or away, or otherwise.
  wire::CloseReason loss_reason(int error) const;

 private:
  void close();
  int fd_ = -1;
};

}  // namespace zv::helper
