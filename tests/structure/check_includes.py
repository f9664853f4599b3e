# SPDX-License-Identifier: MIT
"""Fails on an include that breaks the layering of the product's folders.

Layers, lowest first: workbook, data, report, app. A file may include its own layer and the
layers below it, never one above. Each C library is included only by the files that own it, as
CONTRIBUTING.md's table lists them; workbook/ uses no Qt at all and data/ only Qt Core.

Usage: check_includes.py SOURCE_DIR
"""
import pathlib
import re
import sys

LAYERS = ["workbook", "data", "report", "app"]
# Qt modules each layer may use; app is the window, report draws the chart.
QT_MODULES = {
    "workbook": set(),
    "data": {"QtCore"},
    "report": None,
    "app": None,
}
# Qt Core's classes that data/ may name without a module prefix.
QT_CORE_CLASSES = {"QString", "QStringList", "QChar", "QByteArray", "QLocale"}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.MULTILINE)
OWNER_ROW = re.compile(r"^\s*\|\s*[^|]+\|\s*`([^`]+)`\s*\|\s*(.+?)\s*\|\s*$")


def owners_from_contributing(text):
    """(header prefix, owner stems) for every row of the table | library | `header` | `owner`, ... |."""
    owners = []
    for line in text.splitlines():
        match = OWNER_ROW.match(line)
        if match:
            # A library no product file may include names no owner.
            owners.append((match.group(1), set(re.findall(r"`([^`]+)`", match.group(2)))))
    return owners


def product_files(root):
    for layer in LAYERS:
        for path in sorted((root / layer).rglob("*")):
            if path.suffix in (".h", ".cpp"):
                yield layer, path


def layer_of_include(name):
    head = name.split("/", 1)[0]
    return head if head in LAYERS and "/" in name else None


def qt_module_of(name):
    head = name.split("/", 1)[0]
    if head.startswith("Qt") and "/" in name:
        return head
    if re.fullmatch(r"Q[A-Za-z]+", name):
        return "QtCore" if name in QT_CORE_CLASSES else "QtOther"
    return None


def problems_in(root, owners):
    problems = []
    for layer, path in product_files(root):
        relative = path.relative_to(root).as_posix()
        stem = relative.rsplit(".", 1)[0]
        for kind, name in INCLUDE.findall(path.read_text(encoding="utf-8")):
            if kind == '"':
                included = layer_of_include(name)
                if included and LAYERS.index(included) > LAYERS.index(layer):
                    problems.append(f"{relative}: includes \"{name}\" from the {included} layer above {layer}")
                continue
            for prefix, stems in owners:
                if name.startswith(prefix) and stem not in stems:
                    problems.append(f"{relative}: includes <{name}>, which only {', '.join(sorted(stems)) or 'tools and tests'} may")
            module = qt_module_of(name)
            allowed = QT_MODULES[layer]
            if module and allowed is not None and module not in allowed:
                problems.append(f"{relative}: includes <{name}>; {layer} may use {', '.join(sorted(allowed)) or 'no Qt'}")
    return problems


def main():
    root = pathlib.Path(sys.argv[1])
    owners = owners_from_contributing((root / "CONTRIBUTING.md").read_text(encoding="utf-8"))
    if not owners:
        print("CONTRIBUTING.md lists no owner of a C library: the table is missing or malformed")
        return 1
    problems = problems_in(root, owners)
    for problem in problems:
        print(problem)
    print(f"{len(problems)} include problems in {sum(1 for _ in product_files(root))} files")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
