/*
 * Keeps the NIC table and moves frames between its slots and a capture backend, on the caller's
 * thread. enumerate_nics lists interfaces and addresses, open_nic turns a slot into a handle, and
 * send_frame and receive_frame go through it while counting traffic in nicRecords. receive_on_nic
 * adds the snoop, which learns each NIC's local adapter and may run the probe hook. Waits go
 * through pause and delay_ms, which run the idle hook; pause also runs watch_links, which closes
 * handles of lost interfaces and reopens them once back.
 */
#include "transport/transport.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include "base/bytes.h"
#include "language/translation.h"
#include "transport/frame_helpers.h"
#include "transport/management_filter.h"

namespace zv {

namespace {

// Reading past the frame yields 0, so short frames fail the type checks in snoop instead of
// reading bytes left from an earlier frame.
std::uint8_t byte_or_zero(const ReceivedFrame& frame, std::size_t offset) {
  return offset < static_cast<std::size_t>(frame.length) ? frame.data[offset] : 0;
}

}  // namespace

int Transport::enumerate_nics() {
  nicCount = 0;
  interfaces_.clear();
  receivedFrame.length = 0;
  receivedFrame.data.clear();
  // Every slot is reset, dropping its handle; nicRecords are kept across scans.
  for (auto& slot : captureSlots) slot = CaptureSlot{};
  std::vector<InterfaceInfo> listed;
  if (!backend_.list_interfaces(listed)) return 0;
  // The tables hold 8 NICs: the first 8 in the library's order are kept.
  if (listed.size() > kMaxNics) listed.resize(kMaxNics);
  interfaces_ = std::move(listed);
  for (const auto& entry : interfaces_) {
    // A NIC whose address cannot be read is still counted, with a zero address.
    read_nic_address(nicCount, entry.name);
    nicCount += 1;
  }
  return 1;
}

int Transport::read_nic_address(int slot, const std::string& name) {
  if (!valid_nic(slot)) return 0;
  MacAddress mac{};
  if (!backend_.read_address(name, mac)) return 0;
  captureSlots[slot].mac = mac;
  return 1;
}

const InterfaceInfo* Transport::nic_list_entry(int n) const {
  if (n < 0 || n >= nicCount || n >= static_cast<int>(interfaces_.size())) return nullptr;
  return &interfaces_[n];
}

int Transport::open_nic(int n) {
  if (!valid_nic(n)) return 0;
  CaptureSlot& slot = captureSlots[n];
  if (slot.handle) return 1;
  const InterfaceInfo* entry = nic_list_entry(n);
  if (entry == nullptr) {
    close_nic(n);
    slot.openFailure = OpenFailure::NotListed;
    return 0;
  }
  // The backend writes the failure reason and detail straight into the slot.
  slot.handle = backend_.open(entry->name, slot.openFailure, slot.openDetail);
  if (!slot.handle) {
    close_nic(n);
    return 0;
  }
  slot.openFailure = OpenFailure::None;
  slot.openDetail.clear();
  return 1;
}

int Transport::open_all_nics() {
  if (enumerate_nics())
    for (int i = 0; i < nicCount; ++i) open_nic(i);
  return 1;
}

int Transport::close_nic(int n) {
  if (valid_nic(n)) captureSlots[n].handle.reset();
  return 1;
}

int Transport::close_all_nics() {
  receivedFrame.length = 0;
  receivedFrame.data.clear();
  // All eight slots, whatever nicCount; with interfaces_ cleared, open_nic reports NotListed until
  // enumerate_nics runs again.
  for (int i = 0; i < kMaxNics; ++i) close_nic(i);
  interfaces_.clear();
  return 1;
}

int Transport::send_frame(int n, const std::uint8_t* frame, std::size_t length) {
  if (!valid_nic(n) || frame == nullptr || length > kMaxFrameLength) return 0;
  CaptureHandle* handle = captureSlots[n].handle.get();
  if (handle == nullptr) return 0;
  // Zero padding up to kMinFrameLength; the counters below count the padded size, so a 42-byte
  // frame adds 60.
  std::uint8_t padded[kMinFrameLength] = {};
  std::span<const std::uint8_t> bytes(frame, length);
  if (length < kMinFrameLength) {
    std::memcpy(padded, frame, length);
    bytes = std::span<const std::uint8_t>(padded, kMinFrameLength);
  }
  if (!handle->send(bytes)) {
    // A lost interface is no sending error to tell in a box: the NIC table shows it.
    if (handle->link_state() != LinkState::Up) {
      watch_links();
      return 0;
    }
    notice_.show({N_("内部发包错误，请稍后重试！"), N_("发包错误"), NoticeIcon::None, NoticeButtons::Ok, ""});
    return 0;
  }
  // Recorded only after a successful send, read from the caller's unpadded frame.
  if (length >= kEthernetHeaderLength && get_be16(frame + 12) == kEtherTypeHomePlugAv)
    lastVendorRequest = SentRequest{n, mac_at(frame), mac_at(frame + 6)};
  NicRecord& record = nicRecords[n];
  record.bytesSent += static_cast<std::uint32_t>(bytes.size());
  record.framesSent += 1;
  return 1;
}

const ReceivedFrame* Transport::receive_frame(int n) {
  if (!valid_nic(n)) return nullptr;
  CaptureHandle* handle = captureSlots[n].handle.get();
  if (handle == nullptr) return nullptr;
  if (handle->receive(receivedFrame.data) != 1) return nullptr;
  // A rejected frame leaves length 0, though the reused vector already holds its bytes.
  if (receivedFrame.data.size() < kEthernetHeaderLength ||
      !is_station_mac(receivedFrame.data.data() + 6)) {
    receivedFrame.length = 0;
    return nullptr;
  }
  receivedFrame.length = static_cast<std::int32_t>(receivedFrame.data.size());
  NicRecord& record = nicRecords[n];
  record.bytesReceived += static_cast<std::uint32_t>(receivedFrame.length);
  record.framesReceived += 1;
  return &receivedFrame;
}

const ReceivedFrame* Transport::receive_on_nic(int n) {
  try {
    const ReceivedFrame* frame = receive_frame(n);
    if (frame != nullptr) snoop(n);
    return frame;
  } catch (const std::exception&) {
    notice_.show({N_("数据读取错误！"), N_("读取错误"), NoticeIcon::None, NoticeButtons::Ok, ""});
    return nullptr;
  }
}

void Transport::snoop(int n) {
  const ReceivedFrame& frame = receivedFrame;
  const std::uint8_t* bytes = frame.data.data();
  const std::uint16_t etherType = get_be16(bytes + 12);
  if (!is_management_ethertype(etherType)) return;

  // A frame sent to its own source, other than broadcast, raises the flag; it is never cleared
  // here, only by callers.
  if (std::memcmp(bytes, bytes + 6, 6) == 0 && std::memcmp(bytes, kBroadcastMac.data(), 6) != 0)
    selfAddressedSeen = 1;

  const std::uint8_t type = byte_or_zero(frame, 15);
  const std::uint8_t first = byte_or_zero(frame, 17);
  // A frame of type 0x1A or 0x1E announces only when bit 7 of byte 17 is clear.
  const bool announces = (type == 0x1A || type == 0x1E) && (first & 0x80) == 0;
  NicRecord& record = nicRecords[n];
  bool runProbe = false;
  // Our own address is never the local adapter's (a frame of ours seen coming back).
  if ((selfAddressedSeen || announces) && !is_own_mac(bytes + 6)) {
    copy_mac(record.localMac.data(), bytes + 6);
    record.present = 1;
    // Only type 0x1A sets a kind, from the low seven bits: byte 17 of 0x03 gives kind 3 and runs
    // the probe; 0x04 gives kind 4 and clears present.
    if (type == 0x1A) {
      record.adapterKind = first & 0x7F;
      if (record.adapterKind >= kAdapterUsb && record.adapterKind <= kAdapterHomePlug10)
        runProbe = true;
      else
        record.present = 0;
    }
  }

  // A block is taken only from a frame that holds all of it.
  constexpr std::size_t kStatusBlockAt = 18;
  // With the block at offset 18 and 50 bytes long, the frame must hold at least 68 bytes.
  if (etherType == kEtherTypeHomePlug10 && type == 0x19 && byte_or_zero(frame, 16) == 0x33 &&
      first == 1 &&
      static_cast<std::size_t>(frame.length) >= kStatusBlockAt + record.statusBlock.size()) {
    record.statusValid = 1;
    std::memcpy(record.statusBlock.data(), bytes + kStatusBlockAt, record.statusBlock.size());
  }

  if (runProbe && statusProbeHook) {
    // The probe receives frames itself; the frame that started it is delivered afterwards.
    // selfAddressedSeen is the probe's to consume: its own waits clear it, so a presence
    // round whose self-addressed answer started a probe counts as unanswered.
    std::vector<std::uint8_t> saved;
    // The probe reuses receivedFrame, so the triggering frame is moved aside and put back for the
    // caller's pointer.
    saved.swap(receivedFrame.data);
    const std::int32_t savedLength = receivedFrame.length;
    statusProbeHook(n);
    receivedFrame.data.swap(saved);
    receivedFrame.length = savedLength;
  }
}

int Transport::poll_management_frame(std::span<std::uint8_t> buffer, int& length) {
  for (int i = 0; i < nicCount && i < kMaxNics; ++i) {
    const ReceivedFrame* frame = receive_on_nic(i);
    // Cleared after each look, so a flag raised here never reaches a later wait.
    selfAddressedSeen = 0;
    if (frame == nullptr) continue;
    if (!is_management_ethertype(get_be16(frame->data.data() + 12))) continue;
    const auto size = static_cast<std::size_t>(frame->length);
    // An oversized frame was already taken from the handle, so it is lost and the next NIC is
    // tried.
    if (size > buffer.size()) continue;
    std::memcpy(buffer.data(), frame->data.data(), size);
    length = frame->length;
    lastFrameNic = i;
    // Returns at the first frame; NICs after i wait for the next call.
    return 1;
  }
  return 0;
}

// `limit` counts across all NICs together; a limit of 0 drops nothing.
int Transport::discard_waiting_frames(int limit) {
  int dropped = 0;
  for (int i = 0; i < nicCount && i < kMaxNics; ++i) {
    CaptureHandle* handle = captureSlots[static_cast<std::size_t>(i)].handle.get();
    NicRecord& record = nicRecords[static_cast<std::size_t>(i)];
    // Straight from the handle: a frame receive_frame would drop must not end the draining.
    while (handle != nullptr && dropped < limit && handle->receive(receivedFrame.data) == 1) {
      record.bytesReceived += static_cast<std::uint32_t>(receivedFrame.data.size());
      record.framesReceived += 1;
      ++dropped;
    }
  }
  receivedFrame.length = 0;
  return dropped;
}

int Transport::wait_for_self_addressed_frame(int n, std::uint32_t timeoutMs) {
  const std::uint64_t deadline = clock_.deadline_after_ms(timeoutMs);
  while (!clock_.reached(deadline)) {
    // Cleared before each receive, so only a frame received in this loop counts.
    selfAddressedSeen = 0;
    const ReceivedFrame* frame = receive_on_nic(n);
    if (selfAddressedSeen) {
      selfAddressedSeen = 0;
      return 1;
    }
    // Pauses only when nothing came, so frames already waiting are drained without sleeping; the
    // pause waits on NIC n alone.
    if (frame == nullptr) pause(deadline, n);
  }
  return 0;
}

void Transport::delay_ms(std::uint32_t ms) {
  const std::uint64_t deadline = clock_.deadline_after_ms(ms);
  // Sleeps in steps of at most 1 ms, running idleHook first; the sleep is recomputed after the
  // hook, so its time counts toward the deadline.
  while (const std::uint64_t step = clock_.left_until(deadline, 1000)) {
    idle(clock_.left_until(deadline, kNoDeadline));
    clock_.sleep_us(clock_.left_until(deadline, step));
  }
}

int Transport::watch_links() {
  int changed = 0;
  // nextLinkLookUs_ starts at 0, so the first call looks; later looks come at most every
  // kLinkRetryUs.
  const bool look = clock_.reached(nextLinkLookUs_);
  for (int i = 0; i < nicCount && i < kMaxNics; ++i) {
    const CaptureSlot& slot = captureSlots[static_cast<std::size_t>(i)];
    // Open NICs are checked on every call; a closed one is looked for only when lost, so a failed
    // open stays untouched.
    if (slot.handle ? lost(i) : look && slot.link != LinkState::Up && looked_for(i)) ++changed;
  }
  if (look) nextLinkLookUs_ = clock_.now_us() + kLinkRetryUs;
  return changed;
}

bool Transport::lost(int n) {
  CaptureSlot& slot = captureSlots[static_cast<std::size_t>(n)];
  const LinkState state = slot.handle->link_state();
  if (state == LinkState::Up) return false;
  close_nic(n);
  slot.link = state;
  // Looked for again at the next watch, not before: it may be back already.
  if (linkHook) linkHook(n, state);
  return true;
}

bool Transport::looked_for(int n) {
  CaptureSlot& slot = captureSlots[static_cast<std::size_t>(n)];
  const InterfaceInfo* entry = nic_list_entry(n);
  if (entry == nullptr) return false;
  const LinkState now = backend_.interface_state(entry->name);
  if (now == LinkState::Up) return came_back(n);
  // Down, then removed: the table follows.
  if (now == slot.link) return false;
  slot.link = now;
  if (linkHook) linkHook(n, now);
  return true;
}

bool Transport::came_back(int n) {
  const InterfaceInfo* entry = nic_list_entry(n);
  // Removed and made again, it may have another address: every request takes it from here.
  read_nic_address(n, entry->name);
  // If the reopen fails, link keeps its lost state and the NIC is tried again at the next look.
  if (!open_nic(n)) return false;
  captureSlots[static_cast<std::size_t>(n)].link = LinkState::Up;
  if (linkHook) linkHook(n, LinkState::Up);
  return true;
}

void Transport::pause(std::uint64_t deadlineUs, int nic) {
  // Runs first, so a lost NIC's handle is closed before the wait set is built.
  watch_links();
  if (clock_.reached(deadlineUs)) return;
  idle(clock_.left_until(deadlineUs, kNoDeadline));
  const std::uint64_t step = clock_.left_until(deadlineUs, 1000);
  if (step == 0) return;
  CaptureHandle* open[kMaxNics];
  std::size_t count = 0;
  for (int i = 0; i < kMaxNics; ++i) {
    if (nic >= 0 && i != nic) continue;
    if (CaptureHandle* handle = captureSlots[i].handle.get()) open[count++] = handle;
  }
  // No open handle to wait on: a plain sleep of one step.
  if (count == 0) {
    clock_.sleep_us(step);
    return;
  }
  backend_.wait_readable(std::span<CaptureHandle* const>(open, count), step);
}

bool Transport::is_own_mac(const std::uint8_t* mac) const {
  for (int i = 0; i < nicCount && i < kMaxNics; ++i)
    if (std::memcmp(captureSlots[static_cast<std::size_t>(i)].mac.data(), mac, 6) == 0) return true;
  return false;
}

NicRecord& Transport::current_nic_record() {
  // currentNic is clamped into the table: -1 reads record 0, and 9 reads record 7.
  return nicRecords[static_cast<std::size_t>(std::clamp(currentNic, 0, kMaxNics - 1))];
}

void Transport::local_adapter_mac(std::uint8_t* destination) const {
  copy_mac(destination, nicRecords[static_cast<std::size_t>(std::clamp(currentNic, 0, kMaxNics - 1))].localMac.data());
}

void Transport::nic_source_mac(std::uint8_t* destination) const {
  copy_mac(destination, captureSlots[static_cast<std::size_t>(std::clamp(currentNic, 0, kMaxNics - 1))].mac.data());
}

const char* Transport::adapter_kind_text(int n) {
  const std::int32_t kind = valid_nic(n) ? nicRecords[n].adapterKind : kAdapterGeneric;
  // Translated text longer than 63 bytes is cut; snprintf always ends it with a zero.
  std::snprintf(kindText_, sizeof kindText_, "%s", translate(adapter_kind_name(kind)));
  return kindText_;
}

}  // namespace zv
