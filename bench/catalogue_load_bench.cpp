// The start-up cost of the program's language: finding and reading the English catalogue
// beside the built programs, as zv350 and zv350ctl do once before their first text; and
// a lookup, as every shown text makes one.

#include <benchmark/benchmark.h>

#include "language/translation.h"

namespace {

const std::vector<std::filesystem::path> kFolders = zv::catalogue_folders(ZV_BINARY_DIR "/app/zv350ctl");

void LoadEnglishCatalogue(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(zv::use_language(zv::Language::English, kFolders));
  if (!zv::use_language(zv::Language::English, kFolders)) state.SkipWithError("no English catalogue in the build tree");
}
BENCHMARK(LoadEnglishCatalogue)->Unit(benchmark::kMillisecond);

void TranslateAText(benchmark::State& state) {
  zv::use_language(zv::Language::English, kFolders);
  for (auto _ : state) benchmark::DoNotOptimize(zv::translate("未搜索到本地电力线以太网适配器"));
}
BENCHMARK(TranslateAText);

}  // namespace
