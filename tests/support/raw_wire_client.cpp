/*
 * Drives the wire helper over the socket of a launched child. The constructor starts the built
 * helper and waits up to 5 s for a HelloReply. request encodes into out_ and sends it, and next
 * polls and then decodes whatever one recv brings into in_. next_answer skips FrameEvent replies,
 * so open and send wait for the reply to their own request.
 */
#include "support/raw_wire_client.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <stdexcept>

#include "support/wire_helper_copies.h"

namespace zv::test {

RawWireClient::RawWireClient() {
  const std::filesystem::path helper = built_wire_helper();
  // launch_helper takes a span of paths; only the built helper is given here.
  if (launch_helper(std::span(&helper, 1), child_).failure != OpenFailure::None)
    throw std::runtime_error("the wire helper did not start");
  const auto hello = next(5000);
  if (!hello || !std::holds_alternative<wire::HelloReply>(*hello)) throw std::runtime_error("the wire helper did not greet");
}

RawWireClient::~RawWireClient() {
  // The socket is closed before the wait, so the helper sees the end of its connection; waitpid
  // then reaps it.
  child_.socket = FileDescriptor();
  if (child_.pid > 0) waitpid(child_.pid, nullptr, 0);
}

void RawWireClient::request(const wire::Request& request) {
  const std::size_t size = wire::encode(request, out_);
  // An encode size of 0 or a short send throws. MSG_NOSIGNAL turns a helper that has closed its
  // end into a failed send rather than a SIGPIPE.
  if (size == 0 || ::send(child_.socket.get(), out_.data(), size, MSG_NOSIGNAL) != static_cast<ssize_t>(size))
    throw std::runtime_error("a request could not be sent to the wire helper");
}

std::optional<wire::Reply> RawWireClient::next(int ms) {
  pollfd p{child_.socket.get(), POLLIN, 0};
  if (poll(&p, 1, ms) <= 0) return std::nullopt;
  // poll reported the socket readable, so MSG_DONTWAIT does not change the result here. A recv of
  // 0 or an error gives nullopt, the same as a timeout.
  const ssize_t n = recv(child_.socket.get(), in_.data(), in_.size(), MSG_DONTWAIT);
  if (n <= 0) return std::nullopt;
  return wire::decode_reply(std::span<const std::uint8_t>(in_.data(), static_cast<std::size_t>(n)));
}

std::optional<wire::Reply> RawWireClient::next_answer(int ms) {
  for (;;) {
    auto reply = next(ms);
    // Each FrameEvent read starts a new wait of ms; any other reply, or none, is returned.
    if (!reply || !std::holds_alternative<wire::FrameEvent>(*reply)) return reply;
  }
}

wire::OpenedReply RawWireClient::open(const std::string& name) {
  request(wire::OpenRequest{name});
  const auto answer = next_answer(5000);
  if (!answer || !std::holds_alternative<wire::OpenedReply>(*answer))
    throw std::runtime_error("the wire helper did not answer an Open");
  return std::get<wire::OpenedReply>(*answer);
}

std::optional<wire::NotSentReply> RawWireClient::send(std::uint8_t handle, std::span<const std::uint8_t> frame,
                                                      int ms) {
  request(wire::SendRequest{handle, frame});
  const auto answer = next_answer(ms);
  // nullopt means nothing but FrameEvents, or nothing at all, came within ms. Any answer other
  // than NotSentReply throws.
  if (!answer) return std::nullopt;
  if (!std::holds_alternative<wire::NotSentReply>(*answer))
    throw std::runtime_error("the wire helper answered a Send with something else");
  return std::get<wire::NotSentReply>(*answer);
}

}  // namespace zv::test
