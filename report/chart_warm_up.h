// SPDX-License-Identifier: MIT
#pragma once

namespace parvane {

// Draws a chart window once, never shown, and lets it go. The first chart a run draws otherwise
// pays, while its user waits, for what Qt loads once per run: the chart's fonts and their
// glyphs, and the toolbar's icons. Run it where the program waits for its user anyway.
void WarmUpChartDrawing();

}  // namespace parvane
