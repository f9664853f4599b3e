# SPDX-License-Identifier: MIT
"""Reads every .xls file in the folders given with xlrd and with the project's reader (through
xls_dump_cells) and compares them: the same worksheets in order and every cell, kind and value.
Where xlrd refuses a file, the project's reader must refuse it too.

Kinds as the project's reader hands them out: xlrd's TEXT is text; NUMBER and DATE are numbers
(dates are numbers with a date format, which neither reader turns into anything else); BOOLEAN is
the number 1 or 0 and ERROR the error's text ("#DIV/0!"), as the xlsx reader reads them; EMPTY,
BLANK and an empty text are no cell.

Usage: compare_xls_with_xlrd.py XLS_DUMP_CELLS FOLDER..."""
import json
import math
import os
import subprocess
import sys

import xlrd

# Files the two readers are meant to disagree on: xlrd reads the versions before BIFF5, which
# this program's reader refuses, naming them.
OLDER_THAN_BIFF5 = 50
# Files this program's reader reads on purpose where xlrd 1.2 gives up: an SST holding fewer
# strings than its count claims, as one real writer saves it (xlrd asserts the count is met).
READ_WHERE_XLRD_GIVES_UP = {"sst-count-overstating-its-strings.xls"}


def xlrd_cells(sheet):
    # xlrd sizes a sheet by its DIMENSION record, which the project's reader never trusts: its
    # own lists of the cells it read hold every cell, whatever DIMENSION claims.
    cells = {}
    for row, (kinds, values) in enumerate(zip(sheet._cell_types, sheet._cell_values)):
        for col, (kind, value) in enumerate(zip(kinds, values)):
            if kind in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK) or (kind == xlrd.XL_CELL_TEXT and value == ""):
                continue
            if kind == xlrd.XL_CELL_TEXT:
                cells[(row, col)] = ("text", value)
            elif kind in (xlrd.XL_CELL_NUMBER, xlrd.XL_CELL_DATE, xlrd.XL_CELL_BOOLEAN):
                cells[(row, col)] = ("number", float(value))
            elif kind == xlrd.XL_CELL_ERROR:
                cells[(row, col)] = ("text", xlrd.error_text_from_code.get(value, f"error {value}"))
            else:
                cells[(row, col)] = (f"ctype {kind}", value)
    return cells


def same(a, b):
    if a is None or b is None or a[0] != b[0]:
        return a == b
    if a[0] == "number" and math.isnan(a[1]):
        return math.isnan(b[1])
    return a[1] == b[1]


def shown(cell):
    return "nothing" if cell is None else f"{cell[0]} {cell[1]!r}"[:80]


def compare(dump_program, path, totals):
    ours = json.loads(subprocess.run([dump_program, path], check=True, capture_output=True).stdout)
    name = os.path.relpath(path)
    try:
        book = xlrd.open_workbook(path, ragged_rows=True)
    except Exception as refusal:  # xlrd raises many kinds for a file it cannot read
        if "error" in ours:
            totals["both refused"] += 1
            return []
        if os.path.basename(path) in READ_WHERE_XLRD_GIVES_UP:
            totals["read where xlrd gives up"] += 1
            return []
        return [f"{name}: xlrd refuses it ({type(refusal).__name__}: {refusal}), ours reads it"]
    if "error" in ours:
        if book.biff_version < OLDER_THAN_BIFF5:
            totals["older versions refused"] += 1
            return []
        return [f"{name}: xlrd reads it, ours refuses it: {ours['error']}"]
    problems = []
    names = [sheet["name"] for sheet in ours["sheets"]]
    if book.sheet_names() != names:
        problems.append(f"{name}: sheets {names!r}, xlrd {book.sheet_names()!r}")
    for index, sheet in enumerate(ours["sheets"][: book.nsheets]):
        theirs = xlrd_cells(book.sheet_by_index(index))
        read = {(row, col): (kind, value) for row, col, kind, value in sheet["cells"]}
        for place in sorted(set(read) | set(theirs)):
            totals["cells compared"] += 1
            if not same(read.get(place), theirs.get(place)):
                problems.append(f"{name}: sheet {sheet['name']!r} cell {place}: ours {shown(read.get(place))}, "
                                f"xlrd {shown(theirs.get(place))}")
    totals["both read"] += 1
    return problems


def main(dump_program, folders):
    totals = {"both read": 0, "both refused": 0, "older versions refused": 0, "read where xlrd gives up": 0,
              "cells compared": 0}
    problems = []
    files = sorted(os.path.join(folder, f) for folder in folders for f in os.listdir(folder) if f.endswith(".xls"))
    for path in files:
        problems += compare(dump_program, path, totals)
    for problem in problems[:40]:
        print(problem)
    print(f"{len(files)} files: " + ", ".join(f"{value} {key}" for key, value in totals.items()) +
          f"; {len(problems)} disagreements")
    return 1 if problems or not files else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2:]))
