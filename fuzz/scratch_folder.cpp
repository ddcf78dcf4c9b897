/*
 * Gives each process one temporary folder, made by mkdtemp on the first call and reused by every
 * later call.
 */
#include <cstdlib>
#include <string>

#include "fuzz_discovery.h"

namespace zv::fuzz {

const std::filesystem::path& scratch_folder() {
  static const std::filesystem::path folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "zv-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    // Registered once, inside the initializer, so the folder and its contents are removed at
    // normal exit.
    std::atexit([] { std::filesystem::remove_all(scratch_folder()); });
    return std::filesystem::path(pattern);
  }();
  return folder;
}

}  // namespace zv::fuzz
