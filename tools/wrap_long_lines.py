#!/usr/bin/env python3
"""Rewraps, with black, only the simple statements that hold a line longer than the limit, and
leaves every other line as it is (so a fix touches the long lines, not the whole file).

Usage: wrap_long_lines.py FILE...   (black comes from Debian's package; scripts/check_python
installs it).
"""

import ast
import sys
import textwrap

import black

LIMIT = 120


def long_statements(tree, long_lines):
    """(first, last) line ranges of the outermost simple statements that hold a long line."""
    ranges = sorted((n.lineno, n.end_lineno) for n in ast.walk(tree)
                    if isinstance(n, ast.stmt) and not hasattr(n, "body")
                    and long_lines & set(range(n.lineno, n.end_lineno + 1)))
    merged = []
    for first, last in ranges:
        if merged and first <= merged[-1][1]:
            merged[-1] = (merged[-1][0], max(last, merged[-1][1]))
        else:
            merged.append((first, last))
    return merged


def wrap(path):
    with open(path, encoding="utf-8") as f:
        source = f.read()
    lines = source.split("\n")
    long_lines = {i + 1 for i, line in enumerate(lines) if len(line) > LIMIT}
    if not long_lines:
        return
    for first, last in reversed(long_statements(ast.parse(source), long_lines)):
        segment = lines[first - 1:last]
        indent = len(segment[0]) - len(segment[0].lstrip())
        code = textwrap.dedent("\n".join(segment))
        out = black.format_str(code, mode=black.Mode(line_length=LIMIT - indent))
        lines[first - 1:last] = [(" " * indent + line) if line else line for line in out.rstrip("\n").split("\n")]
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))


if __name__ == "__main__":
    for p in sys.argv[1:]:
        wrap(p)
