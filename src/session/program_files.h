#pragma once
// The files a program reads beside itself (Prefs.dat, OUIList.txt, the pictures): looked up
// in the program's own folder, then in the installed data folder; never in the current
// directory, which is the user's home when a desktop launcher starts the program.

#include <filesystem>
#include <string_view>

namespace zv {

// The folder of the running executable; empty when it cannot be read.
std::filesystem::path program_folder();

// The installed data folder (<prefix>/share/zv350).
std::filesystem::path installed_data_folder();

// `name` in `programFolder` when it is there, else in the installed data folder when it
// is there, else the path in `programFolder` (whose reader then finds nothing).
std::filesystem::path find_program_file(const std::filesystem::path& programFolder,
                                        std::string_view name);

}  // namespace zv
