#pragma once
// The wire helper spoken to over its socket directly, as a client that checks nothing
// would: started in the calling thread's network namespace and greeted. What it answers
// is decoded; views in a message stay valid until the next one is read.

#include <sys/types.h>

#include <array>
#include <optional>
#include <string>

#include "transport/helper_launch.h"
#include "wire/wire_protocol.h"

namespace zv::test {

class RawWireClient {
 public:
  RawWireClient();  // throws std::runtime_error when the helper does not start or greet
  ~RawWireClient();  // closes the socket and reaps the helper
  RawWireClient(const RawWireClient&) = delete;
  RawWireClient& operator=(const RawWireClient&) = delete;

  void request(const wire::Request& request);
  // The next message within `ms`; nullopt on time-out, at the end, or when malformed.
  std::optional<wire::Reply> next(int ms);
  // The next message other than Frame within `ms` (frames before it are dropped).
  std::optional<wire::Reply> next_answer(int ms);
  // Opens `name`: its Opened answer (handle kNoHandle and a status on failure).
  wire::OpenedReply open(const std::string& name);
  // Sends `frame` on `handle`: the NotSent answer within `ms`, or nullopt when none came
  // (the frame went out).
  std::optional<wire::NotSentReply> send(std::uint8_t handle, std::span<const std::uint8_t> frame, int ms);

  pid_t pid() const { return child_.pid; }

 private:
  HelperChild child_;
  std::array<std::uint8_t, wire::kMaxMessage> in_{}, out_{};
};

}  // namespace zv::test
