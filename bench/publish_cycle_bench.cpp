// What one scan cycle of 32 stations (and the local adapter) costs monitor's outputs: the
// MQTT messages made from it (roster, discovery configs when changed, states) and handed
// to libmosquitto, for a client that cannot reach its broker and for one connected to a
// local Mosquitto; the Prometheus textfile made and replaced; and the memory after 10,000
// cycles, which must stay flat. Files go to ZV_BENCH_DIR (default: the system's temporary
// folder).
//
//   build/bench/publish_cycle_bench [--benchmark_repetitions=5]
//
// Goal: a cycle's publishing under 1 ms of CPU.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "publish/cycle_outputs.h"
#include "publish/prometheus_text.h"
#include "support/mosquitto_broker.h"

namespace zv {
namespace {

constexpr int kStations = 32;

// The local adapter and 32 AV stations whose rates move with `round`; every 100th round
// one station is renamed and one is out of the table, so configs and availability change.
CycleView cycle_of_32(std::int64_t round) {
  CycleView cycle{"eth0", 1'714'536'000'000 + round * 3000, {}};
  cycle.adapters.push_back({{0x00, 0xB0, 0x52, 0x0A, 0x00, 0x01}, true, "书房", "AV", "QA-1000",
                            "QA-1000-MAC-3-3-3312-01-20110801-FINAL", true, 0});
  for (int i = 0; i < kStations; ++i) {
    AdapterView station{{0x00, 0xB0, 0x52, 0x0A, 0x01, static_cast<std::uint8_t>(i)},
                        false,
                        "设备 " + std::to_string(i + 2),
                        "AV",
                        "QA-1300",
                        "QA-1300-MAC-3-4-3412-01-20120315-FINAL",
                        true,
                        static_cast<std::uint16_t>(80 + (round + i) % 60)};
    if (round % 100 == 99 && i == round / 100 % kStations) station.name += " (renamed)";
    if (round % 100 == 50 && i == 7) continue;
    cycle.adapters.push_back(std::move(station));
  }
  return cycle;
}

std::filesystem::path bench_folder() {
  const char* dir = std::getenv("ZV_BENCH_DIR");
  return dir ? std::filesystem::path(dir) : std::filesystem::temp_directory_path();
}

long resident_kib() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

MqttSettings settings_for(int port) {
  MqttSettings mqtt;
  mqtt.url = {false, "", "127.0.0.1", static_cast<std::uint16_t>(port)};
  mqtt.clientId = "zv350-bench-" + std::to_string(::getpid());
  return mqtt;
}

// Publishes the rounds; messages per cycle from the steady rounds (no change in them).
void publish_rounds(benchmark::State& state, CycleOutputs& outputs) {
  std::int64_t round = 0;
  std::size_t steadyMessages = 0;
  for (auto _ : state) {
    outputs.publish(cycle_of_32(round));
    if (round % 100 == 10) steadyMessages = outputs.last_message_count();
    ++round;
  }
  state.counters["mqtt_messages_per_cycle"] = static_cast<double>(steadyMessages);
}

void BM_MqttCycleDisconnected(benchmark::State& state) {
  // Nobody listens there: every message is kept for the reconnect, none is sent.
  CycleOutputs outputs(CycleOutputSettings{settings_for(test::free_tcp_port()), {}, {}}, nullptr);
  publish_rounds(state, outputs);
}
BENCHMARK(BM_MqttCycleDisconnected);

void BM_MqttCycleToLocalBroker(benchmark::State& state) {
  if (test::MosquittoBroker::program().empty()) {
    state.SkipWithError("needs Mosquitto (Debian package mosquitto)");
    return;
  }
  test::MosquittoBroker broker;
  CycleOutputs outputs(CycleOutputSettings{settings_for(broker.port()), {}, {}}, nullptr);
  for (int i = 0; i < 500 && !outputs.connection()->connected(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (!outputs.connection()->connected()) {
    state.SkipWithError("the broker took no connection");
    return;
  }
  publish_rounds(state, outputs);
}
// Process CPU: the connection's thread, which writes to the socket, counts too.
BENCHMARK(BM_MqttCycleToLocalBroker)->MeasureProcessCPUTime()->UseRealTime();

void BM_PrometheusTextfile(benchmark::State& state) {
  const std::filesystem::path file = bench_folder() / ("zv350-bench-" + std::to_string(::getpid()) + ".prom");
  CycleOutputs outputs(CycleOutputSettings{std::nullopt, {}, file}, nullptr);
  std::int64_t round = 0;
  for (auto _ : state) outputs.publish(cycle_of_32(round++));
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(file));
  std::filesystem::remove(file);
}
BENCHMARK(BM_PrometheusTextfile);

// 10,000 cycles to both outputs; the resident memory after 1,000 and after 10,000.
void BM_MemoryOver10000Cycles(benchmark::State& state) {
  std::unique_ptr<test::MosquittoBroker> broker;
  if (!test::MosquittoBroker::program().empty()) broker = std::make_unique<test::MosquittoBroker>();
  const std::filesystem::path file = bench_folder() / ("zv350-bench-" + std::to_string(::getpid()) + ".prom");
  for (auto _ : state) {
    CycleOutputs outputs(
        CycleOutputSettings{settings_for(broker ? broker->port() : test::free_tcp_port()), {}, file}, nullptr);
    long after1000 = 0;
    for (std::int64_t round = 0; round < 10'000; ++round) {
      outputs.publish(cycle_of_32(round));
      if (round == 999) after1000 = resident_kib();
      // A broker has a moment per cycle, as between monitor's cycles.
      if (round % 50 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    state.counters["rss_kib_after_1000"] = static_cast<double>(after1000);
    state.counters["rss_kib_after_10000"] = static_cast<double>(resident_kib());
    state.counters["connected"] = outputs.connection()->connected() ? 1 : 0;
  }
  std::filesystem::remove(file);
}
BENCHMARK(BM_MemoryOver10000Cycles)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zv
