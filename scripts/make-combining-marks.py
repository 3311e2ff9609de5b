#!/usr/bin/env python3
"""Rewrites the table of framework/CombiningMarks.cpp in place: the code points that composing
(normalization form C) may join to the character before them, from the Unicode character
database that Python's unicodedata holds. Also rewrites the table of cases of
tests/unit/TextEncoderTests.cpp: for the last code point of every range, a text that
composes otherwise when that code point is taken for a starter, and its composed form. Run it
again when that database changes; the output is committed."""
import pathlib
import re
import sys
import unicodedata

root = pathlib.Path(__file__).resolve().parent.parent
source = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else root / "framework/CombiningMarks.cpp"
cases_source = (pathlib.Path(sys.argv[2]) if len(sys.argv) > 2 else
                root / "tests/unit/TextEncoderTests.cpp")

marks = set()
first_of_pair = {}  # a second of a composition: a character it composes after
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
            first_of_pair.setdefault(parts[1], parts[0])
# Hangul's conjoining vowels and finals compose by rule rather than by the database.
marks.update(range(0x1161, 0x1176))
marks.update(range(0x11A8, 0x11C3))
for vowel in range(0x1161, 0x1176):
    first_of_pair[vowel] = 0x1100
for final in range(0x11A8, 0x11C3):
    first_of_pair[final] = 0xAC00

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


def nfc(codes):
    return [ord(c) for c in unicodedata.normalize("NFC", "".join(map(chr, codes)))]


def case_for(mark):
    """A text in which `mark` is composed otherwise when taken for a starter, and its form."""
    candidates = []
    if mark in first_of_pair:
        candidates.append([first_of_pair[mark], mark])
    candidates += [[0x61, mark, 0x0301], [0x61, mark, 0x0323], [0x61, 0x0301, mark]]
    for text in candidates:
        at = text.index(mark)
        as_starter = nfc(text[:at]) + nfc(text[at:])
        if nfc(text) != as_starter:
            return text, nfc(text)
    raise AssertionError(f"no case shows U+{mark:04X}")


def literal(codes):
    return 'U"' + "".join(f"\\U{code:08X}" for code in codes) + '"'


case_rows = []
for first, last in ranges:
    text, composed = case_for(last)
    case_rows.append(f"    {{{literal(text)},\n     {literal(composed)}}},")
cases_text = cases_source.read_text(encoding="utf-8")
pattern = re.compile(r"(constexpr CompositionCase kRangeEndCases\[\] = \{\n)(.*?)(^\};)",
                     re.S | re.M)
cases_text, count = pattern.subn(lambda m: m.group(1) + "\n".join(case_rows) + "\n" + m.group(3),
                                 cases_text)
assert count == 1, "the table of cases was not found"
cases_source.write_text(cases_text, encoding="utf-8")
