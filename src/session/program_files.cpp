/*
 * Works out where the program's own data files and the simulator's scenarios are read from. The
 * program folder comes from the /proc/self/exe link. Each lookup tries a fixed list of folders in
 * order and takes the first regular file it finds. Every function takes the program folder as an
 * argument, so callers read it once and pass it on. scenario_not_found_text walks the same
 * scenario_folders list as find_scenario_file, so its message names exactly the folders that were
 * searched.
 */
#include "session/program_files.h"

#include <array>
#include <string>
#include <system_error>

namespace zv {
namespace {

// The error_code overload turns a missing file or an unreadable folder into false instead of an
// exception.
bool is_file(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

}  // namespace

std::filesystem::path program_folder() {
  std::error_code error;
  // On failure this returns an empty path, and the finders below then skip every candidate that
  // depends on the program folder.
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : exe.parent_path();
}

std::filesystem::path installed_data_folder() { return ZV_INSTALLED_DATA_DIR; }

std::filesystem::path data_folder_beside(const std::filesystem::path& programFolder) {
  // For example, /opt/zv/bin gives /opt/zv/share/zv350.
  return programFolder.parent_path() / "share" / "zv350";
}

std::filesystem::path find_program_file(const std::filesystem::path& programFolder,
                                        std::string_view name) {
  if (!programFolder.empty()) {
    // The order decides which copy wins when both exist: the file beside the program beats the one
    // in the tree's share folder.
    const std::array candidates{programFolder / name, data_folder_beside(programFolder) / name};
    for (const std::filesystem::path& candidate : candidates)
      if (is_file(candidate)) return candidate;
  }
  // This is reached even with an empty program folder, so a program whose executable link cannot
  // be read still finds installed files.
  const std::filesystem::path installed = installed_data_folder() / name;
  if (is_file(installed)) return installed;
  // Never a bare name: that would be read from the current directory.
  return programFolder.empty() ? installed : programFolder / name;
}

std::vector<std::filesystem::path> scenario_folders(const std::filesystem::path& programFolder) {
  std::vector<std::filesystem::path> folders;
  if (!programFolder.empty()) {
    folders.push_back(programFolder / "scenarios");
    folders.push_back(data_folder_beside(programFolder) / "scenarios");
    // The comparison is purely textual: build /b with program /b/app gives "app", while /usr/bin
    // gives "../usr/bin". A result that cannot be formed is empty. The program folder equal to the
    // build folder gives ".", which counts as inside.
    const std::filesystem::path inBuild = programFolder.lexically_relative(ZV_BUILD_DIR);
    if (!inBuild.empty() && *inBuild.begin() != "..") folders.push_back(ZV_SOURCE_SCENARIOS_DIR);
  }
  folders.push_back(installed_data_folder() / "scenarios");
  return folders;
}

std::filesystem::path find_scenario_file(const std::filesystem::path& programFolder,
                                         std::string_view argument) {
  const std::filesystem::path given(argument);
  // An empty argument, an existing file, or anything with a folder part such as "sim/x.json" is
  // returned as typed, even if absent.
  if (argument.empty() || is_file(given) || given.has_parent_path()) return given;
  std::string name(argument);
  // For example, "av-home" becomes "av-home.json", and "av-home.json" stays as it is.
  if (given.extension() != ".json") name += ".json";
  for (const std::filesystem::path& folder : scenario_folders(programFolder))
    if (is_file(folder / name)) return folder / name;
  return given;
}

std::string scenario_not_found_text(const std::filesystem::path& programFolder, std::string_view argument) {
  const std::filesystem::path file = find_scenario_file(programFolder, argument);
  std::error_code error;
  // A parent path means the argument was path-like or a folder hit, since folder / name always has
  // a parent. A bare name that exists was a file in the current directory.
  if (file.has_parent_path() || std::filesystem::exists(file, error)) return "";
  std::string looked;
  for (const std::filesystem::path& folder : scenario_folders(programFolder))
    looked += (looked.empty() ? "" : ", ") + folder.string();
  const std::string name = file.extension() == ".json" ? file.string() : file.string() + ".json";
  return "no scenario " + std::string(argument) + ": looked for " + name + " here and in " + looked;
}

}  // namespace zv
