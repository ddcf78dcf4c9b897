#include "wire_service.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>

#include "wire/frame_rules.h"
#include "wire/interface_list.h"

namespace zv::helper {
namespace {

// Frames taken from one interface before the client's requests are looked at again.
constexpr int kFramesPerTurn = 32;

wire::SendResult result_of(SendVerdict verdict) {
  switch (verdict) {
    case SendVerdict::Allowed:
      return wire::SendResult::Sent;
    case SendVerdict::BadLength:
      return wire::SendResult::BadLength;
    case SendVerdict::NotManagement:
      return wire::SendResult::NotManagement;
    case SendVerdict::GroupSource:
      return wire::SendResult::GroupSource;
  }
  return wire::SendResult::NotManagement;
}

}  // namespace

int WireService::run() {
  if (!reply(wire::HelloReply{wire::kProtocolVersion, holdsCapability_})) return kClientLost;
  for (;;) {
    pollfd fds[1 + wire::kMaxHandles];
    std::uint8_t handleOf[1 + wire::kMaxHandles] = {};
    nfds_t count = 0;
    fds[count++] = {client_, POLLIN, 0};
    for (std::uint8_t h = 0; h < wire::kMaxHandles; ++h) {
      if (!sockets_[h].open()) continue;
      handleOf[count] = h;
      fds[count++] = {sockets_[h].fd(), POLLIN, 0};
    }
    if (poll(fds, count, -1) < 0) {
      if (errno == EINTR) continue;
      return kClientLost;
    }
    for (nfds_t i = 1; i < count; ++i) {
      if (fds[i].revents == 0) continue;
      const Step step = deliver_frames(handleOf[i]);
      if (step == Step::Lost) return kClientLost;
    }
    if (fds[0].revents != 0) {
      switch (serve_request()) {
        case Step::Continue: break;
        case Step::End: return kEndedByClient;
        case Step::Malformed: return kMalformedRequest;
        case Step::Lost: return kClientLost;
      }
    }
  }
}

WireService::Step WireService::serve_request() {
  // No room for descriptors: any the client passes along are dropped by the kernel and
  // the message is refused as malformed.
  iovec part{in_.data(), in_.size()};
  msghdr message{};
  message.msg_iov = &part;
  message.msg_iovlen = 1;
  const ssize_t n = recvmsg(client_, &message, MSG_DONTWAIT);
  if (n < 0) return errno == EAGAIN || errno == EINTR ? Step::Continue : Step::Lost;
  if (n == 0) return Step::End;
  if ((message.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) != 0) return Step::Malformed;
  const auto request = wire::decode_request(std::span<const std::uint8_t>(in_.data(), static_cast<std::size_t>(n)));
  if (!request) return Step::Malformed;
  return handle(*request);
}

WireService::Step WireService::handle(const wire::Request& request) {
  if (std::holds_alternative<wire::ListRequest>(request)) {
    std::vector<wire::EthernetInterface> found;
    wire::InterfacesReply listing;
    if (wire::list_ethernet_interfaces(found)) {
      for (wire::EthernetInterface& f : found)
        listing.interfaces.push_back({std::move(f.name), std::move(f.description), f.mac,
                                      holdsCapability_ ? wire::OpenStatus::Opened : wire::OpenStatus::WithoutCapability});
    }
    return reply(listing) ? Step::Continue : Step::Lost;
  }
  if (const auto* open = std::get_if<wire::OpenRequest>(&request)) {
    wire::OpenedReply answer;
    std::string detail;
    std::uint8_t free = wire::kNoHandle;
    for (std::uint8_t h = 0; h < wire::kMaxHandles && free == wire::kNoHandle; ++h)
      if (!sockets_[h].open()) free = h;
    if (!holdsCapability_) {
      answer.status = wire::OpenStatus::WithoutCapability;
    } else if (free == wire::kNoHandle) {
      answer.status = wire::OpenStatus::TooManyOpen;
    } else {
      PacketSocket socket(std::string(open->name), answer.status, detail);
      if (socket.open()) {
        sockets_[free] = std::move(socket);
        answer.handle = free;
      }
    }
    if (detail.size() > wire::kMaxDetailLength) detail.resize(wire::kMaxDetailLength);
    answer.detail = detail;
    return reply(answer) ? Step::Continue : Step::Lost;
  }
  if (const auto* send = std::get_if<wire::SendRequest>(&request)) {
    wire::NotSentReply answer{send->handle, result_of(send_verdict(send->frame))};
    if (answer.result == wire::SendResult::Sent) {
      if (!sockets_[send->handle].open())
        answer.result = wire::SendResult::NotOpen;
      else if (!sockets_[send->handle].send(send->frame))
        answer.result = wire::SendResult::Failed;
    }
    if (answer.result == wire::SendResult::Sent) return Step::Continue;
    return reply(answer) ? Step::Continue : Step::Lost;
  }
  const auto& close = std::get<wire::CloseRequest>(request);
  sockets_[close.handle] = PacketSocket();
  return Step::Continue;
}

WireService::Step WireService::deliver_frames(std::uint8_t handle) {
  for (int i = 0; i < kFramesPerTurn; ++i) {
    std::size_t length = 0;
    std::uint64_t arrival = 0;
    switch (sockets_[handle].receive(frame_, length, arrival)) {
      case PacketSocket::Read::Empty:
        return Step::Continue;
      case PacketSocket::Read::Failed:
        // The interface went away; the client learns it when a send fails.
        sockets_[handle] = PacketSocket();
        return Step::Continue;
      case PacketSocket::Read::Skipped:
        continue;
      case PacketSocket::Read::Frame:
        break;
    }
    const wire::FrameEvent event{handle, arrival, std::span<const std::uint8_t>(frame_.data(), length)};
    const std::size_t size = wire::encode(wire::Reply(event), out_);
    if (size == 0) continue;
    // A client that does not keep up loses frames, as a full capture buffer would.
    const ssize_t sent = ::send(client_, out_.data(), size, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != ENOBUFS) return Step::Lost;
  }
  return Step::Continue;
}

bool WireService::reply(const wire::Reply& reply) {
  const std::size_t size = wire::encode(reply, out_);
  if (size == 0) return false;
  for (;;) {
    if (::send(client_, out_.data(), size, MSG_NOSIGNAL) == static_cast<ssize_t>(size)) return true;
    if (errno != EINTR) return false;
  }
}

}  // namespace zv::helper
