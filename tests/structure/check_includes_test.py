# SPDX-License-Identifier: MIT
"""The include check finds each kind of break in a small tree made here, and passes a clean one."""
import pathlib
import sys
import tempfile
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).parent))
import check_includes  # noqa: E402

CONTRIBUTING = """
  | library | header | included only by |
  | --- | --- | --- |
  | libzip | `zip.h` | `workbook/xlsx/zip_package` |
  | libgsf | `gsf/` | `workbook/xls/compound_file` |
  | libxlsxwriter | `xlsxwriter` | (tools and tests only) |
"""

CLEAN = {
    "workbook/xlsx/zip_package.cpp": '#include "workbook/xlsx/zip_package.h"\n#include <zip.h>\n#include <vector>\n',
    "workbook/xls/compound_file.cpp": "#include <gsf/gsf-infile.h>\n",
    "data/name_search.cpp": '#include <QString>\n#include "workbook/workbook.h"\n',
    "report/salary_chart.cpp": '#include <QtWidgets/QLabel>\n#include "data/salary_history.h"\n',
    "app/application.cpp": '#include <QLineEdit>\n#include "report/salary_chart.h"\n',
}

# (what the case shows, file, its text, the words the problem must hold)
BREAKS = [
    ("a lower layer includes a higher one", "data/salary_history.cpp", '#include "report/salary_chart.h"\n',
     'includes "report/salary_chart.h" from the report layer above data'),
    ("workbook includes app", "workbook/table.cpp", '#include "app/user_text.h"\n', "from the app layer above workbook"),
    ("a C library outside its owner", "workbook/xlsx/xlsx_reader.cpp", "#include <zip.h>\n",
     "includes <zip.h>, which only workbook/xlsx/zip_package may"),
    ("a library's header folder outside its owner", "data/cpi_table.cpp", "#include <gsf/gsf-input.h>\n",
     "which only workbook/xls/compound_file may"),
    ("a tools-only library in the product", "report/report_workbook.cpp", "#include <xlsxwriter.h>\n",
     "which only tools and tests may"),
    ("Qt in workbook", "workbook/cell_value.h", "#include <QString>\n", "workbook may use no Qt"),
    ("widgets in data", "data/name_search.h", "#include <QWidget>\n", "data may use QtCore"),
    ("a Qt module prefix in data", "data/salary_row.h", "#include <QtGui/QImage>\n", "data may use QtCore"),
]


def make_tree(root, files):
    (root / "CONTRIBUTING.md").write_text(CONTRIBUTING, encoding="utf-8")
    for name, text in files.items():
        path = root / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text, encoding="utf-8")


class IncludeCheck(unittest.TestCase):
    def problems(self, files):
        with tempfile.TemporaryDirectory() as folder:
            root = pathlib.Path(folder)
            make_tree(root, files)
            owners = check_includes.owners_from_contributing((root / "CONTRIBUTING.md").read_text())
            return check_includes.problems_in(root, owners)

    def test_clean_tree_passes(self):
        self.assertEqual(self.problems(CLEAN), [])

    def test_each_break_is_found_with_its_file(self):
        for case, name, text, words in BREAKS:
            with self.subTest(case):
                problems = self.problems({**CLEAN, name: text})
                self.assertEqual(len(problems), 1, problems)
                self.assertTrue(problems[0].startswith(name + ": "), problems[0])
                self.assertIn(words, problems[0])

    def test_owner_table_is_read_from_contributing(self):
        owners = dict(check_includes.owners_from_contributing(CONTRIBUTING))
        self.assertEqual(owners, {"zip.h": {"workbook/xlsx/zip_package"}, "gsf/": {"workbook/xls/compound_file"},
                                  "xlsxwriter": set()})


if __name__ == "__main__":
    unittest.main()
