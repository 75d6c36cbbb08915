#!/usr/bin/env python3
"""Makes the help file vell.hlp from docs/help.txt.

The help pager shows a page as 2000 screen cells, 80 columns by 25 rows, with no line ends: each
page of the source (pages are separated by a line holding only \\f) becomes its lines padded with
blanks to 80 columns, 24 rows of text and a last row with the page number.

    tools/make_help.py             writes vell.hlp
    tools/make_help.py --check     fails when vell.hlp is not what docs/help.txt makes
"""
import sys
from pathlib import Path

COLUMNS, ROWS = 80, 25
top = Path(__file__).resolve().parent.parent
source, target = top / "docs" / "help.txt", top / "vell.hlp"


def make_pages(text):
    pages = [p.strip("\n").split("\n") for p in text.split("\n\\f\n")]
    out = bytearray()
    for number, lines in enumerate(pages, 1):
        if len(lines) > ROWS - 1:
            sys.exit(f"help page {number} has {len(lines)} lines; at most {ROWS - 1} fit")
        for line in lines:
            if len(line) > COLUMNS or not line.isascii():
                sys.exit(f"help page {number}: line too long or not ASCII: {line!r}")
        footer = f"page {number} of {len(pages)}".rjust(COLUMNS - 2)
        rows = lines + [""] * (ROWS - 1 - len(lines)) + [footer]
        out += b"".join(r.ljust(COLUMNS).encode("ascii") for r in rows)
    return bytes(out)


def main():
    made = make_pages(source.read_text(encoding="ascii"))
    if "--check" in sys.argv[1:]:
        if not target.exists() or target.read_bytes() != made:
            sys.exit("vell.hlp is out of date: run tools/make_help.py")
        if len(made) % (COLUMNS * ROWS):
            sys.exit("vell.hlp is not a whole number of pages")
        return
    target.write_bytes(made)


main()
