# SPDX-License-Identifier: MIT
"""A private X display for the end-to-end tests and the few things a user does on it: find a
window by title, type, press keys, and take a picture of a window."""

import ctypes
import os
import shutil
import struct
import subprocess
import sys
import time
import zlib


class Failure(Exception):
    """A check of the end-to-end test that did not hold; its text says what went wrong."""


def run_checks(main):
    """Runs a test script's main; a Failure becomes its message and exit status 1."""
    try:
        main()
    except Failure as failure:
        print(f"FAILED: {failure}", file=sys.stderr)
        sys.exit(1)


def wait_for(what, probe, timeout):
    """Calls probe() until it returns something true, and returns that; fails naming `what`."""
    deadline = time.monotonic() + timeout
    while True:
        found = probe()
        if found:
            return found
        if time.monotonic() > deadline:
            raise Failure(f"timed out after {timeout} s waiting for {what}")
        time.sleep(0.1)


def need(program):
    path = shutil.which(program)
    if path is None:
        raise Failure(f"'{program}' is not installed (scripts/install-deps installs it)")
    return path


class Display:
    """Xvfb on a free display number, which it reports through -displayfd; stopped on exit."""

    # Large enough for the search window and a figure window side by side.
    WIDTH, HEIGHT = 1920, 1200
    SCREEN = f"{WIDTH}x{HEIGHT}x24"
    START_TIMEOUT = 30

    def __enter__(self):
        read_end, write_end = os.pipe()
        self.server = subprocess.Popen(
            [need("Xvfb"), "-displayfd", str(write_end), "-screen", "0", self.SCREEN, "-nolisten", "tcp"],
            pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        try:
            number = self._read_display_number(read_end)
        except BaseException:
            self.__exit__(None, None, None)
            raise
        finally:
            os.close(read_end)
        self.name = f":{number}"
        self.env = dict(os.environ, DISPLAY=self.name)
        self.env.pop("WAYLAND_DISPLAY", None)
        return self

    def _read_display_number(self, read_end):
        os.set_blocking(read_end, False)
        text = b""

        def probe():
            nonlocal text
            try:
                text += os.read(read_end, 64)
            except BlockingIOError:
                pass
            if self.server.poll() is not None:
                raise Failure(f"Xvfb exited with status {self.server.returncode} before it was ready")
            return text.endswith(b"\n") and text.strip().decode()

        return wait_for("Xvfb to report its display number", probe, self.START_TIMEOUT)

    def __exit__(self, *exc):
        stop(self.server)

    def run(self, *args, check=True):
        result = subprocess.run(list(args), env=self.env, capture_output=True, text=True, timeout=30)
        if check and result.returncode != 0:
            raise Failure(f"{' '.join(args)} failed ({result.returncode}): {result.stderr.strip()}")
        return result.stdout

    def find_window(self, title, timeout):
        """The id of the one visible window titled exactly `title`."""
        pattern = "^" + "".join("\\" + c if c in ".[]{}()\\*+?^$|" else c for c in title) + "$"

        def probe():
            found = self.run(need("xdotool"), "search", "--onlyvisible", "--name", pattern, check=False).split()
            return found[0] if found else None

        return wait_for(f"a window titled '{title}'", probe, timeout)

    def geometry(self, window):
        """The window's (x, y, width, height) on the screen."""
        found = dict(line.split("=", 1) for line in self.run(need("xdotool"), "getwindowgeometry", "--shell", window).split())
        return int(found["X"]), int(found["Y"]), int(found["WIDTH"]), int(found["HEIGHT"])

    def focused(self):
        """The window that has the keyboard."""
        return self.run(need("xdotool"), "getwindowfocus").strip()

    def focus(self, window):
        # No window manager runs here, so windowactivate has nobody to ask; setting the X input
        # focus directly is what makes Qt treat the window as active.
        self.run(need("xdotool"), "windowfocus", "--sync", window)

    def raise_window(self, window):
        # Without a window manager, windows open at the same place and the newest covers the
        # others; a covered window has no pixels to take until it is on top again.
        self.run(need("xdotool"), "windowraise", window)

    def type(self, text):
        # Without --window, xdotool sends real (XTEST) events to the focused window; Qt ignores
        # none of them, unlike synthetic ones sent to a window.
        self.run(need("xdotool"), "type", "--delay", "20", text)

    def key(self, *keys):
        for key in keys:
            self.run(need("xdotool"), "key", key)

    def close(self, window):
        """Asks the window to close as a window manager would (WM_DELETE_WINDOW): xdotool 3.2016
        can only destroy a window, which no program can answer by quitting cleanly."""
        x11 = ctypes.CDLL("libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XInternAtom.restype = ctypes.c_ulong
        x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
        x11.XFlush.argtypes = [ctypes.c_void_p]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

        class ClientMessage(ctypes.Structure):
            _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                        ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                        ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

        class Event(ctypes.Union):
            _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

        client_message_type = 33
        connection = x11.XOpenDisplay(self.env["DISPLAY"].encode())
        if not connection:
            raise Failure(f"cannot connect to display {self.env['DISPLAY']} to close a window")
        try:
            event = Event()
            event.xclient.type = client_message_type
            event.xclient.window = int(window)
            event.xclient.message_type = x11.XInternAtom(connection, b"WM_PROTOCOLS", 0)
            event.xclient.format = 32
            event.xclient.data[0] = x11.XInternAtom(connection, b"WM_DELETE_WINDOW", 0)
            x11.XSendEvent(connection, int(window), 0, 0, ctypes.byref(event))
            x11.XFlush(connection)
        finally:
            x11.XCloseDisplay(connection)

    def screenshot(self, window):
        """The window's pixels as (width, height, RGB bytes), taken with ImageMagick's import."""
        result = subprocess.run([need("import"), "-window", window, "-depth", "8", "ppm:-"], env=self.env, capture_output=True,
                                timeout=60)
        if result.returncode != 0:
            raise Failure(f"import could not take the window's picture: {result.stderr.decode(errors='replace')}")
        return parse_ppm(result.stdout)


def parse_ppm(data):
    fields = []
    position = 0
    while len(fields) < 4:
        while data[position:position + 1].isspace():
            position += 1
        if data[position:position + 1] == b"#":
            position = data.index(b"\n", position)
            continue
        end = position
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[position:end])
        position = end
    magic, width, height, maximum = fields[0], int(fields[1]), int(fields[2]), int(fields[3])
    if magic != b"P6" or maximum != 255:
        raise Failure(f"import wrote a picture this test cannot read ({magic!r}, maximum {maximum})")
    pixels = data[position + 1:position + 1 + width * height * 3]
    if len(pixels) != width * height * 3:
        raise Failure("import wrote a truncated picture")
    return width, height, pixels


def write_png(path, width, height, pixels):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    stride = width * 3
    raw = b"".join(b"\x00" + pixels[y * stride:(y + 1) * stride] for y in range(height))
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    with open(path, "wb") as file:
        file.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 6))
                   + chunk(b"IEND", b""))


def stop(process):
    """Ends a process this test started, politely first."""
    if process.poll() is not None:
        return
    process.terminate()
    try:
        process.wait(timeout=10)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait(timeout=10)
