#include "session/program_files.h"

#include <array>
#include <string>
#include <system_error>

namespace zv {
namespace {

bool is_file(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

}  // namespace

std::filesystem::path program_folder() {
  std::error_code error;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : exe.parent_path();
}

std::filesystem::path installed_data_folder() { return ZV_INSTALLED_DATA_DIR; }

std::filesystem::path data_folder_beside(const std::filesystem::path& programFolder) {
  return programFolder.parent_path() / "share" / "zv350";
}

std::filesystem::path find_program_file(const std::filesystem::path& programFolder,
                                        std::string_view name) {
  if (!programFolder.empty()) {
    const std::array candidates{programFolder / name, data_folder_beside(programFolder) / name};
    for (const std::filesystem::path& candidate : candidates)
      if (is_file(candidate)) return candidate;
  }
  const std::filesystem::path installed = installed_data_folder() / name;
  if (is_file(installed)) return installed;
  // Never a bare name: that would be read from the current directory.
  return programFolder.empty() ? installed : programFolder / name;
}

std::filesystem::path find_scenario_file(const std::filesystem::path& programFolder,
                                         std::string_view argument) {
  const std::filesystem::path given(argument);
  if (argument.empty() || is_file(given) || given.has_parent_path()) return given;
  std::string name(argument);
  if (given.extension() != ".json") name += ".json";
  const std::filesystem::path found = find_program_file(programFolder, "scenarios/" + name);
  return is_file(found) ? found : given;
}

}  // namespace zv
