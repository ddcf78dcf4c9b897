/*
 * Reads the machine's Ethernet interfaces from the kernel, using getifaddrs, sysfs and SIOCGIF
 * ioctls on a short-lived datagram socket. list_ethernet_interfaces keeps the link-layer entries
 * that qualify, orders them by kernel index, caps them at kMaxListed and then fills in each alias
 * through alias_of. read_hardware_address and read_interface_state each query one named interface
 * on their own, and neither depends on the list.
 */
#include "wire/interface_list.h"

#include <fcntl.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "base/file_descriptor.h"
#include "wire/wire_protocol.h"

namespace zv::wire {
namespace {

// Lets unique_ptr hand the getifaddrs list back to freeifaddrs on every return path.
struct IfaddrsFree {
  void operator()(ifaddrs* list) const { freeifaddrs(list); }
};

// /sys/class/net/<name>/ifalias, without its line end; empty when none is set.
std::string alias_of(const std::string& name) {
  FileDescriptor file(::open(("/sys/class/net/" + name + "/ifalias").c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) return "";
  // The buffer has one zeroed byte beyond the read limit, so an alias longer than
  // kMaxDescriptionLength is cut at that length.
  char text[kMaxDescriptionLength + 1] = {};
  const ssize_t n = ::read(file.get(), text, kMaxDescriptionLength);
  if (n <= 0) return "";
  std::string alias(text, static_cast<std::size_t>(n));
  // Cuts at the first newline or NUL, so "lab\n" read as 4 bytes becomes "lab"; text with neither
  // keeps all n bytes.
  alias.erase(std::find_if(alias.begin(), alias.end(), [](char c) { return c == '\n' || c == '\0'; }), alias.end());
  return alias;
}

}  // namespace

bool list_ethernet_interfaces(std::vector<EthernetInterface>& out) {
  out.clear();
  ifaddrs* raw = nullptr;
  if (getifaddrs(&raw) != 0) return false;
  const std::unique_ptr<ifaddrs, IfaddrsFree> list(raw);
  struct Found {
    int index;
    EthernetInterface entry;
  };
  std::vector<Found> found;
  for (const ifaddrs* a = raw; a != nullptr; a = a->ifa_next) {
    // Only AF_PACKET entries carry the sockaddr_ll read below; the same interface's other address
    // families come as separate entries and are skipped.
    if (a->ifa_addr == nullptr || a->ifa_addr->sa_family != AF_PACKET || a->ifa_name == nullptr) continue;
    if ((a->ifa_flags & IFF_LOOPBACK) != 0 || (a->ifa_flags & IFF_UP) == 0) continue;
    const auto* link = reinterpret_cast<const sockaddr_ll*>(a->ifa_addr);
    if (link->sll_hatype != ARPHRD_ETHER || link->sll_halen != 6) continue;
    if (!valid_interface_name(a->ifa_name)) continue;
    Found f{link->sll_ifindex, {a->ifa_name, "", {}}};
    std::memcpy(f.entry.mac.data(), link->sll_addr, 6);
    found.push_back(std::move(f));
  }
  // A stable sort keeps getifaddrs order among equal indexes.
  std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.index < b.index; });
  for (Found& f : found) {
    // The cap applies after sorting, so the lowest-indexed 16 are kept, and alias_of opens sysfs
    // only for those.
    if (out.size() == kMaxListed) break;
    f.entry.description = alias_of(f.entry.name);
    out.push_back(std::move(f.entry));
  }
  return true;
}

bool read_hardware_address(const std::string& name, MacAddress& mac) {
  ifreq request{};
  // A name of IFNAMSIZ bytes or more would leave no room for the NUL that the memcpy copies along
  // with it.
  if (name.size() >= sizeof request.ifr_name) return false;
  std::memcpy(request.ifr_name, name.c_str(), name.size() + 1);
  FileDescriptor sock(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  if (sock.get() < 0 || ::ioctl(sock.get(), SIOCGIFHWADDR, &request) != 0) return false;
  if (request.ifr_hwaddr.sa_family != ARPHRD_ETHER) return false;
  std::memcpy(mac.data(), request.ifr_hwaddr.sa_data, mac.size());
  return true;
}

InterfaceState read_interface_state(const std::string& name) {
  ifreq request{};
  // An empty or overlong name is answered Absent without asking the kernel; a failed socket or
  // ioctl also counts as Absent.
  if (name.empty() || name.size() >= sizeof request.ifr_name) return InterfaceState::Absent;
  std::memcpy(request.ifr_name, name.c_str(), name.size() + 1);
  FileDescriptor sock(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  if (sock.get() < 0 || ::ioctl(sock.get(), SIOCGIFFLAGS, &request) != 0) return InterfaceState::Absent;
  return (request.ifr_flags & IFF_UP) != 0 ? InterfaceState::Up : InterfaceState::Down;
}

}  // namespace zv::wire
