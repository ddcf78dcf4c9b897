/*
 * Tests InstanceLock, which lets only one holder hold a lock file at a time. The tests cover
 * refusal while held, acquisition after release, and release when the holding process is killed.
 * instance_lock_path places the lock in the runtime folder, separately for each data folder.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "session/instance_lock.h"

namespace zv {
namespace {

// Removes and recreates the folder, so a lock file left by an earlier run cannot affect the test.
std::filesystem::path fresh_folder(const char* name) {
  const auto folder = std::filesystem::path(testing::TempDir()) / name;
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

TEST(InstanceLock, SecondHolderIsRefusedUntilTheFirstReleases) {
  const auto file = fresh_folder("zv-lock-a") / ".zv350.lock";
  InstanceLock first, second;
  ASSERT_EQ(first.acquire(file), LockResult::Acquired);
  EXPECT_EQ(second.acquire(file), LockResult::HeldByAnother);
  first.release();
  // After release, the second holder can acquire the same file.
  EXPECT_EQ(second.acquire(file), LockResult::Acquired);
}

// A child process takes the lock and is then killed with SIGKILL, so none of its own release code
// runs. The parent still gets the lock afterwards, which shows the hold does not outlive the
// process.
TEST(InstanceLock, KilledHolderLeavesNothingBehind) {
  const auto file = fresh_folder("zv-lock-b") / ".zv350.lock";
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    InstanceLock held;
    const char ok = held.acquire(file) == LockResult::Acquired ? '1' : '0';
    (void)!::write(ready[1], &ok, 1);
    ::pause();
    ::_exit(0);
  }
  char ok = 0;
  // Blocks until the child reports that it tried the lock, so the parent never checks before the
  // child holds it.
  ASSERT_EQ(::read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, '1');
  InstanceLock mine;
  EXPECT_EQ(mine.acquire(file), LockResult::HeldByAnother);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  // waitpid has reaped the child, so its hold is gone by this point.
  EXPECT_EQ(mine.acquire(file), LockResult::Acquired);
  ::close(ready[0]);
  ::close(ready[1]);
}

// Different data folders get different paths in the same runtime folder, and the same folder
// always gets the same path. A null or relative runtime folder falls back to .zv350.lock inside
// the data folder.
TEST(InstanceLock, PathIsPerDataFolderInTheRuntimeFolder) {
  const auto runtime = fresh_folder("zv-lock-runtime");
  const auto a = instance_lock_path("/data/a", runtime.c_str());
  const auto b = instance_lock_path("/data/b", runtime.c_str());
  EXPECT_EQ(a.parent_path(), runtime);
  EXPECT_NE(a, b);
  EXPECT_EQ(a, instance_lock_path("/data/a", runtime.c_str()));
  EXPECT_EQ(instance_lock_path("/data/a", nullptr), std::filesystem::path("/data/a/.zv350.lock"));
  EXPECT_EQ(instance_lock_path("/data/a", "relative"), std::filesystem::path("/data/a/.zv350.lock"));
}

}  // namespace
}  // namespace zv
