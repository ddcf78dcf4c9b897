#pragma once
// The files a program reads beside itself (Prefs.dat, OUIList.txt, the pictures, the
// simulator's scenarios): looked up in the program's own folder, then in the data folder
// of the tree it was installed into, then in the data folder of the configured prefix;
// never in the current directory, which is the user's home when a desktop launcher starts
// the program.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

// The folder of the running executable; empty when it cannot be read.
std::filesystem::path program_folder();

// The installed data folder (<prefix>/share/zv350).
std::filesystem::path installed_data_folder();

// The data folder of an installed tree whose programs are in `programFolder`
// (<programFolder>/../share/zv350), so that a tree moved or unpacked elsewhere still
// finds its own files.
std::filesystem::path data_folder_beside(const std::filesystem::path& programFolder);

// `name` (a relative path) in `programFolder` when it is there, else in
// data_folder_beside(programFolder), else in the installed data folder, else the path in
// `programFolder` (whose reader then finds nothing).
std::filesystem::path find_program_file(const std::filesystem::path& programFolder,
                                        std::string_view name);

// The folders a bare scenario name is looked up in, in order: scenarios/ beside the
// program, in data_folder_beside(programFolder), the source tree's sim/scenarios when the
// program runs from its build tree (so a fresh build runs the demo by name), and the
// installed data folder's.
std::vector<std::filesystem::path> scenario_folders(const std::filesystem::path& programFolder);

// The scenario file of --simulate: `argument` itself when it names a file, else a bare
// name ("av-home" or "av-home.json") in the first of scenario_folders() that holds it.
// Returns `argument` unchanged when nothing matches, so that the reader reports the name
// the user typed.
std::filesystem::path find_scenario_file(const std::filesystem::path& programFolder,
                                         std::string_view argument);

// For a bare name that find_scenario_file found nowhere: "no scenario NAME: looked for
// NAME.json here and in FOLDER, FOLDER, ..."; empty when `argument` names a path or a file
// that is there.
std::string scenario_not_found_text(const std::filesystem::path& programFolder, std::string_view argument);

}  // namespace zv
