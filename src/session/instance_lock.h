#pragma once
// One running program per data folder: the GUI holds an exclusive flock for its whole
// run, and the command-line front end takes the same lock before it touches the wire or
// writes the state, so two writers never race. The kernel drops the lock when a process
// ends, also on a crash, so a killed program never blocks the next start.

#include <filesystem>
#include <string>

namespace zv {

// The lock file for `dataFolder`: in $XDG_RUNTIME_DIR when that is an absolute folder
// ("zv350-<hash of the data folder>.lock", so a simulated run and the real one do not
// exclude each other), else ".zv350.lock" in the data folder itself.
std::filesystem::path instance_lock_path(const std::filesystem::path& dataFolder);
std::filesystem::path instance_lock_path(const std::filesystem::path& dataFolder,
                                         const char* runtimeFolder);

enum class LockResult { Acquired, HeldByAnother, Failed };

class InstanceLock {
 public:
  InstanceLock() = default;
  ~InstanceLock();
  InstanceLock(InstanceLock&& other) noexcept;
  InstanceLock& operator=(InstanceLock&& other) noexcept;
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // Takes the lock without waiting. Failed: the file cannot be made (`error` says why).
  LockResult acquire(const std::filesystem::path& file, std::string* error = nullptr);
  bool held() const { return fd_ >= 0; }
  void release();

 private:
  int fd_ = -1;
};

// "<caption>已经在运行.": what a second copy is told (caption "注意!", error icon), in the
// program's language.
std::string already_running_text();

}  // namespace zv
