#pragma once
// Writing a report into a file the user named. The report may hold device passwords and
// network names, so the file is owner-only (0600) and never written through a symbolic
// link: the command line only makes new files, the window replaces a file once the user
// has agreed in its save dialog.

#include <filesystem>
#include <string>
#include <string_view>

namespace zv {

enum class NewFileResult {
  Written,
  Exists,  // something is already at the path (a symbolic link too): nothing written
  Failed,  // could not be made or written; a half-written file of ours is removed
};

// Makes `path` (mode 0600) holding `content` whole, only if nothing is there yet (a
// symbolic link counts): written beside it first and renamed there without replacing, so
// the path never shows a cut file, whenever the process dies. `why` gets the system's
// reason on failure.
NewFileResult write_new_private_file(const std::filesystem::path& path, std::string_view content,
                                     std::string* why = nullptr);

// Writes `content` whole into a new owner-only file beside `path`, then renames it to
// `path`: whatever was there (a file, a symbolic link, nothing) is replaced at once and
// never written through, and a failure leaves it as it was. Returns Written or Failed.
NewFileResult replace_with_private_file(const std::filesystem::path& path, std::string_view content,
                                        std::string* why = nullptr);

}  // namespace zv
