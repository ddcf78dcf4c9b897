// The link history file: the cost of recording one scan cycle of 32 stations (the append,
// with the rewrite that every 256th append brings, spread over them), and the time the
// next program takes to load 30 days of thinned history and to sum up a week of it for
// the graphs. Files go to ZV_BENCH_DIR (default: the system's temporary folder).
//
//   build/bench/history_file_bench [--benchmark_repetitions=5]
//
// Goals: append under 1 ms, load under 200 ms.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "base/file_descriptor.h"
#include "base/file_writes.h"
#include "history/history_record.h"
#include "history/history_thinning.h"
#include "history/link_history.h"
#include "history/link_series.h"

namespace zv {
namespace {

constexpr std::int64_t kNowMs = 1'714'536'000'000;
constexpr std::int64_t kCycleMs = 2'700;  // a scan cycle with the default timer unit

class SetWallClock final : public WallClock {
 public:
  std::int64_t now_ms() override { return nowMs; }
  std::int64_t nowMs = kNowMs;
};

struct BenchFolder {
  BenchFolder() {
    const char* dir = std::getenv("ZV_BENCH_DIR");
    std::string pattern =
        ((dir ? std::filesystem::path(dir) : std::filesystem::temp_directory_path()) / "zv-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path = pattern;
  }
  ~BenchFolder() { std::filesystem::remove_all(path); }
  std::filesystem::path file() const { return path / kLinkHistoryFileName; }
  std::filesystem::path path;
};

LinkCycle cycle_of_32(std::int64_t timeMs, std::uint16_t rate) {
  LinkCycle cycle{timeMs, {}};
  for (std::uint8_t i = 0; i < 32; ++i) {
    LinkSample s;
    s.mac = MacAddress{0x00, 0xB0, 0x52, 0x0A, 0x01, i};
    s.deviceType = 4;
    s.rateMbps = s.lowMbps = s.highMbps = static_cast<std::uint16_t>(rate + i);
    cycle.samples.push_back(s);
  }
  return cycle;
}

// 30 days as thinning leaves them: the last hour a cycle every 2.7 s, the day before it one
// a minute, the rest one per ten minutes.
std::vector<LinkCycle> thirty_days() {
  std::vector<LinkCycle> cycles;
  std::int64_t t = kNowMs - kHistoryKeptMs + 10 * kMinuteMs;
  t -= t % (10 * kMinuteMs);
  for (; t < kNowMs - kDayMs; t += 10 * kMinuteMs) cycles.push_back(cycle_of_32(t, 100));
  for (t -= t % kMinuteMs; t < kNowMs - kHourMs; t += kMinuteMs) cycles.push_back(cycle_of_32(t, 110));
  for (; t < kNowMs; t += kCycleMs) cycles.push_back(cycle_of_32(t, 120));
  return cycles;
}

void write_file(const std::filesystem::path& file, const std::vector<LinkCycle>& cycles) {
  std::vector<std::uint8_t> bytes(kHistoryFileHeader.begin(), kHistoryFileHeader.end());
  for (const LinkCycle& c : cycles) encode_cycle(c, bytes);
  FileDescriptor fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
  if (fd.get() < 0 || !write_all(fd.get(), bytes)) std::abort();
}

void BM_AppendCycleOf32Stations(benchmark::State& state) {
  BenchFolder folder;
  SetWallClock wall;
  // Start from a full hour, so that the rewrites on the way have a realistic file to write.
  std::vector<LinkCycle> hour;
  for (std::int64_t t = kNowMs - kHourMs; t < kNowMs; t += kCycleMs) hour.push_back(cycle_of_32(t, 120));
  write_file(folder.file(), hour);
  LinkHistory history(folder.file(), wall);
  history.cycles();
  for (auto _ : state) {
    wall.nowMs += kCycleMs;
    history.record(cycle_of_32(wall.nowMs, 120));
  }
  if (!history.last_error().empty()) state.SkipWithError(history.last_error().c_str());
}
BENCHMARK(BM_AppendCycleOf32Stations)->Unit(benchmark::kMicrosecond)->Iterations(2048);

void BM_Load30Days(benchmark::State& state) {
  BenchFolder folder;
  SetWallClock wall;
  const std::vector<LinkCycle> cycles = thirty_days();
  write_file(folder.file(), cycles);
  for (auto _ : state) {
    LinkHistory history(folder.file(), wall);
    if (history.cycles().size() != cycles.size()) state.SkipWithError("the load changed the history");
  }
  state.counters["cycles"] = static_cast<double>(cycles.size());
  state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(folder.file()));
}
BENCHMARK(BM_Load30Days)->Unit(benchmark::kMillisecond);

void BM_WeekSeriesOf32Stations(benchmark::State& state) {
  const std::vector<LinkCycle> cycles = thirty_days();
  for (auto _ : state) benchmark::DoNotOptimize(station_series(cycles, kNowMs - 7 * kDayMs, kNowMs));
}
BENCHMARK(BM_WeekSeriesOf32Stations)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zv
