#!/usr/bin/env python3
"""The stand-in host's converters against independent converters of the same documents.

  Differential.py STANDIN_CONVERT RTF_FOLDER

HTML: every page of the maint-guide-ru package (scripts/setup.sh installs it), read where the
package puts it, against an extraction with Python's html.parser; and pages this test writes
from texts of its own in the encodings a page may declare (ENCODED_PAGES), each declared by one
of the Encoding Standard's labels, against the same extraction of Python's decoding of them.
Every one of those pages is also read in 8 pieces at once, as the host reads a large page,
and must give exactly the text of one reading, with the pieces holding for at least half of
them. RTF: each NAME.rtf in
RTF_FOLDER, which LibreOffice 7.4 wrote from NAME.fodt (texts of our own) with
`soffice --headless --convert-to rtf`, against NAME.libreoffice.txt, LibreOffice's own text
export of that RTF (`--convert-to "txt:Text (encoded):UTF8"`). LibreOffice made them once; the
test does not need it. Each is also read in 8 pieces at once and must give exactly the text of
one reading; how many held is told.

The two sides are compared as sequences of words: line breaks, indentation and the tabs
between table cells are layout, not text. The differences that remain are explained, and
undone before the comparison, in the functions named after them below:
- html.parser is only a tokenizer: the extraction below adds what a reader of a page expects
  and what the host does (the contents of <head>, <script>, <style>, <template> and of
  elements with the hidden attribute or an inline display:none are left out; block elements
  and cells separate words). Character references are decoded by html.parser itself.
- LibreOffice's text export keeps hidden text, where the host leaves it out: the hidden words
  of each fixture are listed in HIDDEN_WORDS and taken out of LibreOffice's side.
- LibreOffice's text export writes a footnote's number where it stands and drops its text;
  the host keeps the text in brackets at the end of its paragraph and drops the number.
- LibreOffice's text export writes "•" for every list bullet, whatever its character; the
  host writes the character the RTF holds (here "–" for the dash list).
"""
import difflib
import html.parser
import os
import pathlib
import re
import subprocess
import sys
import tempfile

HTML_PAGES = pathlib.Path("/usr/share/doc/maint-guide-ru/html")

HIDDEN_WORDS = {"notes": ["скрытое", "слово"]}
DASH_LIST_BULLETS = {"notes": 1}

# Texts of our own in the scripts the encodings below hold.
RUSSIAN = ("Кошка спит на тёплом подоконнике, а за окном идёт снег. Ёжик, щука и съёмка: "
           "буквы от А до Я.")
TYPESET_RUSSIAN = RUSSIAN + " «Ещё чаю?» — спросила хозяйка."
WESTERN = "Crème brûlée, façade and naïve café: “quoted” text — 20 € in Zürich, Señor."
CENTRAL = "Dobrý den, žluťoučký kůň přeskočil potok. Zażółć gęślą jaźń, Łódź."
GREEK = "Καλημέρα σε όλους. Ο καιρός σήμερα είναι ζεστός."
JAPANESE = ("今日は雨が降っています。明日の会議は十時に始まります。"
            "カタカナとひらがな、漢字を一緒に書きます。")
CHINESE = "今天下雨了。明天的会议十点开始。我们一起去图书馆看书。"
TRADITIONAL = "今天下雨了。明天的會議十點開始。我們一起去圖書館看書。"
KOREAN = "오늘은 비가 옵니다. 내일 회의는 열 시에 시작합니다. 한국어 텍스트입니다."

# Each page: the label it declares, Python's codec for its bytes, and its text.
ENCODED_PAGES = [
    ("gb18030", "gb18030", CHINESE + " 😀 " + CHINESE),
    ("gbk", "gbk", CHINESE),
    ("x-gbk", "gbk", CHINESE),
    ("gb2312", "gbk", CHINESE),
    ("iso-2022-jp", "iso2022_jp", JAPANESE),
    ("euc-jp", "euc_jp", JAPANESE),
    ("shift_jis", "shift_jis", JAPANESE),
    ("x-sjis", "shift_jis", JAPANESE),
    ("windows-31j", "cp932", JAPANESE),
    ("euc-kr", "euc_kr", KOREAN),
    ("ks_c_5601-1987", "cp949", KOREAN),
    ("big5", "big5", TRADITIONAL),
    ("cn-big5", "big5", TRADITIONAL),
    ("koi8-r", "koi8_r", RUSSIAN),
    ("cskoi8r", "koi8_r", RUSSIAN),
    ("koi8-u", "koi8_u", RUSSIAN),
    ("x-cp1251", "cp1251", TYPESET_RUSSIAN),
    ("ibm866", "cp866", RUSSIAN),
    ("iso-8859-5", "iso8859_5", RUSSIAN),
    ("l1", "cp1252", WESTERN),
    ("iso-8859-1", "cp1252", WESTERN),
    ("ascii", "cp1252", WESTERN),
    ("iso-8859-15", "iso8859_15", WESTERN.replace("“", '"').replace("”", '"').replace("—", "-")),
    ("windows-1250", "cp1250", CENTRAL),
    ("iso-8859-2", "iso8859_2", CENTRAL),
    ("windows-1253", "cp1253", GREEK),
    ("iso-8859-7", "iso8859_7", GREEK),
    ("utf-8", "utf-8", TYPESET_RUSSIAN + JAPANESE + KOREAN),
]

SKIPPED = {"head", "script", "style", "template"}
VOID = {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "source",
        "track", "wbr"}
BLOCKS = {"p", "h1", "h2", "h3", "h4", "h5", "h6", "ul", "ol", "dl", "table", "pre",
          "blockquote", "figure", "address", "br", "div", "li", "tr", "dt", "dd", "hr",
          "section", "article", "title", "body", "nav", "header", "footer", "main", "aside",
          "caption", "center", "form", "fieldset", "legend", "details", "summary",
          "figcaption", "option", "thead", "tbody", "tfoot", "td", "th"}


def hides(attrs):
    for name, value in attrs:
        if name == "hidden":
            return True
        if name == "style" and value is not None:
            style = re.sub(r"\s+", "", value).lower()
            if re.search(r"(^|;)display:none(;|!|$)", style):
                return True
    return False


class Extraction(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.parts = []
        self.hidden = []  # the open elements whose content is left out

    def handle_starttag(self, tag, attrs):
        if self.hidden:
            if tag == self.hidden[-1]:
                self.hidden.append(tag)
            return
        if tag not in VOID and (tag in SKIPPED or hides(attrs)):
            self.hidden.append(tag)
        elif tag in BLOCKS:
            self.parts.append("\n")

    def handle_startendtag(self, tag, attrs):
        if not self.hidden and tag in BLOCKS and not hides(attrs):
            self.parts.append("\n")

    def handle_endtag(self, tag):
        if self.hidden:
            if tag == self.hidden[-1]:
                self.hidden.pop()
            return
        if tag in BLOCKS:
            self.parts.append("\n")

    def handle_data(self, data):
        if not self.hidden:
            self.parts.append(data)


def words(text):
    # HTML's white space, and no more: a no-break space stays inside its word.
    return [word for word in re.split(r"[ \t\n\r\f]+", text) if word]


def reference_html(text):
    extraction = Extraction()
    extraction.feed(text)
    extraction.close()
    return words("".join(extraction.parts))


def write_encoded_pages(folder):
    """The ENCODED_PAGES as files in `folder`; each one's name and its text as Python reads it."""
    folder.mkdir()
    pages = {}
    for at, (label, codec, text) in enumerate(ENCODED_PAGES):
        page = (f'<!DOCTYPE html><html><head><meta charset="{label}"><title>{label}</title></head>'
                f"<body><h1>{label}</h1><p>{text}</p><ul><li>{text[:20]}</li></ul></body></html>")
        path = folder / f"{at:02d} {label.replace(':', '_')}.html"
        path.write_bytes(page.encode(codec))
        pages[path] = path.read_bytes().decode(codec)
    return pages


def convert(tool, kind, files, folder, told=None):
    def windows(path):
        return "Z:" + str(path).replace("/", "\\")
    command = ["wine", tool, kind, windows(folder)] + [windows(f) for f in files]
    # Code page 1251, as every test of the host runs.
    result = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True, timeout=60,
                            env=dict(os.environ, LC_ALL="ru_RU.UTF-8"))
    if result.returncode != 0:
        sys.exit(f"FAILED: {' '.join(command)} exited {result.returncode}: "
                 f"{result.stderr.decode(errors='replace')}")
    if told is not None:
        for line in result.stdout.decode("utf-8").splitlines():
            name, _, what = line.rpartition("\t")
            told[name] = what
    return {f: (folder / (f.name + ".txt")).read_text(encoding="utf-8") for f in files}


def host_rtf_words(name, text):
    # The host's footnotes in brackets are what LibreOffice's export leaves out.
    return words(re.sub(r" \[[^\]]*\]", "", text))


def libreoffice_words(name, text):
    text = text.lstrip("\ufeff")
    # A footnote's number, glued to the word before it.
    text = re.sub(r"(?<=[^\s\d])\d+(?=\s|$)", "", text, flags=re.M)
    found = words(text)
    hidden = HIDDEN_WORDS.get(name, [])
    for at in range(len(found) - len(hidden) + 1):
        if hidden and found[at:at + len(hidden)] == hidden:
            del found[at:at + len(hidden)]
            break
    dashes = DASH_LIST_BULLETS.get(name, 0)
    bullets = [at for at, word in enumerate(found) if word == "•"]
    for at in bullets[len(bullets) - dashes:]:
        found[at] = "–"
    return found


def compare(label, ours, theirs):
    if ours == theirs:
        return 0
    diff = difflib.unified_diff(theirs, ours, "reference", "stand-in host", lineterm="", n=3)
    print(f"FAILED: {label} differs:\n" + "\n".join(list(diff)[:60]), file=sys.stderr)
    return 1


def main():
    tool, rtf_folder = sys.argv[1], pathlib.Path(sys.argv[2])
    pages = sorted(HTML_PAGES.glob("*.html"))
    if not pages:
        sys.exit(f"FAILED: no pages in {HTML_PAGES}: run scripts/setup.sh")
    documents = sorted(rtf_folder.glob("*.rtf"))
    failures = 0
    with tempfile.TemporaryDirectory() as folder:
        out = pathlib.Path(folder)
        texts = convert(tool, "html", pages, out)
        for page, text in texts.items():
            failures += compare(page.name, words(text),
                                reference_html(page.read_text(encoding="utf-8")))
        encoded = write_encoded_pages(out / "encoded")
        encoded_texts = convert(tool, "html", sorted(encoded), out)
        for page, text in encoded_texts.items():
            failures += compare(page.name, words(text), reference_html(encoded[page]))
        texts.update(encoded_texts)
        # The same pages read in 8 pieces at once, as the host reads a large page: the text of
        # one reading, whether a page's pieces held or it was read again; most pages' held.
        (out / "pieces").mkdir()
        pieces = {}
        for page, text in convert(tool, "html-pieces", sorted(texts), out / "pieces",
                                  pieces).items():
            failures += compare(page.name + " in pieces", text.split("\n"),
                                texts[page].split("\n"))
        held = sum(1 for page in texts if pieces.get(page.name, "0") not in ("0", "1"))
        if held * 2 < len(texts):
            print(f"FAILED: the pieces held for {held} of {len(texts)} pages", file=sys.stderr)
            failures += 1
        rtf_texts = convert(tool, "rtf", documents, out)
        for document, text in rtf_texts.items():
            name = document.stem
            export = document.with_name(name + ".libreoffice.txt").read_text(encoding="utf-8")
            failures += compare(document.name, host_rtf_words(name, text),
                                libreoffice_words(name, export))
        # The RTF documents in 8 pieces at once too: the text of one reading either way.
        (out / "rtf-pieces").mkdir()
        rtf_pieces = {}
        for document, text in convert(tool, "rtf-pieces", documents, out / "rtf-pieces",
                                      rtf_pieces).items():
            failures += compare(document.name + " in pieces", text.split("\n"),
                                rtf_texts[document].split("\n"))
        rtf_held = sum(1 for d in documents if rtf_pieces.get(d.name, "0") not in ("0", "1"))
    compared = len(pages) + len(ENCODED_PAGES) + len(documents)
    print(f"{compared - failures} passed, {failures} failed: {len(pages)} pages of "
          f"{HTML_PAGES}, {len(ENCODED_PAGES)} pages in other encodings and {len(documents)} RTF "
          "documents against independent converters; the HTML pages and the RTF documents also "
          f"in pieces (the RTF pieces held for {rtf_held} of {len(documents)})")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
