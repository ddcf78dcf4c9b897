/*
 * Writes a WriteRecord to a folder, creating it if needed: one binary file per module, memory run
 * and loader module, then a writes.json summary of the commits, started images, restores, loader
 * commits and resets. Existing files of the same names are overwritten, and any failed write
 * throws std::runtime_error.
 */
#include "sim/write_record_dump.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace zv::sim {

namespace {

void write_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  // The stream state is checked after the write, so a failed open or write both throw.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string hex_name(const char* prefix, std::uint32_t value, int digits) {
  char name[48];
  // digits pads the hex value: memory at 0x1000 becomes "memory-0x00001000.bin", loader module
  // 0x10 becomes "loader-0x010.bin".
  std::snprintf(name, sizeof name, "%s0x%0*X.bin", prefix, digits, value);
  return name;
}

}  // namespace

void dump_write_record(const WriteRecord& record, const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  for (const auto& [module, bytes] : record.modules)
    if (!bytes.empty()) write_file(folder / ("module-" + std::to_string(module) + ".bin"), bytes);
  for (const auto& [address, bytes] : record.memory)
    write_file(folder / hex_name("memory-", address, 8), bytes);
  for (const auto& [module, bytes] : record.loaderModules)
    write_file(folder / hex_name("loader-", module, 3), bytes);

  nlohmann::json summary;
  // The byte vector becomes a JSON array of numbers, one per commit.
  summary["commits"] = record.commits;
  summary["startedImages"] = nlohmann::json::array();
  for (const auto& started : record.started)
    summary["startedImages"].push_back({{"loadAddress", started.loadAddress},
                                        {"length", started.length},
                                        {"word4", started.word4},
                                        {"word5", started.word5}});
  summary["restoreDefaults"] = record.restoreDefaults;
  summary["loaderCommits"] = record.loaderCommits;
  summary["loaderResets"] = record.loaderResets;
  summary["hardwareResets"] = record.hardwareResets;
  std::ofstream out(folder / "writes.json", std::ios::trunc);
  out << summary.dump(2) << "\n";
  // The check comes after the dump, so both a failed open and a failed write throw.
  if (!out) throw std::runtime_error("cannot write " + (folder / "writes.json").string());
}

}  // namespace zv::sim
