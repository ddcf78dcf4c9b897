/*
 * Sends and captures raw Ethernet frames through libpcap. open() sets up each interface as a
 * non-promiscuous, non-blocking, inbound-only capture with the management filter, and
 * wait_readable polls the handles' descriptors with ppoll. A PcapHandle owns its pcap_t and a link
 * state that starts Up. After a failed send or receive it reads the interface's state, and once
 * that is Down or Absent the handle refuses all further work.
 */
#include "transport/pcap_backend.h"

#include <pcap/pcap.h>
#include <poll.h>

#include <ctime>

#include "transport/management_filter.h"
#include "wire/interface_list.h"

namespace zv {

namespace {

// Lets unique_ptr free a capture with pcap_close, so each early return in open() releases it.
struct PcapCloser {
  void operator()(pcap_t* p) const { pcap_close(p); }
};
using PcapPtr = std::unique_ptr<pcap_t, PcapCloser>;

class PcapHandle final : public CaptureHandle {
 public:
  PcapHandle(PcapPtr pcap, std::string name)
      : pcap_(std::move(pcap)), fd_(pcap_get_selectable_fd(pcap_.get())), name_(std::move(name)) {}

  bool send(std::span<const std::uint8_t> frame) override {
    // Once the link was seen Down or Gone, the capture is never tried again.
    if (link_ != LinkState::Up) return false;
    if (pcap_sendpacket(pcap_.get(), frame.data(), static_cast<int>(frame.size())) == 0) return true;
    note_failure();
    return false;
  }

  int receive(std::vector<std::uint8_t>& frame) override {
    if (link_ != LinkState::Up) return -1;
    // The static callback can reach the caller's vector only through this object, so the vector is
    // parked in frame_ for one dispatch.
    frame_ = &frame;
    // At most one packet; being non-blocking, dispatch returns 0 at once when none is waiting.
    const int n = pcap_dispatch(pcap_.get(), 1, &PcapHandle::on_packet,
                                reinterpret_cast<u_char*>(this));
    frame_ = nullptr;
    if (n < 0) {
      note_failure();
      return -1;
    }
    return n > 0 ? 1 : 0;
  }

  LinkState link_state() override { return link_; }

  int selectable_fd() const { return fd_; }

 private:
  static void on_packet(u_char* user, const pcap_pkthdr* header, const u_char* bytes) {
    auto* self = reinterpret_cast<PcapHandle*>(user);
    self->frame_->assign(bytes, bytes + header->caplen);
  }

  // A failure because the interface went down or away loses the handle for good.
  void note_failure() {
    // An interface still Up leaves link_ alone, so a passing failure keeps the handle.
    switch (wire::read_interface_state(name_)) {
      case wire::InterfaceState::Up:
        break;
      case wire::InterfaceState::Down:
        link_ = LinkState::Down;
        break;
      case wire::InterfaceState::Absent:
        link_ = LinkState::Gone;
        break;
    }
  }

  PcapPtr pcap_;
  int fd_;
  std::string name_;
  LinkState link_ = LinkState::Up;
  std::vector<std::uint8_t>* frame_ = nullptr;
};

OpenFailure failure_of(int status) {
  switch (status) {
    case PCAP_ERROR_PERM_DENIED:
    case PCAP_ERROR_PROMISC_PERM_DENIED:
      return OpenFailure::NoPermission;
    case PCAP_ERROR_NO_SUCH_DEVICE:
      return OpenFailure::NoSuchDevice;
    default:
      return OpenFailure::Other;
  }
}

}  // namespace

bool PcapBackend::read_address(const std::string& name, MacAddress& mac) {
  return wire::read_hardware_address(name, mac);
}

bool PcapBackend::list_interfaces(std::vector<InterfaceInfo>& out) {
  out.clear();
  char error[PCAP_ERRBUF_SIZE] = {};
  pcap_if_t* list = nullptr;
  if (pcap_findalldevs(&list, error) != 0) return false;
  for (pcap_if_t* dev = list; dev != nullptr; dev = dev->next) {
    if ((dev->flags & PCAP_IF_LOOPBACK) != 0 || (dev->flags & PCAP_IF_UP) == 0) continue;
    MacAddress mac{};
    // The address is read only as a test: an interface without a readable one is skipped.
    if (!read_address(dev->name, mac)) continue;
    out.push_back({dev->name, dev->description ? dev->description : ""});
  }
  pcap_freealldevs(list);
  return true;
}

std::unique_ptr<CaptureHandle> PcapBackend::open(const std::string& name, OpenFailure& why,
                                                 std::string& detail) {
  char error[PCAP_ERRBUF_SIZE] = {};
  PcapPtr pcap(pcap_create(name.c_str(), error));
  if (!pcap) {
    why = OpenFailure::Other;
    detail = error;
    return nullptr;
  }
  // Immediate mode: a frame is handed over as soon as it arrives instead of waiting for
  // the buffer to fill or the read time-out to run out.
  pcap_set_snaplen(pcap.get(), 65536);
  pcap_set_promisc(pcap.get(), 0);
  pcap_set_timeout(pcap.get(), 1);
  pcap_set_immediate_mode(pcap.get(), 1);
  const int status = pcap_activate(pcap.get());
  // Positive statuses are warnings; the capture is used anyway.
  if (status < 0) {
    why = failure_of(status);
    detail = pcap_geterr(pcap.get());
    return nullptr;
  }
  if (pcap_datalink(pcap.get()) != DLT_EN10MB) {
    why = OpenFailure::Other;
    detail = "not an Ethernet interface";
    return nullptr;
  }
  // Our own requests would otherwise come back to us as if an adapter had sent them.
  pcap_setdirection(pcap.get(), PCAP_D_IN);
  // Non-blocking, so receive() never waits; waiting happens only in wait_readable.
  if (pcap_setnonblock(pcap.get(), 1, error) != 0) {
    why = OpenFailure::Other;
    detail = error;
    return nullptr;
  }
  if (pcap_setfilter(pcap.get(), const_cast<bpf_program*>(&management_filter_program())) != 0) {
    why = OpenFailure::FilterRejected;
    detail = pcap_geterr(pcap.get());
    return nullptr;
  }
  why = OpenFailure::None;
  return std::make_unique<PcapHandle>(std::move(pcap), name);
}

void PcapBackend::wait_readable(std::span<CaptureHandle* const> handles, std::uint64_t timeout_us) {
  // Room for eight descriptors; handles past the eighth, or with no descriptor, are not waited on.
  pollfd fds[8];
  nfds_t count = 0;
  for (CaptureHandle* handle : handles) {
    const int fd = static_cast<PcapHandle*>(handle)->selectable_fd();
    if (fd >= 0 && count < 8) fds[count++] = {fd, POLLIN, 0};
  }
  // 1,500 µs becomes 0 s and 1,500,000 ns. With no descriptors ppoll only sleeps for the time-out,
  // and its result is not used.
  const timespec timeout{static_cast<time_t>(timeout_us / 1000000u),
                         static_cast<long>(timeout_us % 1000000u) * 1000};
  ::ppoll(fds, count, &timeout, nullptr);
}

}  // namespace zv
