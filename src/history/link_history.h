#pragma once
// The link history: every scan cycle's rates of the current NIC's stations, kept in a file
// of their own in the data folder (the state file is not touched).
//
// Each cycle is appended to the file as one record with its own CRC (history_record.h):
// a crash loses at most the record being written, which the next load skips. Every
// kCompactEvery appends, and after a load that found damage or old data, the history is
// thinned (history_thinning.h) and the file rewritten whole: a temporary file, flushed to
// disk, renamed over the old one. The file is owner-only (0600).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/wall_clock.h"
#include "history/link_sample.h"
#include "records/station_records.h"

namespace zv {

inline constexpr const char* kLinkHistoryFileName = "link-history.dat";
inline constexpr const char* kHistoryKeptAsideInfix = ".unreadable-";
inline constexpr int kCompactEvery = 256;
// Bytes read at most; a longer file (it cannot be ours) is read from this far before its end.
inline constexpr std::size_t kMaxHistoryFileRead = 64u << 20;

// A rate record's rate in whole Mbps, 0..65535; 0 for no rate (zero, negative or NaN).
std::uint16_t whole_mbps(double rate);

// The samples of one cycle: each station of `block` in use with a non-zero MAC, with its
// current rate (whole Mbps, 0..65535) as rate, low and high; the counters of HomePlug 1.0
// stations.
LinkCycle cycle_of(const StationBlock& block, std::int64_t timeMs);

struct HistoryRead {
  std::vector<LinkCycle> cycles;  // in file order
  bool opened = false;            // the file was there and could be read
  bool ours = true;               // false: not a history file (the header is wrong)
  std::size_t damagedBytes = 0;
};

// Reads `file` without changing anything.
HistoryRead read_history_file(const std::filesystem::path& file);

class LinkHistory {
 public:
  // Nothing is read until the history is first used; `wall` must outlive it.
  LinkHistory(std::filesystem::path file, WallClock& wall);

  // Records a cycle of `block` stamped now; nothing when the block has no local adapter
  // or no station in use.
  void record_cycle(const StationBlock& block);
  // Records `cycle` (any time; kept in time order) and appends it to the file.
  void record(LinkCycle cycle);
  // The kept cycles, in time order.
  const std::vector<LinkCycle>& cycles();
  // Thins the history now and rewrites the file. False when it could not be written.
  bool compact();

  std::int64_t now_ms() { return wall_.now_ms(); }
  const std::filesystem::path& file() const { return file_; }
  // The last failure to read or write the file; empty when none happened.
  const std::string& last_error() const { return error_; }

 private:
  void load();
  bool append_to_file(const LinkCycle& cycle);
  bool rewrite_file();
  void fail(const std::string& what);

  std::filesystem::path file_;
  WallClock& wall_;
  bool loaded_ = false;
  std::vector<LinkCycle> cycles_;
  int appendsSinceCompaction_ = 0;
  std::string error_;
};

}  // namespace zv
