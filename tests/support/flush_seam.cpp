/*
 * Swaps the program's flush call for seam_flush while a FlushSeam lives. The seam's State is
 * reached through a file-level pointer because the call takes a plain function. Each flush either
 * fails with the chosen errno, or notes the descriptor's path, whether it is a folder, a file's
 * content and the watched file's content at that moment, and then calls fsync. folder_names lists
 * a folder's entries sorted, so they can be compared.
 */
#include "support/flush_seam.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "base/file_writes.h"
#include "support/text_file.h"

namespace zv::test {

struct FlushSeam::State {
  int failWith = 0;
  std::filesystem::path watched;
  std::vector<Flushed> flushed;
  FlushCall replaced = nullptr;
};

namespace {

// One seam at a time: flush_to_disk takes a plain function.
FlushSeam::State* current = nullptr;

int seam_flush(int fd) {
  if (current->failWith != 0) {
    errno = current->failWith;
    return -1;
  }
  Flushed f;
  struct stat info{};
  // If fstat fails, the descriptor counts as a file, not a folder.
  f.folder = ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
  std::error_code ignored;
  // The path is read from the /proc/self/fd link; when that fails, it stays empty.
  f.path = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), ignored);
  if (!f.folder) f.content = read_text_file(f.path);
  // The watched file is read at the moment of the flush, which lets a test tell whether a rename
  // came before or after it.
  if (!current->watched.empty()) f.watched = read_text_file(current->watched);
  current->flushed.push_back(std::move(f));
  return ::fsync(fd);
}

}  // namespace

FlushSeam::FlushSeam(int failWith, std::filesystem::path watched)
    : state_(std::make_unique<State>(State{failWith, std::move(watched), {}, nullptr})) {
  // A second live seam would overwrite current and later restore the wrong call, so it aborts
  // instead.
  if (current != nullptr) std::abort();
  current = state_.get();
  // The call being replaced is kept here, and the destructor puts it back.
  state_->replaced = replace_flush_call_for_testing(seam_flush);
}

FlushSeam::~FlushSeam() {
  replace_flush_call_for_testing(state_->replaced);
  current = nullptr;
}

const std::vector<Flushed>& FlushSeam::flushed() const { return state_->flushed; }

std::vector<std::string> folder_names(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  // A missing folder or a read error ends the loop, keeping the names read so far (none when the
  // folder is missing).
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    names.push_back(it->path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace zv::test
