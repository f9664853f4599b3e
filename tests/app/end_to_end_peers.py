# SPDX-License-Identifier: MIT
"""The peers line under a chart's verdict, as the end-to-end test sees it: its words worked out
here from the salaries rows (the others whose last-year row has the person's last-year employer
and position and who were paid in the first year), and the line found in the chart window's
pixels: a neutral band of text under the tinted verdict, as wide as those words set in the
verdict's type."""

import os

from end_to_end_workbooks import read_xlsx_rows
from end_to_end_x11 import Failure

FEWEST_FOR_MEDIAN = 3
# The title is set at 12 points, the verdict and the peers line at 10.
TITLE_POINTS = 12
LINE_POINTS = 10
# Text of one proportional face averages out over a long line: the peers line's width against
# the title's keeps to the ratio of their lengths within this share. A line of the other shape
# ("Fewer than 3 others ... over ...", or the median's) differs by about a third.
WIDTH_TOLERANCE = 0.15
# A pixel is ink when a channel is this dark; a row is blank without ink. A pixel is tinted when
# its leading channel stands this far above the other two (the verdict's dark green or red).
INK_BELOW = 200
TINT = 40
TINTED_PIXELS = 50
PANEL_EDGE_SHARE = 0.4


def signed_percent(fraction):
    text = f"{abs(fraction) * 100:.1f}"
    return ("-" if fraction < 0 and text != "0.0" else "+") + text + " %"


def last_rows_of(rows, year):
    """Full name to its last row of the year, in sheet order."""
    return {f"{row[2]} {row[1]}": row for row in rows if row[6] == year}


def expected_peers_line(rows, full_name):
    rows = [row for row in rows[1:] if len(row) >= 7 and isinstance(row[6], float)]
    years = sorted({row[6] for row in rows if f"{row[2]} {row[1]}" == full_name})
    history = {year: last_rows_of(rows, year)[full_name] for year in years}
    first = min(year for year, row in history.items() if row[4] > 0)
    last = years[-1]
    employer, position = history[last][0], history[last][3]
    starts = last_rows_of(rows, first)
    growths = sorted(row[4] / starts[name][4] - 1 for name, row in last_rows_of(rows, last).items()
                     if name != full_name and row[0] == employer and row[3] == position
                     and name in starts and starts[name][4] > 0)
    job, span = f"{position} at {employer}", f"{int(first)} to {int(last)}"
    if len(growths) < FEWEST_FOR_MEDIAN:
        return f"Fewer than {FEWEST_FOR_MEDIAN} others as {job} over {span}"
    middle = len(growths) // 2
    median = growths[middle] if len(growths) % 2 else (growths[middle - 1] + growths[middle]) / 2
    own_growth = history[last][4] / history[first][4] - 1
    return (f"Others as {job}, {span}: median {signed_percent(median)} ({len(growths)} people), "
            f"against {signed_percent(own_growth)} for {full_name}")


def text_bands(width, height, pixels):
    """The bands of rows holding ink above the upper panel's top edge, lowest first, each as
    (left, right, tinted pixels); None before the panel is drawn."""
    stride = width * 3

    def row_pixels(y):
        row = pixels[y * stride:(y + 1) * stride]
        return list(zip(row[0::3], row[1::3], row[2::3]))

    edge = next((y for y in range(height)
                 if sum(1 for p in row_pixels(y) if max(p) < 60) >= PANEL_EDGE_SHARE * width), None)
    if edge is None:
        return None
    bands, band = [], None
    for y in range(edge - 1, -1, -1):
        ink = [x for x, p in enumerate(row_pixels(y)) if min(p) < INK_BELOW]
        if not ink or len(ink) > 0.9 * width:  # a blank row, or the toolbar's background
            if band:
                bands.append(band)
                band = None
            if ink:
                break
            continue
        tinted = sum(1 for x in ink if max(row_pixels(y)[x]) - sorted(row_pixels(y)[x])[1] >= TINT)
        band = [min(ink), max(ink), tinted] if not band else [min(band[0], ink[0]), max(band[1], ink[-1]),
                                                                band[2] + tinted]
    if band:
        bands.append(band)
    return bands


def check_peers_line(screenshot, folder, person):
    """The chart holds the peers line the sample's rows call for, under the verdict."""
    full_name = person["full_name"]
    title = f"{full_name}'s Salary Change VS Inflation (% Change in CPI)"
    line = expected_peers_line(read_xlsx_rows(os.path.join(folder, "Salaries.xlsx")), full_name)
    bands = text_bands(*screenshot)
    if not bands or len(bands) < 3:
        raise Failure(f"{full_name}'s chart should show the title, the verdict and the peers line above its upper"
                      f" panel; it shows {len(bands or [])} lines of text there")
    peers, verdict, heading = bands[0], bands[1], bands[2]
    if peers[2] >= TINTED_PIXELS or verdict[2] < TINTED_PIXELS:
        raise Failure(f"{full_name}'s chart should show a neutral peers line under the tinted verdict: the lines"
                      f" under the title have {verdict[2]} and {peers[2]} tinted pixels")
    wanted = len(line) * LINE_POINTS / (len(title) * TITLE_POINTS)
    found = (peers[1] - peers[0] + 1) / (heading[1] - heading[0] + 1)
    if abs(found / wanted - 1) > WIDTH_TOLERANCE:
        raise Failure(f"{full_name}'s peers line is {found:.2f} times as wide as the title; the line"
                      f" \"{line}\" would be about {wanted:.2f} times")
    return line
