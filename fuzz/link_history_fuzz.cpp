// The link history file on any bytes: what a load keeps is whole records, bounded, and
// written back it reads the same; thinning, the graph's series and the CSV export take any
// time stamps the file may hold.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "history/history_csv.h"
#include "history/history_record.h"
#include "history/history_thinning.h"
#include "history/link_history.h"
#include "history/link_series.h"
#include "memory_file.h"
#include "violated.h"

using zv::fuzz::violated;

namespace {

constexpr std::int64_t kNowMs = 1'700'000'000'000;

bool in_time_order(const std::vector<zv::LinkCycle>& cycles) {
  return std::is_sorted(cycles.begin(), cycles.end(),
                        [](const zv::LinkCycle& a, const zv::LinkCycle& b) { return a.timeMs < b.timeMs; });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const zv::fuzz::MemoryFile file({data, size});
  const zv::HistoryRead read = zv::read_history_file(file.path());
  if (!read.opened) violated("a readable file not opened");
  if (read.damagedBytes > size) violated("more bytes damaged than the file holds");
  std::size_t samples = 0;
  for (const zv::LinkCycle& cycle : read.cycles) {
    if (cycle.samples.size() > zv::kMaxSamplesPerCycle) violated("a cycle above the sample limit");
    samples += cycle.samples.size();
  }
  if (samples * zv::kHistorySampleSize > size) violated("more samples than bytes");

  // Written back, the cycles read the same and whole.
  std::vector<std::uint8_t> again(zv::kHistoryFileHeader.begin(), zv::kHistoryFileHeader.end());
  for (const zv::LinkCycle& cycle : read.cycles) zv::encode_cycle(cycle, again);
  const zv::DecodedFile decoded = zv::decode_history(again);
  if (!decoded.headerOk || decoded.damagedBytes != 0 || decoded.cycles != read.cycles)
    violated("cycles written back read otherwise");

  const std::vector<zv::LinkCycle> thinned = zv::thin_history(read.cycles, kNowMs);
  if (thinned.size() > read.cycles.size() || !in_time_order(thinned)) violated("thinning grew or disordered");
  if (zv::thin_history(thinned, kNowMs) != thinned) violated("thinning twice changed the history");

  constexpr std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
  constexpr std::int64_t highest = std::numeric_limits<std::int64_t>::max();
  for (const zv::StationSeries& series : zv::station_series(thinned, lowest, highest))
    if (series.points.size() > thinned.size()) violated("more points than cycles");
  zv::station_series(thinned, kNowMs - zv::kHourMs, kNowMs);
  zv::history_csv(thinned, lowest, {}, [](const zv::MacAddress&) { return std::string("name"); });
  return 0;
}
