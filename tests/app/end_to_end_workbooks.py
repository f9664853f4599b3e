# SPDX-License-Identifier: MIT
"""The end-to-end tests' own look at the workbooks: the salaries read with zipfile and
ElementTree (independent of the program's reader), the report and the CPI table with xlrd, and
the trace lines the program should print for given rows."""

import decimal
import re
import xml.etree.ElementTree as ET
import zipfile

MAIN = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"
RELATIONSHIPS = "{http://schemas.openxmlformats.org/officeDocument/2006/relationships}"
PACKAGE_RELATIONSHIPS = "{http://schemas.openxmlformats.org/package/2006/relationships}"

SALARY_COLUMNS = ["employer", "surname", "given_name", "position", "salary_paid", "taxable_benefits", "year"]
REPORT_COLUMNS = SALARY_COLUMNS + ["CPI", "salary_change"]

# The hand-written person of tools/README.md whose salary crosses the CPI line both ways.
MARGOT = {
    "search": "quillfeather margot",
    "full_name": "MARGOT QUILLFEATHER",
    "entry": "MARGOT QUILLFEATHER, Senior Policy Analyst",
    "fills": {"green", "red"},
    # 2014-2024: salary +31.0 %, prices +32.3 %: 0.9 % less buying power.
    "verdict": "less",
    "rows": [
        ["Ministry of Coastal Affairs", "QUILLFEATHER", "MARGOT", "Senior Policy Analyst", salary, benefits, year]
        for year, salary, benefits in [
            (2014, 68000, 0), (2015, 70040, 250), (2016, 72141.2, 250), (2017, 72862.61, 310.75),
            (2018, 73591.24, 310.75), (2019, 76535, 1200.5), (2020, 78066, 1200.5), (2021, 79627.32, 980),
            (2022, 81619, 980), (2023, 86516.14, 1410.25), (2024, 89111.62, 1410.25),
        ]
    ],
}

# Found by one ASCII word, so the non-ASCII surname reaches the trace and the report without
# being typed (xdotool cannot type non-ASCII letters reliably: it remaps a key per letter and a
# busy program reads the map after it is restored). 5 % a year: ahead of the CPI except in 2022.
KEMAL = {
    "search": "kemal",
    "full_name": "KEMAL ÖZTÜRK",
    "entry": "KEMAL ÖZTÜRK, Civil Engineer",
    "fills": {"green", "red"},
    # 2010-2024: salary +98.0 %, prices +43.7 %: 37.7 % more buying power.
    "verdict": "more",
    "rows": [
        ["Agency for Lantern Roads", "ÖZTÜRK", "KEMAL", "Civil Engineer", salary, 0, year]
        for year, salary in [
            (2010, 54000), (2011, 56700), (2012, 59535), (2013, 62511.75), (2014, 65637.34), (2015, 68919.2),
            (2016, 72365.16), (2017, 75983.42), (2018, 79782.59), (2019, 83771.72), (2020, 87960.31),
            (2021, 92358.33), (2022, 96976.24), (2023, 101825.05), (2024, 106916.31),
        ]
    ],
}

# The same pay every year: behind the CPI throughout, so the chart has red and no green.
PRUDENCE = {
    "search": "prudence ashwick",
    "full_name": "PRUDENCE ASHWICK",
    "entry": "PRUDENCE ASHWICK, Librarian",
    "fills": {"red"},
    # 2010-2024: salary +0.0 %, prices +43.7 %: 30.4 % less buying power.
    "verdict": "less",
    "rows": [["Quillmarsh Public Library Board", "ASHWICK", "PRUDENCE", "Librarian", 58300, 75.5, year]
             for year in range(2010, 2025)],
}

SAMPLE_CPI = {
    2000: 3.4, 2001: 2.8, 2002: 1.6, 2003: 2.3, 2004: 2.7, 2005: 3.4, 2006: 3.2, 2007: 2.8, 2008: 3.8,
    2009: -0.4, 2010: 1.6, 2011: 3.2, 2012: 2.1, 2013: 1.5, 2014: 1.6, 2015: 0.1, 2016: 1.3, 2017: 2.1,
    2018: 2.4, 2019: 1.8, 2020: 1.2, 2021: 4.7, 2022: 8.0, 2023: 4.1, 2024: 2.9,
}


def _column_index(reference):
    letters = re.match(r"[A-Z]+", reference).group(0)
    index = 0
    for letter in letters:
        index = index * 26 + ord(letter) - ord("A") + 1
    return index - 1


def _first_sheet_part(package):
    workbook = ET.fromstring(package.read("xl/workbook.xml"))
    first = workbook.find(f"{MAIN}sheets/{MAIN}sheet")
    target_id = first.get(f"{RELATIONSHIPS}id")
    relationships = ET.fromstring(package.read("xl/_rels/workbook.xml.rels"))
    for relationship in relationships.iter(f"{PACKAGE_RELATIONSHIPS}Relationship"):
        if relationship.get("Id") == target_id:
            target = relationship.get("Target")
            return target.lstrip("/") if target.startswith("/") else "xl/" + target
    raise AssertionError(f"the first sheet's relationship {target_id} is missing")


def _text(element):
    return "".join(t.text or "" for t in element.iter(f"{MAIN}t"))


def read_xlsx_rows(path):
    """Every row of the first sheet as a list of str and float, empty cells as ""."""
    with zipfile.ZipFile(path) as package:
        names = set(package.namelist())
        shared = []
        if "xl/sharedStrings.xml" in names:
            shared = [_text(item) for item in ET.fromstring(package.read("xl/sharedStrings.xml")).findall(f"{MAIN}si")]
        sheet = ET.fromstring(package.read(_first_sheet_part(package)))
    rows = []
    for row in sheet.iter(f"{MAIN}row"):
        values = []
        for cell in row.findall(f"{MAIN}c"):
            column = _column_index(cell.get("r"))
            values.extend([""] * (column - len(values)))
            kind = cell.get("t", "n")
            value = cell.find(f"{MAIN}v")
            if kind == "s":
                values.append(shared[int(value.text)])
            elif kind == "inlineStr":
                values.append(_text(cell.find(f"{MAIN}is")))
            elif kind == "str":
                values.append(value.text or "")
            else:
                values.append(float(value.text) if value is not None else "")
        rows.append(values)
    return rows


def format_number(number):
    """A number as the program writes it: integral without a fraction, others the shortest
    round-trip decimal, never an exponent."""
    if number == int(number):
        return str(int(number))
    shortest = repr(float(number))
    if "e" in shortest or "E" in shortest:
        shortest = format(decimal.Decimal(shortest), "f")
    return shortest


def trace_line(values):
    parts = []
    for value in values:
        if isinstance(value, str):
            parts.append("'" + value.replace("\\", "\\\\").replace("'", "\\'") + "'")
        else:
            parts.append(format_number(value))
    return "[" + ", ".join(parts) + "]"


def expected_report(rows, cpi):
    """The report rows for one person's salary rows: one per year ascending, with the year's CPI
    and the salary change against the year before (the CPI for the first year)."""
    by_year = {int(row[6]): row for row in rows}
    if len(by_year) != len(rows):
        raise AssertionError("the expected report is only worked out here for a person with one row a year")
    report = []
    previous = None
    for year in sorted(by_year):
        row = by_year[year]
        salary = row[4]
        change = cpi[year] if previous is None else (salary - previous) / previous * 100
        report.append(list(row) + [cpi[year], change])
        previous = salary
    return report
