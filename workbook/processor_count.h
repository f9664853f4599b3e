// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>

namespace parvane {

// The processors this process may run on: its affinity mask, which taskset, cgroups' cpusets and
// container limits narrow, where the machine's count would promise threads that only take turns.
// At least 1.
std::size_t UsableProcessors();

}  // namespace parvane
