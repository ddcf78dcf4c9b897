#include "discovery/local_adapter_nmk.h"

#include <array>
#include <vector>

#include "discovery/av_discovery.h"
#include "hpav/vendor_requests.h"
#include "pib/pib_checker.h"

namespace zv {

namespace {

constexpr const char* kBuildFailure = "something wrong in BHAPI_GETVERSION \n";
// A block announces at most 64 KiB: 64 chunks, each asked for at most four times. The
// transfer ends by itself well before; this only guarantees it.
constexpr int kMaxExchanges = 64 * 4 + 1;
constexpr int kTriesPerAnswer = kTriesForKnownAdapter;

}  // namespace

namespace {

enum class ReadOutcome { NoSource, NoAnswer, BadBlock, Good };

ReadOutcome read_once(Discovery& d, const std::uint8_t* localAdapterMac, std::span<std::uint8_t, 16> nmk) {
  MacAddress source{};
  d.transport.nic_source_mac(source.data());
  if (is_zero_mac(source.data())) return ReadOutcome::NoSource;
  std::vector<std::uint8_t> block(kLocalParameterBlockCapacity);
  // The layer appends every chunk to `block`; one that would not fit ends the transfer.
  if (d.vendor.start_module_read(source.data(), localAdapterMac, kReadParameterBlock, block) != 0)
    return ReadOutcome::NoSource;

  std::array<std::uint8_t, kRequestCapacity> frame{};
  bool complete = false;
  for (int exchange = 0; exchange < kMaxExchanges && !complete; ++exchange) {
    const std::size_t length = d.vendor.build_next_frame(frame.size(), frame.data());
    if (length == 0) d.print_trace(kBuildFailure);
    // Our receive does not block like the capture library's 1 ms read did, so the chunk
    // gets the ordinary 100 ms to arrive instead of a single look. The adapter is known
    // to be there: a lost chunk is asked for again, the same request, twice at most.
    VendorResult answer;
    bool answered = false;
    for (int attempt = 0; attempt < kTriesPerAnswer && !answered; ++attempt) {
      if (length != 0) d.transport.send_frame(d.transport.currentNic, frame.data(), length);
      answered = d.vendor.wait_confirmation(mmtype::READ_MODULE, answer);
      if (length == 0) break;
    }
    if (!answered) return ReadOutcome::NoAnswer;
    complete = read_is_last_chunk(answer);
  }
  if (!complete) return ReadOutcome::NoAnswer;

  const std::size_t received =
      std::min<std::size_t>(d.vendor.transferState.readLength, block.size());
  PibChecker checker;
  const int check = checker.pib_validate(std::span(block.data(), received));
  std::array<std::uint8_t, 16> key{};
  if ((check == kPibOk || check == kPibNotChecked) && checker.pib_get_key(key) == kPibOk) {
    std::copy(key.begin(), key.end(), nmk.begin());
    return ReadOutcome::Good;
  }
  return ReadOutcome::BadBlock;
}

}  // namespace

NmkRead read_local_nmk_checked(Discovery& d, const std::uint8_t* localAdapterMac,
                               std::span<std::uint8_t, 16> nmk) {
  ReadOutcome outcome = ReadOutcome::NoAnswer;
  // A read that broke off, or a block damaged on the way, is read again from the start.
  for (int attempt = 0; attempt < kTriesPerAnswer; ++attempt) {
    outcome = read_once(d, localAdapterMac, nmk);
    if (outcome == ReadOutcome::Good || outcome == ReadOutcome::NoSource) break;
  }
  switch (outcome) {
    case ReadOutcome::Good: return NmkRead::Read;
    case ReadOutcome::BadBlock: return NmkRead::BlockRefused;
    default: return NmkRead::Failed;
  }
}

int read_local_nmk(Discovery& d, const std::uint8_t* localAdapterMac,
                   std::span<std::uint8_t, 16> nmk) {
  return read_local_nmk_checked(d, localAdapterMac, nmk) == NmkRead::Failed ? -1 : 1;
}

}  // namespace zv
