// SPDX-License-Identifier: MIT
#include "workbook/processor_count.h"

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <vector>

#include <gtest/gtest.h>

namespace parvane {
namespace {

// The processors this process may use now, lowest first.
std::vector<int> AllowedProcessors() {
  cpu_set_t mask;
  CPU_ZERO(&mask);
  std::vector<int> allowed;
  if (sched_getaffinity(0, sizeof(mask), &mask) != 0) return allowed;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &mask)) allowed.push_back(cpu);
  }
  return allowed;
}

// What UsableProcessors() says in a child limited to the first `count` processors allowed here
// (the limit is the child's alone, so the test runner keeps its own); -1 when the child failed.
int CountInChildLimitedTo(const std::vector<int>& allowed, std::size_t count) {
  const pid_t child = fork();
  if (child == 0) {
    cpu_set_t mask;
    CPU_ZERO(&mask);
    for (std::size_t i = 0; i < count; ++i) CPU_SET(allowed[i], &mask);
    if (sched_setaffinity(0, sizeof(mask), &mask) != 0) _exit(255);
    _exit(static_cast<int>(std::min<std::size_t>(UsableProcessors(), 254)));
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 255) return -1;
  return WEXITSTATUS(status);
}

TEST(ProcessorCountTest, CountsTheProcessorsTheAffinityMaskAllows) {
  const std::vector<int> allowed = AllowedProcessors();
  ASSERT_FALSE(allowed.empty());
  EXPECT_EQ(UsableProcessors(), allowed.size());
  EXPECT_EQ(CountInChildLimitedTo(allowed, 1), 1);
  if (allowed.size() < 2) GTEST_SKIP() << "only one processor to run on";
  EXPECT_EQ(CountInChildLimitedTo(allowed, 2), 2);
}

}  // namespace
}  // namespace parvane
