# SPDX-License-Identifier: MIT
"""Chart windows as a user meets them under a window manager (openbox) on a screen of a given
size: the search window opens where the window manager puts it (centred), a search is typed, and
Down in the entry and then in the list opens five charts one after another. Every chart must lie
inside the screen, keep its title bar and heading (title and verdict) clear of the search window
in the X server's stacking order, take a spot no other open chart has, and leave the keyboard
with the search window. Pictures of the screen are kept in the test artifacts folder."""

import argparse
import os
import subprocess
import tempfile

from end_to_end import MAIN_TITLE, Program, artifact_folder, listed_people, make_program_folder
from end_to_end_x11 import Display, Failure, need, run_checks, stop, wait_for

# Generous: a busy two-core machine starts the program, reads the sample and draws each chart.
WINDOW_TIMEOUT = 60
# Found in several names of the sample.
SEARCH = "son"
CHARTS = 5
# The chart's heading below its client area's top at full size: the toolbar, the title and the
# verdict line (about 35, 25 and 20 px); a figure drawn smaller has a smaller one.
HEADING = 90


def parse_arguments():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--program", required=True)
    parser.add_argument("--make-salaries", required=True)
    parser.add_argument("--make-cpi", required=True)
    parser.add_argument("--make-icon", required=True)
    parser.add_argument("--screen", required=True, help="WIDTHxHEIGHT")
    arguments = parser.parse_args()
    arguments.install_script = None
    return arguments


def screen_display(size):
    width, height = (int(n) for n in size.split("x"))
    return type("Screen", (Display,), {"WIDTH": width, "HEIGHT": height, "SCREEN": f"{width}x{height}x24"})()


class WindowManager:
    """openbox on the display, waited for until it has claimed the screen."""

    def __init__(self, display):
        self.display = display

    def __enter__(self):
        self.process = subprocess.Popen([need("openbox")], env=self.display.env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)

        def claimed():
            if self.process.poll() is not None:
                raise Failure(f"openbox exited with status {self.process.returncode}")
            return "window id" in self.display.run(need("xprop"), "-root", "_NET_SUPPORTING_WM_CHECK", check=False)

        wait_for("openbox to manage the screen", claimed, WINDOW_TIMEOUT)
        return self

    def __exit__(self, *exc):
        stop(self.process)


def frame_of(display, window):
    """The window's frame (x, y, width, height) and its client's top, from the X server: the
    client's place and the frame extents the window manager put on it; None until it has."""
    extents = display.run(need("xprop"), "-id", window, "-notype", "_NET_FRAME_EXTENTS", check=False)
    if "=" not in extents:
        return None
    left, right, top, bottom = (int(n) for n in extents.split("=", 1)[1].split(","))
    info = display.run(need("xwininfo"), "-id", window)
    field = dict(line.strip().split(":", 1) for line in info.splitlines() if ":" in line)
    x, y = int(field["Absolute upper-left X"]), int(field["Absolute upper-left Y"])
    width, height = int(field["Width"]), int(field["Height"])
    return (x - left, y - top, width + left + right, height + top + bottom), y


def stacking(display):
    """The managed windows from bottom to top, as decimal ids like xdotool's."""
    found = display.run(need("xprop"), "-root", "-notype", "_NET_CLIENT_LIST_STACKING")
    return [str(int(token.strip(" ,"), 16)) for token in found.split("#", 1)[1].split(",")] if "#" in found else []


def overlaps(a, b):
    return a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and a[1] < b[1] + b[3] and b[1] < a[1] + a[3]


def check_chart(display, main_window, chart, title, corners):
    """The checks of the module's docstring for one new chart."""
    main_frame, _ = wait_for("the search window's frame", lambda: frame_of(display, main_window), WINDOW_TIMEOUT)
    (frame, client_top) = wait_for(f"{title}'s frame", lambda: frame_of(display, chart), WINDOW_TIMEOUT)
    where = f"{title} {frame}, the search window {main_frame}"
    x, y, width, height = frame
    if x < 0 or y < 0 or x + width > display.WIDTH or y + height > display.HEIGHT:
        raise Failure(f"a chart leaves the {display.WIDTH}x{display.HEIGHT} screen: {where}")
    heading = (x, y, width, client_top + HEADING - y)
    order = stacking(display)
    if main_window in order and chart in order and order.index(main_window) > order.index(chart):
        if overlaps(main_frame, heading):
            raise Failure(f"the search window, stacked above it, covers {title}'s title bar or heading: {where}")
    if (x, y) in corners:
        raise Failure(f"{title} opened on the spot of an open chart: {where}")
    corners.add((x, y))
    wait_for("the search window to keep the keyboard", lambda: display.focused() == main_window, WINDOW_TIMEOUT)


def main():
    arguments = parse_arguments()
    artifacts = artifact_folder()
    picture = f"window_manager_{arguments.screen}"
    with tempfile.TemporaryDirectory(prefix="parvane-window-manager-") as root:
        folder, program_path, _ = make_program_folder(arguments, root)
        runtime = os.path.join(root, "runtime")
        os.makedirs(runtime, mode=0o700)
        with screen_display(arguments.screen) as display, WindowManager(display):
            program = Program(display, program_path, root, runtime)
            try:
                main_window = display.find_window(MAIN_TITLE, WINDOW_TIMEOUT)
                wait_for("openbox to frame the search window", lambda: frame_of(display, main_window), WINDOW_TIMEOUT)
                display.run(need("xdotool"), "windowactivate", "--sync", main_window)
                display.type(SEARCH)
                display.key("Return")
                people = listed_people(folder, SEARCH)[:CHARTS]
                corners = set()
                for number, person in enumerate(people, start=1):
                    display.key("Down")
                    title = f"Figure {number} — {person}"
                    check_chart(display, main_window, display.find_window(title, WINDOW_TIMEOUT), title, corners)
                    if number == 1:
                        keep_screen(display, os.path.join(artifacts, f"{picture}_first.png"))
                keep_screen(display, os.path.join(artifacts, f"{picture}_five.png"))
                program.quit_by_closing(display, main_window)
            finally:
                program.stop()
                if program.errors:
                    print("program stderr:\n  " + "\n  ".join(program.errors))
    print(f"window manager on {arguments.screen}: {CHARTS} charts in view beside the search window, which kept the keyboard")


def keep_screen(display, path):
    result = subprocess.run([need("import"), "-window", "root", path], env=display.env, capture_output=True, timeout=60)
    if result.returncode == 0:
        print(f"screen picture: {path}")


if __name__ == "__main__":
    run_checks(main)
