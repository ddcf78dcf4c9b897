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
  // Sent in the local adapter's name: another unicast source is fine.
  const Bytes allowed = frame_from({0x00, 0xB0, 0x52, 0x00, 0x00, 0x01}, peer, 0x887B, 9);
  EXPECT_TRUE(h.handle->send(allowed));
  const std::vector<Bytes> arrived = h.peer_receives_for(300);
  ASSERT_EQ(arrived.size(), 1u);
  EXPECT_EQ(arrived[0], allowed);
}

// A request that breaks the protocol ends the helper at once, without the frame it carries.
TEST_F(WireHelperOnVeth, MalformedRequestEndsItWithoutAFrameSent) {
  test::VethNetwork veth;
  veth.enter_program_side();
  const int peer = veth.open_peer_socket();
  const Bytes frame = frame_from(veth.programMac, veth.peerMac, 0x88E1, 1);
  auto send_request = [&](const Bytes& head, const Bytes& frameBytes, std::size_t lengthField) {
    Bytes m = head;
    m.insert(m.end(), frameBytes.begin(), frameBytes.end());
    m[0] = static_cast<std::uint8_t>(lengthField);
    m[1] = static_cast<std::uint8_t>(lengthField >> 8);
    return m;
  };
  const std::size_t length = 4 + frame.size();
  Bytes withDescriptor = send_request({0, 0, 0x03, 0x00}, frame, length);
  const std::vector<std::pair<const char*, Bytes>> cases = {
      {"length field one short", send_request({0, 0, 0x03, 0x00}, frame, length - 1)},
      {"length field one long", send_request({0, 0, 0x03, 0x00}, frame, length + 1)},
      {"handle out of range", send_request({0, 0, 0x03, 0x09}, frame, length)},
      {"unknown type", send_request({0, 0, 0x13, 0x00}, frame, length)},
      {"a reply's type", send_request({0, 0, 0x85, 0x00}, frame, length)},
  };
  for (const auto& [what, message] : cases) {
    HelperChild child;
    const fs::path helper = test::built_wire_helper();
    ASSERT_EQ(launch_helper(std::span(&helper, 1), child).failure, OpenFailure::None);
    std::array<std::uint8_t, wire::kMaxMessage> in{};
    ASSERT_GT(recv(child.socket.get(), in.data(), in.size(), 0), 0) << what;  // hello
    std::array<std::uint8_t, wire::kMaxMessage> out{};
    const std::size_t openSize = wire::encode(wire::Request(wire::OpenRequest{veth.programInterface}), out);
    ASSERT_EQ(send(child.socket.get(), out.data(), openSize, 0), static_cast<ssize_t>(openSize));
    const ssize_t n = recv(child.socket.get(), in.data(), in.size(), 0);
    const auto opened = wire::decode_reply(std::span<const std::uint8_t>(in.data(), static_cast<std::size_t>(n)));
    ASSERT_TRUE(opened && std::get<wire::OpenedReply>(*opened).handle == 0) << what;

    ASSERT_EQ(send(child.socket.get(), message.data(), message.size(), 0), static_cast<ssize_t>(message.size()));
    int status = 0;
    ASSERT_EQ(waitpid(child.pid, &status, 0), child.pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << what << ": status " << status;
    EXPECT_EQ(recv(child.socket.get(), in.data(), in.size(), MSG_DONTWAIT), 0) << what << ": it answered";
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
TEST(WireHelper, MissingOrRefusedHelperIsToldPerInterface) {
  HelperBackend missing({"/nonexistent/zv350-wire"});
  std::vector<InterfaceInfo> listed;
  EXPECT_TRUE(missing.list_interfaces(listed));
  OpenFailure why = OpenFailure::None;
  std::string detail;
  EXPECT_EQ(missing.open("lo", why, detail), nullptr);
  EXPECT_EQ(why, OpenFailure::HelperMissing);
  EXPECT_EQ(detail, "/nonexistent/zv350-wire");
  EXPECT_EQ(missing.helper_pid(), -1);

  if (geteuid() == 0) GTEST_SKIP() << "root may run any program: the refusal needs another user";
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
