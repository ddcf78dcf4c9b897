#pragma once
// Takes the place of the flush to disk (flush_to_disk) while it lives: every flush either
// fails with a chosen errno or is done for real and noted, with what was flushed and what
// a watched file held at that moment.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace zv::test {

struct Flushed {
  bool folder = false;
  std::filesystem::path path;  // of the file or folder flushed
  std::string content;         // a file's whole content
  std::string watched;         // the watched file's content then ("" when missing)
};

class FlushSeam {
 public:
  // failWith 0: flushes go through and are noted; else each fails with that errno.
  explicit FlushSeam(int failWith = 0, std::filesystem::path watched = {});
  ~FlushSeam();
  FlushSeam(const FlushSeam&) = delete;
  FlushSeam& operator=(const FlushSeam&) = delete;

  const std::vector<Flushed>& flushed() const;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

// The names in `folder` (none when it is missing), sorted.
std::vector<std::string> folder_names(const std::filesystem::path& folder);

}  // namespace zv::test
