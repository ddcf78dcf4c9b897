#include "session/program_files.h"

#include <system_error>

namespace zv {

std::filesystem::path program_folder() {
  std::error_code error;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : exe.parent_path();
}

std::filesystem::path installed_data_folder() { return ZV_INSTALLED_DATA_DIR; }

std::filesystem::path find_program_file(const std::filesystem::path& programFolder,
                                        std::string_view name) {
  std::error_code error;
  const std::filesystem::path beside = programFolder / name;
  if (!programFolder.empty() && std::filesystem::is_regular_file(beside, error)) return beside;
  const std::filesystem::path installed = installed_data_folder() / name;
  if (std::filesystem::is_regular_file(installed, error)) return installed;
  // Never a bare name: that would be read from the current directory.
  return programFolder.empty() ? installed : beside;
}

}  // namespace zv
