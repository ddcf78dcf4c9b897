/*
 * Runs the helper's single-threaded poll loop. Each turn polls the client's socket and every open
 * packet socket, takes up to kFramesPerTurn frames from each ready interface, and then serves at
 * most one client request. Requests are decoded into a variant and passed on to open, send or
 * close. Replies go out through reply(), which blocks, while frames are sent without blocking and
 * dropped when the client's queue is full. A successful send sets outstanding_ to Answer, and the
 * next frame handed over moves it to Request; at both points awakeChoice_ decides whether
 * stay_awake holds poll's timeout at zero.
 */
#include "wire_service.h"

#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "wire/exchange_wait.h"
#include "wire/frame_rules.h"
#include "wire/interface_list.h"

namespace zv::helper {
namespace {

// Frames taken from one interface before the client's requests are looked at again.
constexpr int kFramesPerTurn = 32;

// Each verdict has its own result; the return after the switch covers a value outside the enum.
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
    case SendVerdict::ForeignSource:
      return wire::SendResult::ForeignSource;
  }
  return wire::SendResult::NotManagement;
}

}  // namespace

void WireService::stay_awake(bool wanted) {
  const std::uint64_t now = wire::monotonic_ns();
  // The client is our parent.
  awake_ = wanted ? awakeWay_.now(getppid(), now) : wire::Awake::No;
  // Zero turns the busy wait off; otherwise it lasts kExchangeAwakeNs from now.
  awakeUntilNs_ = awake_ != wire::Awake::No ? now + wire::kExchangeAwakeNs : 0;
}

int WireService::run() {
  if (!reply(wire::HelloReply{wire::kProtocolVersion, holdsCapability_})) return kClientLost;
  for (;;) {
    // Rebuilt every turn because handles open and close between turns; index 0 is the client, and
    // handleOf maps each later index back to its handle.
    pollfd fds[1 + wire::kMaxHandles];
    std::uint8_t handleOf[1 + wire::kMaxHandles] = {};
    nfds_t count = 0;
    fds[count++] = {client_, POLLIN, 0};
    for (std::uint8_t h = 0; h < wire::kMaxHandles; ++h) {
      if (!sockets_[h].open()) continue;
      handleOf[count] = h;
      fds[count++] = {sockets_[h].fd(), POLLIN, 0};
    }
    const bool awake = wire::monotonic_ns() < awakeUntilNs_;
    // A zero timeout busy-polls while awake; -1 sleeps until a descriptor is ready.
    const int ready = poll(fds, count, awake ? 0 : -1);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return kClientLost;
    }
    if (ready == 0) {
      // Awake, nothing yet: on a CPU shared with the client, let it run first.
      if (awake_ == wire::Awake::Yielding) sched_yield();
      continue;
    }
    // Interfaces are drained before the client's request is read.
    for (nfds_t i = 1; i < count; ++i) {
      if (fds[i].revents == 0) continue;
      if (deliver_frames(handleOf[i]) == Step::Lost) return kClientLost;
    }
    // POLLHUP and POLLERR land here too, and recvmsg then reports End or Lost.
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
  // EAGAIN means poll woke with nothing to read; EINTR is retried on the next turn.
  if (n < 0) return errno == EAGAIN || errno == EINTR ? Step::Continue : Step::Lost;
  // A read of zero bytes is taken as the client closing its end.
  if (n == 0) return Step::End;
  // A request longer than in_ comes back with MSG_TRUNC set and ends the helper.
  if ((message.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) != 0) return Step::Malformed;
  const auto request = wire::decode_request(std::span<const std::uint8_t>(in_.data(), static_cast<std::size_t>(n)));
  if (!request) return Step::Malformed;
  return handle(*request);
}

WireService::Step WireService::handle(const wire::Request& request) {
  if (std::holds_alternative<wire::ListRequest>(request)) {
    std::vector<wire::EthernetInterface> found;
    wire::InterfacesReply listing;
    // When the listing fails, an empty listing is still sent.
    if (wire::list_ethernet_interfaces(found)) {
      for (wire::EthernetInterface& f : found)
        listing.interfaces.push_back({std::move(f.name), std::move(f.description), f.mac,
                                      holdsCapability_ ? wire::OpenStatus::Opened : wire::OpenStatus::WithoutCapability});
    }
    return reply(listing) ? Step::Continue : Step::Lost;
  }
  if (const auto* opening = std::get_if<wire::OpenRequest>(&request)) return open(*opening);
  if (const auto* sending = std::get_if<wire::SendRequest>(&request)) return send(*sending);
  // Assigning an empty PacketSocket closes the old descriptor through the move assignment, and
  // clearing awaitingClose_ lets open reuse the number.
  const auto& close = std::get<wire::CloseRequest>(request);
  sockets_[close.handle] = PacketSocket();
  awaitingClose_[close.handle] = false;
  return Step::Continue;
}

WireService::Step WireService::open(const wire::OpenRequest& request) {
  wire::OpenedReply answer;
  std::string detail;
  std::uint8_t free = wire::kNoHandle;
  // The lowest handle that is neither open nor awaiting Close is chosen: with 0 open, 1 lost and 2
  // free, it is 2.
  for (std::uint8_t h = 0; h < wire::kMaxHandles && free == wire::kNoHandle; ++h)
    if (!sockets_[h].open() && !awaitingClose_[h]) free = h;
  if (!holdsCapability_) {
    answer.status = wire::OpenStatus::WithoutCapability;
  } else if (free == wire::kNoHandle) {
    answer.status = wire::OpenStatus::TooManyOpen;
  } else {
    // The constructor fills in status and detail; on failure the socket is dropped and no handle
    // is assigned.
    PacketSocket socket(std::string(request.name), answer.status, detail);
    if (socket.open()) {
      sockets_[free] = std::move(socket);
      answer.handle = free;
    }
  }
  if (detail.size() > wire::kMaxDetailLength) detail.resize(wire::kMaxDetailLength);
  answer.detail = detail;
  return reply(answer) ? Step::Continue : Step::Lost;
}

WireService::Step WireService::send(const wire::SendRequest& request) {
  const PacketSocket& socket = sockets_[request.handle];
  // The first verdict needs no address; after the socket's own address is known, the rules are
  // applied again with it.
  wire::NotSentReply answer{request.handle, result_of(send_verdict(request.frame))};
  MacAddress own{};
  if (answer.result == wire::SendResult::Sent) {
    if (!socket.open())
      answer.result = wire::SendResult::NotOpen;
    else if (!socket.own_address(own))
      answer.result = wire::SendResult::Failed;  // its interface is gone: Closed follows
    else if (const SendVerdict verdict = send_verdict(request.frame, own); verdict != SendVerdict::Allowed)
      answer.result = result_of(verdict);
    else if (!socket.send(request.frame))
      answer.result = wire::SendResult::Failed;
  }
  // A sent frame gets no reply; its answer reaches the client as a FrameEvent, and only failures
  // are answered with NotSent.
  if (answer.result == wire::SendResult::Sent) {
    if (outstanding_ == Outstanding::Answer) awakeChoice_.missed();  // its forerunner's never came
    outstanding_ = Outstanding::Answer;
    sentNs_ = wire::realtime_ns();
    stay_awake(awakeChoice_.stay_awake());
    return Step::Continue;
  }
  return reply(answer) ? Step::Continue : Step::Lost;
}

WireService::Step WireService::lose(std::uint8_t handle, wire::CloseReason reason) {
  sockets_[handle] = PacketSocket();
  // The number stays taken, so a later Send on it gets NotOpen until the client's Close frees it.
  awaitingClose_[handle] = true;
  return reply(wire::ClosedEvent{handle, reason}) ? Step::Continue : Step::Lost;
}

WireService::Step WireService::deliver_frames(std::uint8_t handle) {
  for (int i = 0; i < kFramesPerTurn; ++i) {
    std::size_t length = 0;
    std::uint64_t arrival = 0;
    int error = 0;
    switch (sockets_[handle].receive(frame_, length, arrival, error)) {
      case PacketSocket::Read::Empty:
        return Step::Continue;
      case PacketSocket::Read::Failed:
        return lose(handle, sockets_[handle].loss_reason(error));
      case PacketSocket::Read::Skipped:
        // Skipped frames count against kFramesPerTurn, so a flood of filtered frames cannot starve
        // the client's requests.
        continue;
      case PacketSocket::Read::Frame:
        break;
    }
    const wire::FrameEvent event{handle, arrival, std::span<const std::uint8_t>(frame_.data(), length)};
    const std::size_t size = wire::encode(wire::Reply(event), out_);
    // When encode yields zero bytes, the frame is dropped.
    if (size == 0) continue;
    // A client that does not keep up loses frames, as a full capture buffer would.
    const ssize_t sent = ::send(client_, out_.data(), size, MSG_DONTWAIT | MSG_NOSIGNAL);
    // ENOBUFS, like EAGAIN, counts as a full queue, and the frame is lost.
    if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != ENOBUFS) return Step::Lost;
    // The answer of an exchange: its client's next request may follow at once.
    if (outstanding_ == Outstanding::Answer) {
      const bool awake = wire::monotonic_ns() < awakeUntilNs_;
      // The first frame after a send is taken as its answer, and its timing is fed to
      // awakeChoice_.
      awakeChoice_.answered(sentNs_, arrival, wire::realtime_ns(), awake);
      outstanding_ = Outstanding::Request;
      stay_awake(awakeChoice_.pays());
    }
  }
  return Step::Continue;
}

bool WireService::reply(const wire::Reply& reply) {
  const std::size_t size = wire::encode(reply, out_);
  if (size == 0) return false;
  for (;;) {
    // A SOCK_SEQPACKET send is all or nothing; only EINTR is retried, and any other error means
    // the client is lost.
    if (::send(client_, out_.data(), size, MSG_NOSIGNAL) == static_cast<ssize_t>(size)) return true;
    if (errno != EINTR) return false;
  }
}

}  // namespace zv::helper
