// SPDX-License-Identifier: MIT
#pragma once

namespace parvane::bench {

// A long session on the staged sample workbooks: 200 selections going round the list, each
// chart window closed as the next opens; prints whether anything accumulates.
int RunSoak();

// Selections that leave every chart window open, as browsing a list with Down does; prints the
// resident memory each open chart holds.
int RunOpenChartsSoak();

}  // namespace parvane::bench
