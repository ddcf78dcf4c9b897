/*
 * Builds two throwaway network namespaces joined by veth pairs through the ip command, and opens
 * raw AF_PACKET sockets inside either one. The constructor makes both namespaces and the first
 * pair with its fixed addresses, add_pair adds more pairs between them, and the destructor leaves
 * any entered namespace and deletes both namespaces, which takes every pair with them.
 * enter_program_side and leave move the calling thread and go together, while socket opening
 * switches the thread in and back by itself. raw_receive hands back only frames that the socket
 * did not send itself.
 */
#include "support/veth_network.h"

#include <fcntl.h>
#include <linux/if_packet.h>
#include <net/ethernet.h>
#include <net/if.h>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <arpa/inet.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace zv::test {

// The output is discarded, so the thrown text naming the command is all a failure shows; any
// non-zero status counts as failure, including a shell that could not run it.
void run_or_throw(const std::string& command) {
  if (std::system((command + " >/dev/null 2>&1").c_str()) != 0)
    throw std::runtime_error("failed: " + command);
}

std::string VethNetwork::unavailable_reason() {
  // setns and netns add need root, and every step goes through ip, so both are checked before a
  // test builds the network.
  if (geteuid() != 0) return "needs root to create network namespaces and veth pairs";
  if (std::system("ip -V >/dev/null 2>&1") != 0) return "needs the ip command (iproute2)";
  return "";
}

static int open_namespace(const std::string& name) {
  // ip netns add bind-mounts each named namespace under this folder, so the opened file is a
  // handle that setns accepts.
  return ::open(("/var/run/netns/" + name).c_str(), O_RDONLY | O_CLOEXEC);
}

VethNetwork::VethNetwork() {
  // The pid keeps concurrent test processes apart and the static serial keeps several objects in
  // one process apart; e.g. pid 123456 and a third object give tag 23456x2, so the names are
  // zvt-p23456x2 and zvp23456x2.
  const std::string id = std::to_string(getpid() % 100000);
  static int serial = 0;
  const std::string tag = id + "x" + std::to_string(serial++);
  programNamespace = "zvt-p" + tag;
  peerNamespace = "zvt-s" + tag;
  programInterface = "zvp" + tag;
  peerInterface = "zvs" + tag;
  // Locally administered, fixed addresses so that tests can name them.
  programMac = {0x02, 0x5A, 0x56, 0x00, 0x00, 0x01};
  peerMac = {0x02, 0x5A, 0x56, 0x00, 0x00, 0x02};
  // Each step throws on failure; the catch deletes both namespaces, which also removes any pair
  // already moved into them, then rethrows.
  try {
    run_or_throw("ip netns add " + programNamespace);
    run_or_throw("ip netns add " + peerNamespace);
    // Both ends are created straight into their namespaces with their addresses, so the pair never
    // shows up in the caller's namespace.
    run_or_throw("ip link add " + programInterface + " netns " + programNamespace +
                 " address " + format_mac(programMac) + " type veth peer name " + peerInterface +
                 " netns " + peerNamespace + " address " + format_mac(peerMac));
    run_or_throw("ip -n " + programNamespace + " link set lo up");
    run_or_throw("ip -n " + peerNamespace + " link set lo up");
    run_or_throw("ip -n " + programNamespace + " link set " + programInterface + " up");
    run_or_throw("ip -n " + peerNamespace + " link set " + peerInterface + " up");
    // No IPv6 chatter on the pair: the tests count what arrives.
    std::system(("ip netns exec " + programNamespace + " sysctl -qw net.ipv6.conf.all.disable_ipv6=1 >/dev/null 2>&1").c_str());
    std::system(("ip netns exec " + peerNamespace + " sysctl -qw net.ipv6.conf.all.disable_ipv6=1 >/dev/null 2>&1").c_str());
  } catch (...) {
    std::system(("ip netns del " + programNamespace + " >/dev/null 2>&1").c_str());
    std::system(("ip netns del " + peerNamespace + " >/dev/null 2>&1").c_str());
    throw;
  }
}

// leave runs first so that the thread is back in its own namespace before the namespaces are
// deleted; failing deletes are ignored.
VethNetwork::~VethNetwork() {
  leave();
  std::system(("ip netns del " + programNamespace + " >/dev/null 2>&1").c_str());
  std::system(("ip netns del " + peerNamespace + " >/dev/null 2>&1").c_str());
}

std::pair<std::string, std::string> VethNetwork::add_pair(const MacAddress& programEnd, const MacAddress& peerEnd) {
  // pairs_ starts at 1, so the first extra pair gets the suffix n1, e.g. zvp23456x0n1 and
  // zvs23456x0n1.
  const std::string suffix = "n" + std::to_string(pairs_++);
  const std::string program = programInterface + suffix, peer = peerInterface + suffix;
  run_or_throw("ip link add " + program + " netns " + programNamespace + " address " + format_mac(programEnd) +
               " type veth peer name " + peer + " netns " + peerNamespace + " address " + format_mac(peerEnd));
  run_or_throw("ip -n " + programNamespace + " link set " + program + " up");
  run_or_throw("ip -n " + peerNamespace + " link set " + peer + " up");
  return {program, peer};
}

void VethNetwork::program_link(const std::string& command) const {
  run_or_throw("ip -n " + programNamespace + " link " + command);
}

void VethNetwork::enter_program_side() {
  // Only the first entry saves the thread's own namespace, so after repeated calls leave still
  // returns to where the thread started.
  if (originalNamespace_ < 0) originalNamespace_ = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
  const int fd = open_namespace(programNamespace);
  // On failure the thread stays where it was, and the saved handle stays open until leave.
  if (fd < 0 || setns(fd, CLONE_NEWNET) != 0) {
    if (fd >= 0) ::close(fd);
    throw std::runtime_error("cannot enter " + programNamespace);
  }
  ::close(fd);
}

void VethNetwork::leave() {
  // A no-op unless enter_program_side saved a handle; closing it and resetting to -1 makes a
  // second leave do nothing.
  if (originalNamespace_ < 0) return;
  setns(originalNamespace_, CLONE_NEWNET);
  ::close(originalNamespace_);
  originalNamespace_ = -1;
}

int VethNetwork::open_socket_in(const std::string& ns, const std::string& interface) const {
  // The current namespace is saved to switch back afterwards; a packet socket stays tied to the
  // namespace it was made in, which is why its descriptor works from anywhere later.
  const int here = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
  const int there = open_namespace(ns);
  int sock = -1;
  if (here >= 0 && there >= 0 && setns(there, CLONE_NEWNET) == 0) {
    sock = ::socket(AF_PACKET, SOCK_RAW | SOCK_CLOEXEC, htons(ETH_P_ALL));
    sockaddr_ll address{};
    address.sll_family = AF_PACKET;
    address.sll_protocol = htons(ETH_P_ALL);
    // The name is looked up while the thread is inside the target namespace, the only place where
    // that interface exists.
    address.sll_ifindex = static_cast<int>(if_nametoindex(interface.c_str()));
    if (sock >= 0 && bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      ::close(sock);
      sock = -1;
    }
    // The thread switches back whether or not the socket was made, so it never stays in the target
    // namespace.
    setns(here, CLONE_NEWNET);
  }
  if (here >= 0) ::close(here);
  if (there >= 0) ::close(there);
  if (sock < 0) throw std::runtime_error("cannot open a packet socket on " + interface);
  return sock;
}

int VethNetwork::open_peer_socket() const { return open_socket_in(peerNamespace, peerInterface); }
int VethNetwork::open_peer_socket(const std::string& interface) const {
  return open_socket_in(peerNamespace, interface);
}
int VethNetwork::open_program_socket() const {
  return open_socket_in(programNamespace, programInterface);
}

bool raw_send(int fd, const void* frame, std::size_t length) {
  // Only a send of every byte counts as success; a short or failed send gives false.
  return ::send(fd, frame, length, 0) == static_cast<ssize_t>(length);
}

// Returns the frame length, or -1 when poll times out or fails or recvfrom fails; each skipped
// outgoing frame restarts the wait with the full timeoutMs.
long raw_receive(int fd, void* buffer, std::size_t capacity, int timeoutMs) {
  // The socket sees its own outgoing frames too; those are skipped.
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0) return -1;
    sockaddr_ll from{};
    socklen_t fromLength = sizeof from;
    const ssize_t n = ::recvfrom(fd, buffer, capacity, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (n < 0) return -1;
    if (from.sll_pkttype != PACKET_OUTGOING) return n;
  }
}

}  // namespace zv::test
