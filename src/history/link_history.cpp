/*
 * Keeps the link history in memory and on disk. LinkHistory reads the file lazily on first use,
 * thins it, and rewrites it when damage was skipped or thinning changed the count; each recorded
 * cycle is appended as one record and inserted in time order, and every kCompactEvery appends the
 * whole history is thinned and rewritten through a temporary file that is renamed over the old
 * one. Failures are reported only through error_, with the path and errno text.
 */
#include "history/link_history.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/file_descriptor.h"
#include "base/file_writes.h"
#include "history/history_record.h"
#include "history/history_thinning.h"

namespace zv {
namespace {

// The whole file as rewrite_file writes it: header, then one record per cycle in order.
std::vector<std::uint8_t> file_bytes(const std::vector<LinkCycle>& cycles) {
  std::vector<std::uint8_t> bytes(kHistoryFileHeader.begin(), kHistoryFileHeader.end());
  for (const LinkCycle& cycle : cycles) encode_cycle(cycle, bytes);
  return bytes;
}

void insert_in_time_order(std::vector<LinkCycle>& cycles, LinkCycle cycle) {
  // In-order cycles are simply appended; otherwise upper_bound places the cycle after any with the
  // same time, so equal stamps keep their arrival order.
  if (cycles.empty() || cycles.back().timeMs <= cycle.timeMs) {
    cycles.push_back(std::move(cycle));
    return;
  }
  const auto at = std::upper_bound(cycles.begin(), cycles.end(), cycle.timeMs,
                                   [](std::int64_t t, const LinkCycle& c) { return t < c.timeMs; });
  cycles.insert(at, std::move(cycle));
}

}  // namespace

std::uint16_t whole_mbps(double rate) {
  // NaN compares false with everything, so it takes this branch.
  if (!(rate > 0)) return 0;  // NaN too
  // Values above 65535 saturate and fractions are cut: 12.9 gives 12.
  return static_cast<std::uint16_t>(std::min(rate, 65535.0));
}

LinkCycle cycle_of(const StationBlock& block, std::int64_t timeMs) {
  LinkCycle cycle{timeMs, {}};
  // With no local adapter the cycle is empty, and record_cycle then records nothing.
  if (block.localPresent == 0) return cycle;
  for (const StationEntry& entry : block.stations) {
    const MacAddress mac = entry.mac;
    if (entry.inUse == 0 || is_zero_mac(mac.data())) continue;
    LinkSample sample;
    sample.mac = mac;
    const std::int32_t type = entry.deviceType;
    // Types outside 0..255 are stored as 0.
    sample.deviceType = static_cast<std::uint8_t>(type >= 0 && type <= 255 ? type : 0);
    sample.rateMbps = sample.lowMbps = sample.highMbps = whole_mbps(entry.rate.current);
    if (type == kDeviceHomePlug10) {
      sample.hasCounters = true;
      sample.counterA = entry.rate.counterA;
      sample.counterB = entry.rate.counterB;
    }
    cycle.samples.push_back(sample);
  }
  return cycle;
}

HistoryRead read_history_file(const std::filesystem::path& file) {
  HistoryRead read;
  FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return read;
  struct stat info{};
  // Anything but a regular file is left unread.
  if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return read;
  const auto size = static_cast<std::size_t>(info.st_size);
  std::size_t skipped = 0;
  // Only the last kMaxHistoryFileRead bytes are read, and the skipped head counts as damaged.
  // Example: a 70 MiB file skips 6 MiB.
  if (size > kMaxHistoryFileRead) {
    skipped = size - kMaxHistoryFileRead;
    if (::lseek(fd.get(), static_cast<off_t>(skipped), SEEK_SET) < 0) return read;
  }
  std::vector<std::uint8_t> bytes;
  if (!read_up_to(fd.get(), std::min(size, kMaxHistoryFileRead), bytes)) return read;
  read.opened = true;
  DecodedFile decoded = decode_history(bytes);
  // Ours when the header matched, the file was empty, or, with the head skipped and so no header
  // to see, at least one record decoded.
  read.ours = decoded.headerOk || bytes.empty() || (skipped > 0 && !decoded.cycles.empty());
  read.cycles = std::move(decoded.cycles);
  read.damagedBytes = decoded.damagedBytes + skipped;
  return read;
}

LinkHistory::LinkHistory(std::filesystem::path file, WallClock& wall) : file_(std::move(file)), wall_(wall) {}

void LinkHistory::fail(const std::string& what) { error_ = what + " " + file_.string() + ": " + std::strerror(errno); }

void LinkHistory::load() {
  // Set first, so a failed load is not retried on each later call.
  if (loaded_) return;
  loaded_ = true;
  HistoryRead read = read_history_file(file_);
  if (!read.opened) {
    std::error_code ignored;
    // A missing file is no error; one that exists but cannot be read is.
    if (std::filesystem::exists(file_, ignored)) fail("cannot read");
    return;
  }
  if (!read.ours) {
    // Somebody else's file under our name: kept, never overwritten.
    if (keep_aside(file_, kHistoryKeptAsideInfix).empty()) fail("cannot put aside");
    return;
  }
  const std::size_t before = read.cycles.size();
  // Thinning runs on every load, so data that aged while the program was stopped is merged now.
  cycles_ = thin_history(std::move(read.cycles), wall_.now_ms());
  if (read.damagedBytes > 0 || cycles_.size() != before) rewrite_file();
}

const std::vector<LinkCycle>& LinkHistory::cycles() {
  load();
  return cycles_;
}

void LinkHistory::record_cycle(const StationBlock& block) {
  LinkCycle cycle = cycle_of(block, wall_.now_ms());
  if (!cycle.samples.empty()) record(std::move(cycle));
}

void LinkHistory::record(LinkCycle cycle) {
  load();
  append_to_file(cycle);
  insert_in_time_order(cycles_, std::move(cycle));
  // Compaction resets the counter through rewrite_file.
  if (++appendsSinceCompaction_ >= kCompactEvery) compact();
}

bool LinkHistory::compact() {
  load();
  cycles_ = thin_history(std::move(cycles_), wall_.now_ms());
  return rewrite_file();
}

bool LinkHistory::append_to_file(const LinkCycle& cycle) {
  // O_APPEND puts each record at the end, O_NOFOLLOW refuses a symlink at the path, and 0600
  // applies when the file is created.
  FileDescriptor fd(::open(file_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (fd.get() < 0) {
    fail("cannot open");
    return false;
  }
  struct stat info{};
  if (::fstat(fd.get(), &info) != 0) {
    fail("cannot examine");
    return false;
  }
  std::vector<std::uint8_t> bytes;
  // Only an empty file, such as one just created, gets the header first.
  if (info.st_size == 0) bytes.assign(kHistoryFileHeader.begin(), kHistoryFileHeader.end());
  encode_cycle(cycle, bytes);
  if (!write_all(fd.get(), bytes)) {
    fail("cannot append to");
    // A record cut short would be skipped by the next load; better still, it goes now.
    if (::ftruncate(fd.get(), info.st_size) != 0) error_ += " (a part of the record stays)";
    return false;
  }
  if (!fd.close()) {
    fail("cannot close");
    return false;
  }
  return true;
}

bool LinkHistory::rewrite_file() {
  // Reset here, so a rewrite made by load also restarts the count.
  appendsSinceCompaction_ = 0;
  const std::filesystem::path temporary = file_.string() + ".tmp";
  ::unlink(temporary.c_str());  // a leftover of an interrupted rewrite
  FileDescriptor fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (fd.get() < 0) {
    fail("cannot create a temporary file beside");
    return false;
  }
  // The data is flushed before the rename, so the file that takes the name holds it.
  const bool written = write_all(fd.get(), file_bytes(cycles_)) && flush_to_disk(fd.get()) == 0;
  if (!fd.close() || !written) {
    fail("cannot write a temporary file beside");
    ::unlink(temporary.c_str());
    return false;
  }
  if (::rename(temporary.c_str(), file_.c_str()) != 0) {
    fail("cannot replace");
    ::unlink(temporary.c_str());
    return false;
  }
  // Syncs the parent folder after the rename; its result does not change the return value.
  sync_folder(file_.parent_path());
  return true;
}

}  // namespace zv
