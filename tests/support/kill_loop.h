#pragma once
// Kills a process in the middle of its work: for tests that what a process writes
// survives SIGKILL at any moment.

#include <chrono>
#include <functional>
#include <random>

namespace zv::test {

// Forks a child that runs `work` over and over, and kills it with SIGKILL at a random
// moment within `window` after the child started its first round. The child runs nothing
// of the test (an exception in `work` ends it with status 3, which the caller sees as
// false). True when the child died of the SIGKILL. Throws std::runtime_error when the
// child cannot be started or never starts its work (10 s).
bool kill_at_random_moment(const std::function<void()>& work, std::chrono::microseconds window,
                           std::mt19937& random);

}  // namespace zv::test
