# SPDX-License-Identifier: MIT
"""Parvane as a user meets it: a fresh program folder holding the program and the sample files
(made by the build's tools, or installed by scripts/install and started as its menu entry says),
the program started from another folder on a private X display, a person searched for and picked
from the list with the keyboard. Checks the trace on stdout, the report workbook and the chart
window, whose picture is kept in the test artifacts folder."""

import argparse
import math
import os
import queue
import re
import shutil
import subprocess
import tempfile
import threading
import time

import xlrd

from desktop_entry import exec_arguments, read_entry
from end_to_end_peers import check_peers_line
from end_to_end_workbooks import KEMAL, MARGOT, PRUDENCE, REPORT_COLUMNS, SAMPLE_CPI, expected_report, read_xlsx_rows, trace_line
from end_to_end_x11 import Display, Failure, need, run_checks, stop, wait_for, write_png

MAIN_TITLE = "Parvane: Quillmarsh Salary VS Inflation"
# Searched one after the other in one session of the program, as a user looks up several people.
PEOPLE = [MARGOT, KEMAL, PRUDENCE]
# Generous: the program starts, reads a few thousand rows and draws a chart on a busy machine.
WINDOW_TIMEOUT = 60
TRACE_TIMEOUT = 60
# QColor("green") and QColor("red"), the chart's fills where the salary is ahead of and behind
# the CPI.
FILLS = {"green": (0x00, 0x80, 0x00), "red": (0xFF, 0x00, 0x00)}
# A region of a few dozen pixels is unmistakably a fill, not an antialiased edge or a glyph.
FILL_PIXELS = 200
# The verdict line under the title is dark green for more buying power and dark red for less.
# Its glyphs blend that colour into the white background, so a pixel counts as tinted when its
# leading channel stands this far above the other two (a grey toolbar or black title never does).
VERDICT_TINT = 40
VERDICT_PIXELS = 50
# The upper panel's top edge is a black line across most of the figure: everything above it is
# the toolbar, the title and the verdict line.
PANEL_EDGE_SHARE = 0.4
PROGRAM_FILES = ["Salaries.xlsx", "Inflation_CPI.xls", "Iconsmind-Outline-Coins.ico", "data.xls"]
# Found in several generated names of the sample, none with two rows for a year; typed, then the
# list is browsed with Down, each key opening the next person's chart.
BROWSE_SEARCH = "son"
BROWSE_DOWNS = 3
# How far each open chart moves the next one down and to the right.
CASCADE_STEP = 30


def parse_arguments():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--program", help="the built Parvane executable")
    parser.add_argument("--make-salaries")
    parser.add_argument("--make-cpi")
    parser.add_argument("--make-icon")
    parser.add_argument("--install-script", help="scripts/install, to install the build instead")
    parser.add_argument("--build", help="the build folder scripts/install installs from")
    arguments = parser.parse_args()
    built = [arguments.program, arguments.make_salaries, arguments.make_cpi, arguments.make_icon]
    installed = [arguments.install_script, arguments.build]
    if not (all(built) and not any(installed)) and not (all(installed) and not any(built)):
        parser.error("give either --program and the three --make-* tools, or --install-script and --build")
    return arguments


def artifact_folder():
    folder = os.environ.get("PARVANE_TEST_OUTPUT") or os.path.join(tempfile.gettempdir(), "parvane-test-artifacts")
    os.makedirs(folder, exist_ok=True)
    return folder


def make_program_folder(arguments, root):
    """The program's folder, the program to start in it and, when installed, its menu entry."""
    # A space in the folder's name, as in many users' folders.
    folder = os.path.join(root, "Parvane program")
    if arguments.install_script:
        return folder, *install_program(arguments, root, folder)
    os.makedirs(os.path.join(folder, "Output"))
    shutil.copy2(arguments.program, os.path.join(folder, "Parvane"))
    for tool in (arguments.make_salaries, arguments.make_cpi, arguments.make_icon):
        result = subprocess.run([tool, folder], capture_output=True, text=True, timeout=120,
                                env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
        if result.returncode != 0 or not result.stdout.startswith("wrote "):
            raise Failure(f"{tool} did not write its file into the program folder: {result.stdout}{result.stderr}")
    return folder, os.path.join(folder, "Parvane"), None


def install_program(arguments, root, folder):
    """Installs the build into `folder` for a user whose home is under `root`; gives the program
    the menu entry starts and the entry's keys."""
    home = os.path.join(root, "home")
    os.makedirs(home)
    env = dict(os.environ, HOME=home, PARVANE_BUILD_DIR=os.path.abspath(arguments.build))
    env.pop("XDG_DATA_HOME", None)
    result = subprocess.run([os.path.abspath(arguments.install_script), folder], cwd=home, env=env, capture_output=True,
                            text=True, timeout=600)
    if result.returncode != 0:
        raise Failure(f"scripts/install failed ({result.returncode}):\n{result.stdout}{result.stderr}")
    entry = read_entry(os.path.join(home, ".local", "share", "applications", "io.github.parvane.Parvane.desktop"))
    command = exec_arguments(entry["Exec"])
    if len(command) != 1:
        raise Failure(f"the menu entry's Exec={entry['Exec']} should name the program alone: {command}")
    return command[0], entry


class Program:
    """The program running on the display, its stdout collected line by line."""

    def __init__(self, display, program, working_directory, runtime_directory):
        env = dict(display.env, QT_QPA_PLATFORM="xcb", XDG_RUNTIME_DIR=runtime_directory)
        self.process = subprocess.Popen([program], cwd=working_directory, env=env,
                                        stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                        text=True, encoding="utf-8", errors="replace")
        self.lines = queue.Queue()
        self.errors = []
        threading.Thread(target=self._collect, args=(self.process.stdout, self.lines.put), daemon=True).start()
        threading.Thread(target=self._collect, args=(self.process.stderr, self.errors.append), daemon=True).start()

    @staticmethod
    def _collect(stream, store):
        for line in stream:
            store(line.rstrip("\n"))

    def next_line(self, timeout):
        try:
            return self.lines.get(timeout=timeout)
        except queue.Empty:
            if self.process.poll() is not None:
                raise Failure(f"the program exited with status {self.process.returncode}; stderr: {self.errors}")
            raise Failure(f"the program printed no further trace line within {timeout} s")

    def quit_by_closing(self, display, window, timeout=60):
        """Closes the search window as a user does and expects a clean exit: status 0, and under
        the sanitizer build no leak report at exit."""
        display.close(window)
        try:
            status = self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Failure(f"the program did not quit within {timeout} s of its window being closed")
        time.sleep(0.2)  # the stderr reader takes the last lines
        if status != 0:
            raise Failure(f"the program quit with status {status} once its window was closed; stderr: {self.errors}")

    def stop(self):
        stop(self.process)


def listed_people(folder, search):
    """The full names the list shows for a one-word search, in the list's order."""
    term = search.upper()
    names = []
    for row in read_xlsx_rows(os.path.join(folder, "Salaries.xlsx")):
        if len(row) >= 7 and isinstance(row[1], str) and isinstance(row[2], str) and (term in row[1] or term in row[2]):
            if f"{row[2]} {row[1]}" not in names:
                names.append(f"{row[2]} {row[1]}")
    return names


def trace_of(folder, full_name):
    matched = [row for row in read_xlsx_rows(os.path.join(folder, "Salaries.xlsx"))
               if len(row) >= 7 and f"{row[2]} {row[1]}" == full_name]
    years = sorted({int(row[6]) for row in matched})
    return [trace_line(row) for row in matched] + ["[" + ", ".join(str(year) for year in years) + "]"]


def check_chart_window(display, main_window, figure, number):
    """The chart window leaves the search window uncovered, lies inside the screen, moves on by
    the cascade step for each chart open before it, and asks the window manager not to give it
    the keyboard (a user time of 0)."""
    main_x, main_y, main_width, main_height = display.geometry(main_window)
    x, y, width, height = display.geometry(figure)
    where = f"Figure {number} is {width}x{height} at ({x}, {y}), the search window {main_width}x{main_height} at ({main_x}, {main_y})"
    if x < main_x + main_width and main_x < x + width and y < main_y + main_height and main_y < y + height:
        raise Failure(f"a chart covers the search window: {where}")
    if x < 0 or y < 0 or x + width > display.WIDTH or y + height > display.HEIGHT:
        raise Failure(f"a chart leaves the {display.WIDTH}x{display.HEIGHT} screen: {where}")
    # Every chart of the run stays open, and without a window manager no frame is drawn.
    offset = CASCADE_STEP * (number - 1)
    if (x, y) != (main_x + main_width + offset, main_y + offset):
        raise Failure(f"Figure {number} should be to the right of the search window, {offset} px down and right of"
                      f" the first chart: {where}")
    user_time = display.run(need("xprop"), "-id", figure, "-notype", "_NET_WM_USER_TIME", check=False).strip()
    if not user_time.endswith("= 0"):
        raise Failure(f"Figure {number} does not ask to be shown without the keyboard: {user_time}")


def browse(display, program, folder, main_window, first_number):
    """Types a search and walks down the list with the keyboard alone, the focus never given
    back by hand: each key must reach the list, and each selection open one chart."""
    display.focus(main_window)
    display.key("shift+Tab", "ctrl+a")
    display.type(BROWSE_SEARCH)
    display.key("Return", "Tab")
    people = listed_people(folder, BROWSE_SEARCH)
    if len(people) < BROWSE_DOWNS + 1:
        raise Failure(f"the sample lists {len(people)} people for '{BROWSE_SEARCH}', the test browses {BROWSE_DOWNS + 1}")
    for step, key in enumerate(["space"] + ["Down"] * BROWSE_DOWNS):
        display.key(key)
        person = {"full_name": people[step]}
        check_trace(program, trace_of(folder, people[step]), person)
        number = first_number + step
        check_chart_window(display, main_window, display.find_window(f"Figure {number} — {people[step]}", WINDOW_TIMEOUT),
                           number)
        if display.focused() != main_window:
            raise Failure(f"Figure {number} took the keyboard from the search window")
    return [f"{name} (browsed)" for name in people[:BROWSE_DOWNS + 1]]


def expected_trace(folder, person):
    rows = read_xlsx_rows(os.path.join(folder, "Salaries.xlsx"))
    matched = [row for row in rows if len(row) >= 7 and f"{row[2]} {row[1]}" == person["full_name"]]
    if sorted(matched, key=lambda row: row[6]) != person["rows"]:
        raise Failure(f"Salaries.xlsx does not hold {person['full_name']}'s documented rows: {matched}")
    years = sorted({int(row[6]) for row in matched})
    return [trace_line(row) for row in matched] + ["[" + ", ".join(str(year) for year in years) + "]"]


def check_trace(program, expected, person):
    for number, line in enumerate(expected, start=1):
        found = program.next_line(TRACE_TIMEOUT)
        if found != line:
            raise Failure(f"{person['full_name']}'s trace line {number}: expected\n  {line}\nbut the program printed\n  {found}")


def same_number(found, expected):
    return isinstance(found, float) and math.isclose(found, expected, rel_tol=1e-12, abs_tol=1e-12)


def check_report(path, person):
    if not os.path.exists(path):
        raise Failure(f"the program wrote no report at {path}")
    book = xlrd.open_workbook(path)
    if book.sheet_names() != ["Data"]:
        raise Failure(f"the report should hold exactly one sheet 'Data', it holds {book.sheet_names()}")
    sheet = book.sheet_by_index(0)
    header = sheet.row_values(0)
    if header != REPORT_COLUMNS:
        raise Failure(f"the report's header row is {header}, expected {REPORT_COLUMNS}")
    expected = expected_report(person["rows"], SAMPLE_CPI)
    if sheet.nrows - 1 != len(expected):
        raise Failure(f"{person['full_name']}'s report has {sheet.nrows - 1} rows of data, expected one per year: {len(expected)}")
    for index, want in enumerate(expected, start=1):
        found = sheet.row_values(index)
        for column, name in enumerate(REPORT_COLUMNS):
            good = found[column] == want[column] if isinstance(want[column], str) else same_number(found[column], want[column])
            if not good:
                raise Failure(f"{person['full_name']}'s report row {index + 1} column '{name}': expected {want[column]!r}, found {found[column]!r}"
                              f" (row {found})")


def count_colour(pixels, colour):
    target = bytes(colour)
    return sum(1 for i in range(0, len(pixels), 3) if pixels[i:i + 3] == target)


def verdict_tints(width, height, pixels):
    """The green- and red-tinted pixels above the upper panel's top edge, or None before the
    panel is drawn."""
    stride = width * 3
    for y in range(height):
        row = pixels[y * stride:(y + 1) * stride]
        dark = sum(1 for r, g, b in zip(row[0::3], row[1::3], row[2::3]) if max(r, g, b) < 60)
        if dark >= PANEL_EDGE_SHARE * width:
            above = pixels[:y * stride]
            channels = list(zip(above[0::3], above[1::3], above[2::3]))
            return {"more": sum(1 for r, g, b in channels if g - max(r, b) >= VERDICT_TINT),
                    "less": sum(1 for r, g, b in channels if r - max(g, b) >= VERDICT_TINT)}
    return None


def check_figure(display, window, person, picture_path):
    """The chart shows the fills expected for the person: green where the salary change is ahead
    of the CPI, red where it is behind; and under the title the verdict line in dark green for
    more buying power or dark red for less."""
    wanted = {name: name in person["fills"] for name in FILLS}
    wanted_verdict = {name: name == person["verdict"] for name in ("more", "less")}
    latest = {}

    def painted():
        # The window may be mapped before the chart is first drawn: look again until it shows.
        width, height, pixels = display.screenshot(window)
        latest.update(width=width, height=height, pixels=pixels)
        found = {name: count_colour(pixels, colour) >= FILL_PIXELS for name, colour in FILLS.items()}
        latest["found"] = found
        tints = verdict_tints(width, height, pixels)
        latest["tints"] = tints
        verdict = tints and {name: count >= VERDICT_PIXELS for name, count in tints.items()}
        return found == wanted and verdict == wanted_verdict

    try:
        wait_for(f"{person['full_name']}'s chart", painted, WINDOW_TIMEOUT)
    except Failure:
        shown = sorted(name for name, present in latest.get("found", {}).items() if present)
        if latest.get("found") != wanted:
            raise Failure(f"{person['full_name']}'s chart should show the fills {sorted(person['fills'])},"
                          f" it shows {shown}") from None
        raise Failure(f"{person['full_name']}'s chart should say {person['verdict']} buying power under its title;"
                      f" the tinted pixels above the upper panel are {latest.get('tints')}") from None
    finally:
        if latest:
            write_png(picture_path, latest["width"], latest["height"], latest["pixels"])
            print(f"chart window picture: {picture_path}")


def keep_search_window_picture(display, window, picture_path):
    display.raise_window(window)

    def drawn():
        # The window's background is black; the entry and the list show once it is drawn on top.
        width, height, pixels = display.screenshot(window)
        return (width, height, pixels) if pixels.count(0) < len(pixels) else None

    write_png(picture_path, *wait_for("the search window to be drawn once raised", drawn, WINDOW_TIMEOUT))
    print(f"search window picture: {picture_path}")


def check_icon(display, window):
    # Qt hands the window icon to the X server as _NET_WM_ICON, one image per size of the icon
    # file up to the 48 px a title bar or task list can use; an icon that failed to load gives none.
    found = display.run(need("xprop"), "-id", window, "-notype", "_NET_WM_ICON", check=False)
    sizes = {int(width) for width, height in re.findall(r"Icon \((\d+) x (\d+)\)", found) if width == height}
    if not {16, 32, 48} <= sizes:
        raise Failure(f"the main window should carry the sample icon at 16, 32 and 48 px; it has sizes {sorted(sizes)}"
                      f" ({found[:200].strip()})")


def check_window_class(display, window, entry):
    # X11 docks group a window under the menu entry whose StartupWMClass is the window's class.
    found = display.run(need("xprop"), "-id", window, "-notype", "WM_CLASS")
    classes = re.findall(r'"([^"]*)"', found)
    if not classes or classes[-1] != entry.get("StartupWMClass"):
        raise Failure(f"the window's class {classes} is not the menu entry's StartupWMClass {entry.get('StartupWMClass')!r}")


def check_no_problem_reported(program):
    reported = [line for line in program.errors if any(name in line for name in PROGRAM_FILES)]
    if reported:
        raise Failure(f"the program reported a problem: {reported}")


def look_up(display, main_window, person, first):
    # Without a window manager nothing gives the search window the keyboard: it is given here,
    # as a user's click would.
    display.focus(main_window)
    if not first:
        # Back from the list to the search entry, and replace what is there.
        display.key("shift+Tab", "ctrl+a")
    display.type(person["search"])
    display.key("Return")
    # Tab moves from the search entry to the list, whose first entry becomes current; space
    # selects it, which is what starts the report.
    display.key("Tab", "space")


def main():
    arguments = parse_arguments()
    artifacts = artifact_folder()
    # The two ways of making the folder run side by side under ctest: pictures of their own.
    picture = "end_to_end_installed" if arguments.install_script else "end_to_end"
    with tempfile.TemporaryDirectory(prefix="parvane-end-to-end-") as root:
        folder, program_path, entry = make_program_folder(arguments, root)
        elsewhere = os.path.join(root, "elsewhere")
        runtime = os.path.join(root, "runtime")
        os.makedirs(elsewhere)
        os.makedirs(runtime, mode=0o700)
        with Display() as display:
            program = Program(display, program_path, elsewhere, runtime)
            main_window = None
            try:
                main_window = display.find_window(MAIN_TITLE, WINDOW_TIMEOUT)
                check_icon(display, main_window)
                if entry:
                    check_window_class(display, main_window, entry)
                for number, person in enumerate(PEOPLE, start=1):
                    look_up(display, main_window, person, first=number == 1)
                    check_trace(program, expected_trace(folder, person), person)
                    figure = display.find_window(f"Figure {number} — {person['full_name']}", WINDOW_TIMEOUT)
                    check_chart_window(display, main_window, figure, number)
                    check_report(os.path.join(folder, "Output", "data.xls"), person)
                    check_figure(display, figure, person, os.path.join(artifacts, f"{picture}_figure_{number}.png"))
                    print(f"{person['full_name']}'s peers line: {check_peers_line(display.screenshot(figure), folder, person)}")
                browsed = browse(display, program, folder, main_window, len(PEOPLE) + 1)
                keep_search_window_picture(display, main_window, os.path.join(artifacts, f"{picture}_search_window.png"))
                if program.process.poll() is not None:
                    raise Failure(f"the program exited (status {program.process.returncode}) while it should be open")
                check_no_problem_reported(program)
                program.quit_by_closing(display, main_window)
            except Failure:
                # What the search window showed is often the quickest way to see what went wrong.
                try:
                    keep_search_window_picture(display, main_window, os.path.join(artifacts, f"{picture}_failed.png"))
                except Exception:
                    pass
                raise
            finally:
                program.stop()
                if program.errors:
                    print("program stderr:\n  " + "\n  ".join(program.errors))
    print("end-to-end: " + "; ".join(person["entry"] for person in PEOPLE) + ": traced, reported and charted; "
          + "; ".join(browsed) + ": traced and charted beside the search window")


if __name__ == "__main__":
    run_checks(main)
