#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Reads every report written by write_sample_reports with xlrd, an independent reader, and
checks that it holds exactly one sheet "Data" with the expected cells and kinds: texts, numbers
and blanks, an empty text told apart from a blank."""
import json
import pathlib
import subprocess
import sys
import tempfile

import xlrd

BLANK = ["blank"]


def cells(sheet):
    rows = []
    for r in range(sheet.nrows):
        row = []
        for c in range(sheet.ncols):
            cell = sheet.cell(r, c)
            # No cell at all, or one without a value; an empty text cell is a text, and must not
            # stand where a blank belongs.
            if cell.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                row.append(BLANK)
            elif cell.ctype == xlrd.XL_CELL_TEXT:
                row.append(["text", cell.value])
            elif cell.ctype == xlrd.XL_CELL_NUMBER:
                row.append(["number", cell.value])
            else:
                row.append(["unexpected cell type %d" % cell.ctype, cell.value])
        rows.append(row)
    return rows


def padded(rows, width):
    return [row + [BLANK] * (width - len(row)) for row in rows]


def main():
    writer = sys.argv[1]
    failures = 0
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run([writer, folder], check=True)
        for expected_file in sorted(pathlib.Path(folder).glob("*.json")):
            report = expected_file.with_suffix(".xls")
            expected = json.loads(expected_file.read_text(encoding="utf-8"))
            book = xlrd.open_workbook(str(report))
            if book.sheet_names() != ["Data"]:
                print("%s: sheets %r, expected ['Data']" % (report.name, book.sheet_names()))
                failures += 1
                continue
            found = cells(book.sheet_by_index(0))
            width = max(len(row) for row in expected)
            if padded(found, width) != padded(expected, width):
                print("%s: xlrd read\n  %r\nexpected\n  %r" % (report.name, found, expected))
                failures += 1
            else:
                print("%s: %d rows as expected" % (report.name, len(found)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
