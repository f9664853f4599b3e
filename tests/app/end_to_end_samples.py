# SPDX-License-Identifier: MIT
"""The staging tools as the build runs them: each writes its file into an empty program folder,
keeps a file already there (a user's own workbook) byte for byte, and fails loudly where it
cannot write. The files they write are read back by readers other than the program's: the
salaries with zipfile, the CPI table with xlrd, the icon's directory by hand."""

import argparse
import os
import resource
import signal
import struct
import subprocess
import sys
import tempfile

import xlrd

from end_to_end_workbooks import MARGOT, SALARY_COLUMNS, SAMPLE_CPI, read_xlsx_rows

ICON = os.path.join("Icon", "Iconsmind-Outline-Coins.ico")
ICON_SIZES = [16, 32, 48, 256]
# "A few thousand rows" of people: fewer would make the search too easy to look fast.
FEWEST_SALARY_ROWS = 2000
PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
BITMAP_HEADER_SIZE = 40

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def run(tool, *arguments, largest_file=None):
    def limit_file_size():
        # As a full disk does: a write past the limit fails (EFBIG) instead of killing the tool.
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (largest_file, largest_file))

    return subprocess.run([tool, *arguments], capture_output=True, text=True, timeout=120,
                          env=dict(os.environ, QT_QPA_PLATFORM="offscreen"),
                          preexec_fn=limit_file_size if largest_file else None)


def check_salaries(path):
    rows = read_xlsx_rows(path)
    check(rows[0] == SALARY_COLUMNS, f"Salaries.xlsx: the title row is {rows[0]}")
    data = rows[1:]
    check(len(data) >= FEWEST_SALARY_ROWS, f"Salaries.xlsx: only {len(data)} rows of people")
    for number, row in enumerate(data, start=2):
        kinds = [type(value) for value in row]
        if not check(kinds == [str] * 4 + [float] * 3, f"Salaries.xlsx row {number}: cell kinds {kinds} ({row})"):
            return
        if not check(row[1] == row[1].upper() and row[2] == row[2].upper() and 2010 <= row[6] <= 2024
                     and row[6] == int(row[6]) and row[4] >= 0 and row[5] >= 0,
                     f"Salaries.xlsx row {number} is not a plausible row: {row}"):
            return
    names = {(row[2], row[1]) for row in data}
    for given, surname in [("MARGOT", "QUILLFEATHER"), ("ÉLODIE", "NÚÑEZ"), ("KEMAL", "ÖZTÜRK"),
                           ("OSWIN", "BRAMBLECOTE"), ("PRUDENCE", "ASHWICK"), ("ALDOUS", "FENWRIGHT")]:
        check((given, surname) in names, f"Salaries.xlsx: the documented person {given} {surname} is missing")
    margot = sorted((row for row in data if (row[2], row[1]) == ("MARGOT", "QUILLFEATHER")), key=lambda row: row[6])
    check(margot == MARGOT["rows"], f"Salaries.xlsx: MARGOT QUILLFEATHER's rows are {margot}")
    check([row[6] for row in data] != sorted(row[6] for row in data), "Salaries.xlsx: the rows are not shuffled")
    oswin = {row[6]: row[4] for row in data if row[1] == "BRAMBLECOTE"}
    check(oswin.get(2019.0) == 0, f"Salaries.xlsx: OSWIN BRAMBLECOTE's 2019 salary should be 0: {oswin}")
    elodie = {int(row[6]) for row in data if row[1] == "NÚÑEZ"}
    check(elodie.isdisjoint({2016, 2017, 2018}) and len(elodie) == 10,
          f"Salaries.xlsx: ÉLODIE NÚÑEZ should have a gap in 2016-2018: {sorted(elodie)}")


def check_cpi(path):
    book = xlrd.open_workbook(path)
    check(book.sheet_names() == ["Sheet1"], f"Inflation_CPI.xls: sheets {book.sheet_names()}")
    sheet = book.sheet_by_index(0)
    rows = [sheet.row_values(i) for i in range(sheet.nrows)]
    check(rows[0] == ["year", "CPI"], f"Inflation_CPI.xls: header {rows[0]}")
    expected = [[float(year), percent] for year, percent in sorted(SAMPLE_CPI.items())]
    check(rows[1:] == expected, f"Inflation_CPI.xls: rows {rows[1:]}, expected {expected}")


def check_icon(path):
    with open(path, "rb") as file:
        data = file.read()
    reserved, kind, count = struct.unpack_from("<HHH", data)
    if not check((reserved, kind, count) == (0, 1, len(ICON_SIZES)), f"icon: directory {reserved, kind, count}"):
        return
    sizes = []
    end_of_previous = 6 + 16 * count
    for index in range(count):
        width, height, _, _, planes, bits, size, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * index)
        pixels = width or 256
        sizes.append(pixels)
        frame = data[offset:offset + size]
        check(width == height and planes == 1 and bits == 32, f"icon entry {index}: {width}x{height}, {bits} bits")
        check(offset >= end_of_previous and offset + size <= len(data), f"icon entry {index}: data outside the file")
        end_of_previous = offset + size
        if frame.startswith(PNG_SIGNATURE):
            png_width, png_height = struct.unpack_from(">II", frame, 16)
            check((png_width, png_height) == (pixels, pixels), f"icon entry {index}: PNG of {png_width}x{png_height}")
        else:
            header, bmp_width, bmp_height = struct.unpack_from("<Iii", frame)
            # A bitmap entry's height counts the colour rows and the mask rows.
            check((header, bmp_width, bmp_height) == (BITMAP_HEADER_SIZE, pixels, 2 * pixels),
                  f"icon entry {index}: bitmap header {header}, {bmp_width}x{bmp_height}")
    check(sizes == ICON_SIZES, f"icon: sizes {sizes}, expected {ICON_SIZES}")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--make-salaries", required=True)
    parser.add_argument("--make-cpi", required=True)
    parser.add_argument("--make-icon", required=True)
    arguments = parser.parse_args()
    # The last column is a file size no file may pass, below what the tool writes. For the salaries
    # it lies between the zipped workbook (about 130 kB) and its sheet (about 800 kB), which
    # libxlsxwriter writes to a temporary file first without checking the writes.
    tools = [(arguments.make_salaries, "Salaries.xlsx", check_salaries, 300_000),
             (arguments.make_cpi, "Inflation_CPI.xls", check_cpi, 2048),
             (arguments.make_icon, ICON, check_icon, 8192)]

    with tempfile.TemporaryDirectory(prefix="parvane-samples-") as root:
        fresh = os.path.join(root, "fresh folder")
        users = os.path.join(root, "user's folder")
        blocked = os.path.join(root, "a file")
        with open(blocked, "w") as file:
            file.write("not a folder")
        for tool, relative, check_file, too_small in tools:
            name = os.path.basename(tool)
            target = os.path.join(fresh, relative)
            first = run(tool, fresh)
            if not check(first.returncode == 0 and first.stdout == f"wrote {target}\n",
                         f"{name} into an empty folder: status {first.returncode}, said {first.stdout!r} {first.stderr!r}"):
                continue
            check_file(target)
            with open(target, "rb") as file:
                written = file.read()
            again = run(tool, fresh)
            with open(target, "rb") as file:
                check(again.stdout == f"kept {target}\n" and file.read() == written,
                      f"{name} run again: said {again.stdout!r}, and the file should be untouched")
            # A temporary file is a hidden one beside the target (".Salaries.xlsx.3f9c…").
            check(not any(entry.startswith(".") for entry in os.listdir(os.path.dirname(target))),
                  f"{name} left a temporary file beside {relative}")

            own = os.path.join(users, relative)
            os.makedirs(os.path.dirname(own), exist_ok=True)
            with open(own, "wb") as file:
                file.write(b"the user's own workbook")
            kept = run(tool, users)
            with open(own, "rb") as file:
                check(kept.returncode == 0 and kept.stdout == f"kept {own}\n" and file.read() == b"the user's own workbook",
                      f"{name} must keep a user's file: said {kept.stdout!r}")

            full = os.path.join(root, "full disk", name)
            failed = run(tool, full, largest_file=too_small)
            left = os.listdir(os.path.dirname(os.path.join(full, relative)))
            check(failed.returncode == 1 and failed.stdout == "" and name in failed.stderr and not left,
                  f"{name} on a full disk: status {failed.returncode}, said {failed.stdout!r} {failed.stderr!r},"
                  f" left {left}")

            for case, arguments_given, status in [("no folder given", [], 2),
                                                  ("a folder inside a file", [os.path.join(blocked, "sub")], 1)]:
                failed = run(tool, *arguments_given)
                check(failed.returncode == status and failed.stdout == "" and name in failed.stderr,
                      f"{name} with {case}: status {failed.returncode} (expected {status}), stdout {failed.stdout!r},"
                      f" stderr {failed.stderr!r}")

    if failures:
        for failure in failures:
            print(f"FAILED: {failure}", file=sys.stderr)
        sys.exit(1)
    print(f"samples: {len(tools)} tools write, keep and fail as they should")


if __name__ == "__main__":
    main()
