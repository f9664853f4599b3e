# SPDX-License-Identifier: MIT
"""Reads a desktop entry the way a desktop's menu does: the [Desktop Entry] group's keys, and its
Exec value split into arguments by the Desktop Entry rules, so a test starts exactly the program
a menu would start."""

from end_to_end_x11 import Failure

# The key file's escapes of a string value.
STRING_ESCAPES = {"s": " ", "n": "\n", "t": "\t", "r": "\r", "\\": "\\"}
# Inside a quoted Exec argument, these take a backslash.
QUOTED_ESCAPES = '"`$\\'


def read_entry(path):
    keys = {}
    group = None
    with open(path, encoding="utf-8") as file:
        for line in file:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            if line.startswith("["):
                group = line
                continue
            if group == "[Desktop Entry]":
                key, _, value = line.partition("=")
                keys[key.strip()] = value.strip()
    return keys


def unescape_string(value):
    out = []
    position = 0
    while position < len(value):
        if value[position] == "\\" and position + 1 < len(value) and value[position + 1] in STRING_ESCAPES:
            out.append(STRING_ESCAPES[value[position + 1]])
            position += 2
        else:
            out.append(value[position])
            position += 1
    return "".join(out)


def drop_field_codes(text):
    # As GLib's launcher does: field codes are expanded before the arguments are split, and the
    # menu entry of a program that takes no arguments has none but the literal %%.
    out = []
    position = 0
    while position < len(text):
        if text[position] == "%":
            if text[position + 1:position + 2] == "%":
                out.append("%")
            position += 2
        else:
            out.append(text[position])
            position += 1
    return "".join(out)


def exec_arguments(value):
    """The program and arguments an Exec value names, field codes left out."""
    text = drop_field_codes(unescape_string(value))
    arguments = []
    current = None
    quoted = False
    position = 0
    while position < len(text):
        c = text[position]
        if quoted and c == "\\" and text[position + 1:position + 2] and text[position + 1] in QUOTED_ESCAPES:
            current += text[position + 1]
            position += 2
            continue
        if c == '"':
            quoted = not quoted
            current = current or ""
        elif c == " " and not quoted:
            if current is not None:
                arguments.append(current)
            current = None
        else:
            current = (current or "") + c
        position += 1
    if quoted:
        raise Failure(f"the Exec value {value!r} leaves a quote open")
    if current is not None:
        arguments.append(current)
    return arguments
