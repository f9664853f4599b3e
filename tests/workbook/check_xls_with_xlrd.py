# SPDX-License-Identifier: MIT
"""Reads a workbook written by the project's writer with xlrd and compares it with the JSON list of
the cells that were written: the same sheets in order, the same cells, texts as texts and numbers
as numbers, and no cell at all where the list says "blank" (an empty text cell there is a
difference). Usage: check_xls_with_xlrd.py workbook.xls expected.json"""
import json
import sys

import xlrd

KINDS = {xlrd.XL_CELL_TEXT: "text", xlrd.XL_CELL_NUMBER: "number"}


def main(workbook_path, expected_path):
    with open(expected_path, encoding="utf-8") as f:
        expected = json.load(f)["sheets"]
    book = xlrd.open_workbook(workbook_path)
    problems = []
    names = [sheet["name"] for sheet in expected]
    if book.sheet_names() != names:
        problems.append(f"sheet names {book.sheet_names()!r}, wrote {names!r}")
    for index, sheet in enumerate(expected[: book.nsheets]):
        read_sheet = book.sheet_by_index(index)
        wrote = {(row, col): (kind, value) for row, col, kind, value in sheet["cells"] if kind != "blank"}
        read = {}
        for row in range(read_sheet.nrows):
            for col in range(read_sheet.ncols):
                cell = read_sheet.cell(row, col)
                if cell.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                    continue
                read[(row, col)] = (KINDS.get(cell.ctype, f"ctype {cell.ctype}"), cell.value)
        for place in sorted(set(wrote) | set(read)):
            if wrote.get(place) != read.get(place):
                shown = [repr(v)[:60] if v is not None else "a blank" for v in (wrote.get(place), read.get(place))]
                problems.append(f"sheet {sheet['name']!r} cell {place}: wrote {shown[0]}, read {shown[1]}")
    for problem in problems[:20]:
        print(problem)
    if problems:
        print(f"{len(problems)} differences between the written cells and what xlrd read")
        return 1
    print(f"xlrd read {len(names)} sheets exactly as written")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
