#!/usr/bin/env python3
"""Rewrites the table of export/CombiningMarks.cpp in place: the code points that composing
(normalization form C) may join to the character before them, from the Unicode character
database that Python's unicodedata holds. Run it again when that database changes; the
output is committed."""
import pathlib
import re
import sys
import unicodedata

source = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else
                      pathlib.Path(__file__).resolve().parent.parent / "export/CombiningMarks.cpp")

marks = set()
for code in range(0x110000):
    character = chr(code)
    if unicodedata.combining(character):
        marks.add(code)
    decomposition = unicodedata.decomposition(character)
    if decomposition and not decomposition.startswith("<"):
        parts = [int(part, 16) for part in decomposition.split()]
        # A pair that composes back to this character: its second one joins the first.
        composed = unicodedata.normalize("NFC", "".join(map(chr, parts)))
        if len(parts) == 2 and composed == character:
            marks.add(parts[1])
# Hangul's conjoining vowels and finals compose by rule rather than by the database.
marks.update(range(0x1161, 0x1176))
marks.update(range(0x11A8, 0x11C3))

ranges = []
for code in sorted(marks):
    if ranges and ranges[-1][1] == code - 1:
        ranges[-1][1] = code
    else:
        ranges.append([code, code])

# Lines of at most 100 characters, as the rest of the source.
entries = [f"{{0x{first:04X}, 0x{last:04X}}}," for first, last in ranges]
rows = ["   "]
for entry in entries:
    if len(rows[-1]) + 1 + len(entry) > 100:
        rows.append("   ")
    rows[-1] += " " + entry
table = "\n".join(rows)

text = source.read_text(encoding="utf-8")
pattern = re.compile(r"(constexpr CodePointRange kMarks\[\] = \{\n)(.*?)(\n\};)", re.S)
text, count = pattern.subn(lambda m: m.group(1) + table + m.group(3), text)
assert count == 1, "the table of marks was not found"
source.write_text(text, encoding="utf-8")
