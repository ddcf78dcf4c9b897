#include "packet_socket.h"

#include <arpa/inet.h>
#include <linux/filter.h>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <utility>

#include "privileges.h"
#include "wire/frame_rules.h"

namespace zv::helper {
namespace {

static_assert(sizeof(sock_filter) == sizeof(FilterInstruction));
static_assert(kAncillaryPacketType == static_cast<std::uint32_t>(SKF_AD_OFF + SKF_AD_PKTTYPE));
static_assert(kAncillaryVlanPresent == static_cast<std::uint32_t>(SKF_AD_OFF + SKF_AD_VLAN_TAG_PRESENT));
static_assert(kLastDeliveredPacketType == PACKET_MULTICAST && PACKET_HOST < PACKET_MULTICAST &&
              PACKET_BROADCAST < PACKET_MULTICAST);

// The packet types a client may see: frames to this host, broadcasts and multicasts.
bool delivered_type(unsigned char type) {
  return type == PACKET_HOST || type == PACKET_BROADCAST || type == PACKET_MULTICAST;
}

// Whether the kernel took a VLAN tag off the packet (VLAN 0, a priority tag, too).
bool tagged(const tpacket_auxdata& aux) {
  return (aux.tp_status & TP_STATUS_VLAN_VALID) != 0 || aux.tp_vlan_tci != 0;
}

wire::OpenStatus status_of(int error) {
  switch (error) {
    case EPERM:
    case EACCES:
      return wire::OpenStatus::NoPermission;
    case ENODEV:
    case ENXIO:
      return wire::OpenStatus::NoSuchDevice;
    case ENETDOWN:
      return wire::OpenStatus::InterfaceDown;
    default:
      return wire::OpenStatus::Other;
  }
}

bool attach_filter(int fd) {
  sock_filter code[kHelperFilter.size()];
  for (std::size_t i = 0; i < kHelperFilter.size(); ++i) {
    const FilterInstruction& in = kHelperFilter[i];
    code[i] = sock_filter{in.code, in.jumpTrue, in.jumpFalse, in.k};
  }
  sock_fprog program{static_cast<unsigned short>(kHelperFilter.size()), code};
  const int lock = 1;
  return setsockopt(fd, SOL_SOCKET, SO_ATTACH_FILTER, &program, sizeof program) == 0 &&
         setsockopt(fd, SOL_SOCKET, SO_LOCK_FILTER, &lock, sizeof lock) == 0;
}

}  // namespace

PacketSocket::PacketSocket(const std::string& name, wire::OpenStatus& status, std::string& detail) {
  auto fail = [&](wire::OpenStatus why, int error) {
    status = why;
    detail = error != 0 ? std::strerror(error) : "";
    close();
  };
  {
    // Protocol 0: the socket takes no frame before it is bound, so none can slip past
    // the filter.
    NetRawRaised raised;
    fd_ = ::socket(AF_PACKET, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  }
  if (fd_ < 0) {
    fail(status_of(errno), errno);
    return;
  }
  if (!attach_filter(fd_)) {
    fail(wire::OpenStatus::FilterRejected, errno);
    return;
  }
  const int on = 1;
  // Our own frames would otherwise come back as if an adapter had sent them; older
  // kernels lack the option, and receive() skips them too.
  setsockopt(fd_, SOL_PACKET, PACKET_IGNORE_OUTGOING, &on, sizeof on);
  setsockopt(fd_, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);
  // What the kernel knows of a VLAN tag it took off, for receive() to check once more;
  // without it a tagged frame could not be told from an untagged one.
  if (setsockopt(fd_, SOL_PACKET, PACKET_AUXDATA, &on, sizeof on) != 0) {
    fail(wire::OpenStatus::FilterRejected, errno);
    return;
  }
  const int buffer = 1 << 21;
  setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);

  ifreq request{};
  std::memcpy(request.ifr_name, name.c_str(), std::min(name.size(), sizeof request.ifr_name - 1));
  if (ioctl(fd_, SIOCGIFINDEX, &request) != 0) {
    fail(status_of(errno), errno);
    return;
  }
  const int index = request.ifr_ifindex;
  if (ioctl(fd_, SIOCGIFHWADDR, &request) != 0) {
    fail(status_of(errno), errno);
    return;
  }
  if (request.ifr_hwaddr.sa_family != ARPHRD_ETHER) {
    fail(wire::OpenStatus::NotEthernet, 0);
    return;
  }
  // Bound to an interface that is down, the socket would fail at once: say so instead.
  if (ioctl(fd_, SIOCGIFFLAGS, &request) != 0) {
    fail(status_of(errno), errno);
    return;
  }
  if ((request.ifr_flags & IFF_UP) == 0) {
    fail(wire::OpenStatus::InterfaceDown, 0);
    return;
  }
  sockaddr_ll address{};
  address.sll_family = AF_PACKET;
  address.sll_protocol = htons(ETH_P_ALL);
  address.sll_ifindex = index;
  if (bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    fail(status_of(errno), errno);
    return;
  }
  status = wire::OpenStatus::Opened;
  detail.clear();
}

PacketSocket::PacketSocket(PacketSocket&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

PacketSocket& PacketSocket::operator=(PacketSocket&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

PacketSocket::~PacketSocket() { close(); }

void PacketSocket::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool PacketSocket::own_address(MacAddress& mac) const {
  // The bound interface's address as the kernel has it now; none once it was removed.
  sockaddr_ll bound{};
  socklen_t length = sizeof bound;
  if (getsockname(fd_, reinterpret_cast<sockaddr*>(&bound), &length) != 0 || bound.sll_ifindex <= 0 ||
      bound.sll_hatype != ARPHRD_ETHER || bound.sll_halen != mac.size())
    return false;
  std::memcpy(mac.data(), bound.sll_addr, mac.size());
  return true;
}

bool PacketSocket::send(std::span<const std::uint8_t> frame) const {
  return ::send(fd_, frame.data(), frame.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(frame.size());
}

wire::CloseReason PacketSocket::loss_reason(int error) const {
  MacAddress unused{};
  switch (error) {
    case ENETDOWN:
      // Removing an interface takes it down first: gone when it is no longer bound.
      return own_address(unused) ? wire::CloseReason::Down : wire::CloseReason::Gone;
    case ENODEV:
    case ENXIO:
      return wire::CloseReason::Gone;
    default:
      return wire::CloseReason::Failed;
  }
}

PacketSocket::Read PacketSocket::receive(std::span<std::uint8_t> buffer, std::size_t& length,
                                         std::uint64_t& arrivalNs, int& error) const {
  sockaddr_ll from{};
  iovec part{buffer.data(), buffer.size()};
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec)) + CMSG_SPACE(sizeof(tpacket_auxdata))];
  msghdr message{};
  message.msg_name = &from;
  message.msg_namelen = sizeof from;
  message.msg_iov = &part;
  message.msg_iovlen = 1;
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  const ssize_t n = ::recvmsg(fd_, &message, MSG_DONTWAIT | MSG_TRUNC);
  if (n < 0) {
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return Read::Empty;
    error = errno;
    return Read::Failed;
  }
  length = static_cast<std::size_t>(n);
  if (length > buffer.size() || (message.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) != 0) return Read::Skipped;
  // The kernel filter passed it; the same rules once more, so that nothing else can ever
  // reach the client: another host's frame, ours, a tagged one, another EtherType.
  if (!delivered_type(from.sll_pkttype)) return Read::Skipped;
  if (!management_filter_accepts(buffer.first(length))) return Read::Skipped;
  arrivalNs = 0;
  bool auxSeen = false;
  for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
    if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS && c->cmsg_len >= CMSG_LEN(sizeof(timespec))) {
      timespec at{};
      std::memcpy(&at, CMSG_DATA(c), sizeof at);
      arrivalNs = static_cast<std::uint64_t>(at.tv_sec) * 1000000000u + static_cast<std::uint64_t>(at.tv_nsec);
    } else if (c->cmsg_level == SOL_PACKET && c->cmsg_type == PACKET_AUXDATA &&
               c->cmsg_len >= CMSG_LEN(sizeof(tpacket_auxdata))) {
      tpacket_auxdata aux{};
      std::memcpy(&aux, CMSG_DATA(c), sizeof aux);
      if (tagged(aux)) return Read::Skipped;
      auxSeen = true;
    }
  }
  // The kernel always adds it once asked: a packet without it is not taken on trust.
  if (!auxSeen) return Read::Skipped;
  if (arrivalNs == 0) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    arrivalNs = static_cast<std::uint64_t>(now.tv_sec) * 1000000000u + static_cast<std::uint64_t>(now.tv_nsec);
  }
  return Read::Frame;
}

}  // namespace zv::helper
