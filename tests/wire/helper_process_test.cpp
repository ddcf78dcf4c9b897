// The wire helper as a process: what it keeps of its privileges and inheritance, what it
// delivers and refuses to send on a veth pair, and when it ends. Started by the backend
// in this (root) process; the tests that need a veth pair skip without root.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <thread>

#include "support/veth_network.h"
#include "support/wire_helper_copies.h"
#include "transport/helper_backend.h"
#include "transport/helper_launch.h"
#include "wire/wire_protocol.h"

namespace zv {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// The "Name:\tvalue" line of /proc/<pid>/status.
std::string status_field(pid_t pid, const std::string& name) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind(name + ":", 0) == 0) return line.substr(line.find_first_not_of(" \t", name.size() + 1));
  return "";
}

bool ends_within(pid_t pid, int ms) {
  for (int i = 0; i < ms; ++i) {
    // Reaped, or a zombie waiting for its new parent.
    if (kill(pid, 0) != 0 || status_field(pid, "State").starts_with("Z")) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

Bytes frame_from(const MacAddress& source, const MacAddress& destination, std::uint16_t etherType, std::uint8_t tag) {
  Bytes f(60, 0);
  std::copy(destination.begin(), destination.end(), f.begin());
  std::copy(source.begin(), source.end(), f.begin() + 6);
  f[12] = static_cast<std::uint8_t>(etherType >> 8);
  f[13] = static_cast<std::uint8_t>(etherType);
  f[20] = tag;
  return f;
}

// The helper started by a backend in the program side of a veth pair, its interface open.
struct HelperOnVeth {
  HelperOnVeth() {
    veth.enter_program_side();  // the helper inherits this thread's namespace
    backend = std::make_unique<HelperBackend>(std::vector<fs::path>{test::built_wire_helper()});
    std::vector<InterfaceInfo> listed;
    EXPECT_TRUE(backend->list_interfaces(listed));
    OpenFailure why = OpenFailure::None;
    std::string detail;
    handle = backend->open(veth.programInterface, why, detail);
    EXPECT_NE(handle, nullptr) << open_failure_text(why) << " " << detail;
    peer = veth.open_peer_socket();
  }
  ~HelperOnVeth() {
    handle.reset();
    backend.reset();
    close(peer);
    veth.leave();
  }
  // Frames the handle receives within `ms`.
  std::vector<Bytes> receive_for(int ms) {
    std::vector<Bytes> got;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      CaptureHandle* handles[] = {handle.get()};
      backend->wait_readable(handles, 10000);
      Bytes frame;
      while (handle->receive(frame) == 1) got.push_back(frame);
    }
    return got;
  }
  // Frames the peer receives within `ms`.
  std::vector<Bytes> peer_receives_for(int ms) {
    std::vector<Bytes> got;
    Bytes buffer(2048);
    for (long n; (n = test::raw_receive(peer, buffer.data(), buffer.size(), ms)) >= 0;)
      got.emplace_back(buffer.begin(), buffer.begin() + n);
    return got;
  }

  test::VethNetwork veth;
  std::unique_ptr<HelperBackend> backend;
  std::unique_ptr<CaptureHandle> handle;
  int peer = -1;
};

class WireHelperOnVeth : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string why = test::VethNetwork::unavailable_reason();
    if (!why.empty()) GTEST_SKIP() << why;
  }
};

// Even started by root it keeps CAP_NET_RAW alone, and only in its permitted set; it takes
// nothing from its environment and no descriptor but its socket.
TEST_F(WireHelperOnVeth, KeepsOnlyCapNetRawPermittedAndNothingInherited) {
  const int stray = open("/dev/null", O_RDONLY);  // no close-on-exec: a child would inherit it
  setenv("LD_PRELOAD", "/nonexistent/zv-preload.so", 1);
  HelperOnVeth h;
  unsetenv("LD_PRELOAD");
  close(stray);
  const pid_t pid = h.backend->helper_pid();
  ASSERT_GT(pid, 0);
  EXPECT_EQ(status_field(pid, "CapEff"), "0000000000000000");
  EXPECT_EQ(status_field(pid, "CapPrm"), "0000000000002000");  // bit 13: CAP_NET_RAW
  EXPECT_EQ(status_field(pid, "CapInh"), "0000000000000000");
  EXPECT_EQ(status_field(pid, "CapAmb"), "0000000000000000");
  EXPECT_EQ(status_field(pid, "CapBnd"), "0000000000002000");
  EXPECT_EQ(status_field(pid, "NoNewPrivs"), "1");
  std::ifstream environ("/proc/" + std::to_string(pid) + "/environ");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(environ), {}), "");
  std::set<std::string> descriptors;
  for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd"))
    descriptors.insert(entry.path().filename().string());
  // Standard input, output and error, its socket, the open packet socket.
  EXPECT_EQ(descriptors, (std::set<std::string>{"0", "1", "2", "3", "4"}));
}

TEST_F(WireHelperOnVeth, DeliversNothingButManagementFrames) {
  HelperOnVeth h;
  const std::vector<std::pair<std::uint16_t, std::uint8_t>> sent = {
      {0x0806, 1}, {0x0800, 2}, {0x88E1, 3}, {0x86DD, 4}, {0x8100, 5}, {0x887B, 6}, {0x88CC, 7}};
  for (const auto& [etherType, tag] : sent) {
    const Bytes f = frame_from(h.veth.peerMac, etherType == 0x0806 ? kBroadcastMac : h.veth.programMac, etherType, tag);
    ASSERT_TRUE(test::raw_send(h.peer, f.data(), f.size()));
  }
  const std::vector<Bytes> got = h.receive_for(300);
  std::vector<std::uint8_t> tags;
  for (const Bytes& f : got) tags.push_back(f[20]);
  EXPECT_EQ(tags, (std::vector<std::uint8_t>{3, 6}));
  EXPECT_GT(HelperBackend::last_arrival_ns(*h.handle), 0u);
}

TEST_F(WireHelperOnVeth, RefusesToSendWhatTheRulesForbid) {
  HelperOnVeth h;
  const MacAddress own = h.veth.programMac;
  const MacAddress peer = h.veth.peerMac;
  struct Refused {
    const char* what;
    Bytes frame;
  };
  Bytes shortFrame = frame_from(own, peer, 0x88E1, 4);
  shortFrame.resize(40);
  const std::vector<Refused> refused = {
      {"IPv4", frame_from(own, peer, 0x0800, 1)},
      {"ARP", frame_from(own, kBroadcastMac, 0x0806, 2)},
      {"a group source", frame_from(kBroadcastMac, peer, 0x88E1, 3)},
      {"shorter than 60 bytes", shortFrame},
  };
  for (const Refused& r : refused) EXPECT_FALSE(h.handle->send(r.frame)) << r.what;
  // From the interface's own address (any other source is refused by the helper, see
  // helper_wire_faults_test.cpp).
  const Bytes allowed = frame_from(own, peer, 0x887B, 9);
  EXPECT_TRUE(h.handle->send(allowed));
  const std::vector<Bytes> arrived = h.peer_receives_for(300);
  ASSERT_EQ(arrived.size(), 1u);
  EXPECT_EQ(arrived[0], allowed);
}

// The helper spoken to directly, as a client that does not check anything would: started
// on the program side of a veth pair, greeted, its interface open as handle 0.
struct RawHelper {
  explicit RawHelper(test::VethNetwork& veth) {
    const fs::path helper = test::built_wire_helper();
    EXPECT_EQ(launch_helper(std::span(&helper, 1), child).failure, OpenFailure::None);
    const auto hello = receive();
    EXPECT_TRUE(hello && std::holds_alternative<wire::HelloReply>(*hello));
    const std::size_t size = wire::encode(wire::Request(wire::OpenRequest{veth.programInterface}), out);
    send(Bytes(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(size)));
    const auto opened = receive();
    EXPECT_TRUE(opened && std::get<wire::OpenedReply>(*opened).handle == 0);
  }
  ~RawHelper() {
    child.socket = FileDescriptor();
    if (child.pid > 0) waitpid(child.pid, nullptr, 0);
  }
  void send(const Bytes& message) {
    EXPECT_EQ(::send(child.socket.get(), message.data(), message.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(message.size()));
  }
  std::optional<wire::Reply> receive(int flags = 0) {
    const ssize_t n = recv(child.socket.get(), in.data(), in.size(), flags);
    if (n <= 0) return std::nullopt;
    return wire::decode_reply(std::span<const std::uint8_t>(in.data(), static_cast<std::size_t>(n)));
  }
  // Its exit status once it ended by itself, -1 while it runs after `ms`.
  int exit_status_within(int ms) {
    for (int i = 0; i < ms; ++i) {
      int status = 0;
      if (waitpid(child.pid, &status, WNOHANG) == child.pid) {
        child.pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return -1;
  }

  HelperChild child;
  std::array<std::uint8_t, wire::kMaxMessage> in{}, out{};
};

Bytes send_message(std::uint8_t type, std::uint8_t handle, const Bytes& frame, std::size_t lengthField) {
  Bytes m{static_cast<std::uint8_t>(lengthField), static_cast<std::uint8_t>(lengthField >> 8), type, handle};
  m.insert(m.end(), frame.begin(), frame.end());
  return m;
}

// Well-formed requests for frames the rules forbid are refused one by one, nothing leaves,
// and the helper goes on.
TEST_F(WireHelperOnVeth, RefusesForbiddenFramesItIsAskedToSend) {
  test::VethNetwork veth;
  veth.enter_program_side();
  const int peer = veth.open_peer_socket();
  {
    RawHelper raw(veth);
    Bytes shortFrame = frame_from(veth.programMac, veth.peerMac, 0x88E1, 1);
    shortFrame.resize(30);
    const std::vector<std::pair<Bytes, wire::SendResult>> forbidden = {
        {frame_from(veth.programMac, veth.peerMac, 0x0800, 1), wire::SendResult::NotManagement},
        {frame_from(veth.programMac, kBroadcastMac, 0x0806, 2), wire::SendResult::NotManagement},
        {frame_from(kBroadcastMac, veth.peerMac, 0x88E1, 3), wire::SendResult::GroupSource},
        {shortFrame, wire::SendResult::BadLength},
    };
    for (const auto& [frame, result] : forbidden) {
      raw.send(send_message(0x03, 0, frame, 4 + frame.size()));
      const auto answer = raw.receive();
      ASSERT_TRUE(answer.has_value());
      EXPECT_EQ(std::get<wire::NotSentReply>(*answer).result, result);
    }
    Bytes buffer(2048);
    EXPECT_LT(test::raw_receive(peer, buffer.data(), buffer.size(), 100), 0) << "a forbidden frame went out";
    const Bytes allowed = frame_from(veth.programMac, veth.peerMac, 0x887B, 4);
    raw.send(send_message(0x03, 0, allowed, 4 + allowed.size()));
    ASSERT_EQ(test::raw_receive(peer, buffer.data(), buffer.size(), 1000), static_cast<long>(allowed.size()));
    EXPECT_FALSE(raw.receive(MSG_DONTWAIT).has_value()) << "a frame that went out has no answer";
  }
  close(peer);
  veth.leave();
}

// A request that breaks the protocol ends the helper at once, without the frame it carries
// and without an answer.
TEST_F(WireHelperOnVeth, MalformedRequestEndsItWithoutAFrameSent) {
  test::VethNetwork veth;
  veth.enter_program_side();
  const int peer = veth.open_peer_socket();
  const Bytes frame = frame_from(veth.programMac, veth.peerMac, 0x88E1, 1);
  const std::size_t length = 4 + frame.size();
  const std::vector<std::pair<const char*, Bytes>> cases = {
      {"length field one short", send_message(0x03, 0, frame, length - 1)},
      {"length field one long", send_message(0x03, 0, frame, length + 1)},
      {"handle out of range", send_message(0x03, 9, frame, length)},
      {"unknown type", send_message(0x13, 0, frame, length)},
      {"a reply's type", send_message(0x85, 0, frame, length)},
  };
  for (const auto& [what, message] : cases) {
    RawHelper raw(veth);
    raw.send(message);
    EXPECT_EQ(raw.exit_status_within(5000), 3) << what;
    EXPECT_FALSE(raw.receive(MSG_DONTWAIT).has_value()) << what << ": it answered";
    Bytes buffer(2048);
    EXPECT_LT(test::raw_receive(peer, buffer.data(), buffer.size(), 100), 0) << what << ": a frame went out";
  }
  close(peer);
  veth.leave();
}

// The helper ends with its client: killed, or closing its end.
TEST(WireHelper, EndsWhenItsClientIsKilled) {
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  const pid_t client = fork();
  ASSERT_GE(client, 0);
  if (client == 0) {
    HelperBackend backend({test::built_wire_helper()});
    std::vector<InterfaceInfo> listed;
    backend.list_interfaces(listed);
    const pid_t helper = backend.helper_pid();
    if (write(report[1], &helper, sizeof helper) != sizeof helper) _exit(1);
    pause();
    _exit(0);
  }
  close(report[1]);
  pid_t helper = -1;
  ASSERT_EQ(read(report[0], &helper, sizeof helper), static_cast<ssize_t>(sizeof helper));
  close(report[0]);
  ASSERT_GT(helper, 0);
  EXPECT_FALSE(ends_within(helper, 50));
  kill(client, SIGKILL);
  waitpid(client, nullptr, 0);
  EXPECT_TRUE(ends_within(helper, 5000));

  HelperBackend backend({test::built_wire_helper()});
  std::vector<InterfaceInfo> listed;
  ASSERT_TRUE(backend.list_interfaces(listed));
  const pid_t second = backend.helper_pid();
  ASSERT_GT(second, 0);
  EXPECT_EQ(status_field(second, "CapEff"), "0000000000000000");
}

// Not there, or not ours to run: the backend says which, and still lists the interfaces.
TEST(WireHelper, MissingHelperIsToldAndTheInterfacesStillListed) {
  HelperBackend missing({"/nonexistent/zv350-wire"});
  std::vector<InterfaceInfo> listed;
  EXPECT_TRUE(missing.list_interfaces(listed));
  OpenFailure why = OpenFailure::None;
  std::string detail;
  EXPECT_EQ(missing.open("lo", why, detail), nullptr);
  EXPECT_EQ(why, OpenFailure::HelperMissing);
  EXPECT_EQ(detail, "/nonexistent/zv350-wire");
  EXPECT_EQ(missing.helper_pid(), -1);
}

TEST(WireHelper, HelperTheUserMayNotRunIsToldAsSuch) {
  if (geteuid() == 0) GTEST_SKIP() << "root may run any program: the refusal needs another user";
  std::vector<InterfaceInfo> listed;
  OpenFailure why = OpenFailure::None;
  std::string detail;
  const fs::path folder = fs::path(testing::TempDir()) / ("zv-refused-" + std::to_string(getpid()));
  fs::create_directories(folder);
  fs::copy_file(test::built_wire_helper(), folder / "zv350-wire", fs::copy_options::overwrite_existing);
  fs::permissions(folder / "zv350-wire", fs::perms::owner_read | fs::perms::owner_write);
  HelperBackend refused({folder / "zv350-wire"});
  EXPECT_TRUE(refused.list_interfaces(listed));
  EXPECT_EQ(refused.open("lo", why, detail), nullptr);
  EXPECT_TRUE(why == OpenFailure::HelperNotInGroup || why == OpenFailure::HelperFailed) << open_failure_text(why);
  fs::remove_all(folder);
}

}  // namespace
}  // namespace zv
