#!/usr/bin/python3
"""The Markdown form against two CommonMark renderers: cmark and markdown-it-py (commonmark).

  MarkdownDifferential.py KERROW_HOST_EXE MARKDOWN_ESCAPE_FILTER_EXE

Builds a document whose titles and pages are full of markup characters, exports it through the
stand-in host with --markdown on, in ANSI and in UTF-8, with and without the full path, and
renders each file with both renderers. The rendered blocks must be exactly the pages: for each
page a heading of its level (1 plus its depth in the tree, at most 6) holding its trimmed title,
with the full path a paragraph holding its path, then the paragraphs of its trimmed body, line
by line, with nothing else: no emphasis, code, link, image, HTML, list, quote, rule, code block
or table. Expected blocks are computed here from the pages as written, not by the plug-in.

Then the escaping alone (MARKDOWN_ESCAPE_FILTER_EXE, in code page 1252): seeded random texts
made of markup characters, as paragraphs and as heading texts, each rendered on its own by
both renderers and compared in the same way.

What a reader cannot see is not compared: spaces at a line's end. Leading spaces and tabs show
as no-break spaces, a tab to the next stop of four. A UTF-8 file is read past its byte order
mark, as an editor reads it.
"""
import html.parser
import pathlib
import random
import re
import subprocess
import sys
import tempfile

import markdown_it

ROOT = pathlib.Path(__file__).resolve().parents[2]

MARKUP_BODY = "\r\n".join([
    "# not a heading",
    "###### nor this",
    "> not a quote",
    "- not a list",
    "+ not a list",
    "* not a list",
    "1. not a list",
    "2) not a list",
    "---",
    "***",
    "___",
    "Setext above?",
    "===",
    "Setext two?",
    "---",
    "-",
    "~~~",
    "```not a fence",
    "    four spaces, not code",
    "\ta tab",
    "  two spaces *not emphasis* and **not strong**",
    "_not_ __either__, snake_case stays, a * b, x*y*z",
    "`not code` and ``neither``",
    "[not a link](http://example.com) ![not an image](x.png) [ref][r] [r]",
    "[r]: http://example.com",
    "<b>not html</b> <http://example.com> <a@b.c> <!-- no comment -->",
    "<div>",
    "&amp; &copy; &#169; &#x41; AT&T",
    "| a | b |",
    "|---|---|",
    "a *",
    "b*",
    "backslash at the end\\",
    "a \\* user's escape, \\\\ a double one, C:\\Users\\ok",
    "Простой текст: 2 * 3 = 6, 1 < 2, a_b, C# и F#, e-mail@x.y!",
    "",
    "second paragraph after an empty line",
    "   ",
    "third, after a line of spaces",
    "ends with a backslash\\",
])

# (relative path without extension, body or None for a folder). Names sort as listed.
PAGES = [
    ("01 Markup [a](b) _x_ `c` & #", MARKUP_BODY),
    ("02 Folder ##", None),
    ("02 Folder ##/01 Inner = + ~", "line one\nline two\n\n  indented\n\tand tabbed"),
    ("02 Folder ##/02 Deeper", None),
    ("02 Folder ##/02 Deeper/1", None),
    ("02 Folder ##/02 Deeper/1/2", None),
    ("02 Folder ##/02 Deeper/1/2/3", None),
    ("02 Folder ##/02 Deeper/1/2/3/#", "six and deeper: level 6\n# still text"),
    ("03 Empty", ""),
    ("04 Converted", "日本語 *強調* [a](b)\n# 見出し\n    コード\n> 引用"),
    ("05 Last -", "- the end"),
]


def trim(text):
    return text.strip(" \t\r\n\v\f")


def shown_lines(line):
    """A line as a reader sees it: leading spaces and tabs as no-break spaces."""
    column = 0
    at = 0
    while at < len(line) and line[at] in " \t":
        column = (column // 4 + 1) * 4 if line[at] == "\t" else column + 1
        at += 1
    return ("\u00a0" * column + line[at:]).rstrip(" \t")


def body_blocks(body):
    blocks = []
    lines = []
    for line in re.split(r"\r\n|\r|\n", trim(body)) if trim(body) else []:
        if line.strip(" \t") == "":
            if lines:
                blocks.append(("p", "\n".join(lines)))
            lines = []
        else:
            lines.append(shown_lines(line))
    if lines:
        blocks.append(("p", "\n".join(lines)))
    return blocks


def expected_blocks(full_path, readable):
    blocks = []
    for relative, body in PAGES:
        parts = relative.split("/")
        path = "\\".join(parts)
        level = min(6, len(parts))
        blocks.append(("h%d" % level, readable(trim(parts[-1]))))
        if full_path:
            blocks.append(("p", readable(path)))
        blocks.extend(body_blocks(readable(body or "")))
    return blocks


class Blocks(html.parser.HTMLParser):
    """The rendered document as (tag, text) blocks; any other element or loose text is kept
    apart as something that should not be there."""

    BLOCK_TAGS = {"h1", "h2", "h3", "h4", "h5", "h6", "p"}

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.blocks = []
        self.unexpected = []
        self.open = None

    def handle_starttag(self, tag, attrs):
        if tag in self.BLOCK_TAGS and self.open is None:
            self.open = [tag, ""]
        elif tag == "br" and self.open is not None:
            self.open[1] += "\0"
        else:
            self.unexpected.append("<%s>" % tag)

    def handle_startendtag(self, tag, attrs):
        self.handle_starttag(tag, attrs)

    def handle_endtag(self, tag):
        if self.open is not None and tag == self.open[0]:
            text = self.open[1].replace("\0", "\n")
            self.blocks.append((tag, "\n".join(l.rstrip(" \t") for l in text.split("\n"))))
            self.open = None
        elif tag != "br":
            self.unexpected.append("</%s>" % tag)

    def handle_data(self, data):
        if self.open is not None:
            # A line end in the HTML is a hard break only after <br>; any other is a soft
            # break, which a reader sees as a space.
            if self.open[1].endswith("\0") and data.startswith("\n"):
                data = data[1:]
            self.open[1] += data.replace("\n", " ")
        elif data.strip():
            self.unexpected.append(repr(data))


def render_cmark(text):
    return subprocess.run(["cmark"], input=text.encode("utf-8"), capture_output=True,
                          check=True, timeout=60).stdout.decode("utf-8")


def render_markdown_it(text):
    return markdown_it.MarkdownIt("commonmark").render(text)


# Texts rendered together, one document each renderer, apart by a thematic break (cmark
# leaves raw HTML out, so a comment would not do): one cmark run rather than one a text. A
# text whose escaping let a block stay open (a fence, say) swallows a break, and one whose
# escaping let a rule through adds one; the texts are then rendered one at a time, as they
# are when all is well.
def render_each(renderer, sources):
    rendered = re.split(r"<hr />\n", renderer("\n\n***\n\n".join(sources)))
    if len(rendered) != len(sources):
        return [renderer(source) for source in sources]
    return rendered


def windows_path(path):
    return "Z:" + str(path).replace("/", "\\")


def build_document(folder):
    for relative, body in PAGES:
        target = folder / relative
        if body is None:
            target.mkdir(parents=True, exist_ok=True)
        else:
            target.parent.mkdir(parents=True, exist_ok=True)
            target.with_name(target.name + ".txt").write_bytes(body.encode("utf-8"))


# Pieces of the random texts: every character that may start markup, a few longer marks, and
# marks between letters, where emphasis may open and close inside a word.
RANDOM_PIECES = list("*_`[]()<>&#;!-+=~|\\:.1a b\t") + [
    "\n", "\n", "\r\n", "x", "http://", "@", "&amp;", "&#65;", "<a>", "</b>", "1.", "---", "===",
    "    ", "  ", " #", "##", "a*b", "x**y", "a_b", "w~~v"]
RANDOM_SEED = 24
RANDOM_TEXTS = 3000


def random_texts(rng):
    texts = []
    while len(texts) < RANDOM_TEXTS:
        text = trim("".join(rng.choice(RANDOM_PIECES) for _ in range(rng.randint(1, 30))))
        if text:
            texts.append(text)
    return texts


def escape_all(filter_exe, work, texts, headings):
    source = work / "texts.bin"
    escaped = work / "escaped.bin"
    source.write_bytes("\x1e".join(texts).encode("cp1252"))
    run = subprocess.run(
        ["bash", str(ROOT / "scripts/wine-run.sh"), filter_exe, windows_path(source),
         windows_path(escaped)] + (["headings"] if headings else []),
        stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
    if run.returncode != 0:
        return None
    return escaped.read_bytes().decode("cp1252").split("\x1e")[:len(texts)]


def check_random(filter_exe, work):
    """Returns the number of failures, after printing the first few."""
    failures = 0
    rng = random.Random(RANDOM_SEED)
    for headings in (False, True):
        texts = random_texts(rng)
        sources = escape_all(filter_exe, work, texts, headings)
        if sources is None or len(sources) != len(texts):
            print("FAILED: the escape filter did not run")
            return 1
        if headings:
            sources = ["## " + source + "\n" for source in sources]
        for renderer in (render_cmark, render_markdown_it):
            for text, source, rendered in zip(texts, sources, render_each(renderer, sources)):
                if headings:
                    expected = [("h2", re.sub(r"\r\n|\r|\n", " ", text).strip(" \t"))]
                else:
                    expected = body_blocks(text)
                parser = Blocks()
                parser.feed(rendered)
                parser.close()
                if parser.blocks != expected or parser.unexpected:
                    failures += 1
                    if failures <= 5:
                        print("FAILED %s of seed %d: %r as %r rendered %r %r" %
                              (renderer.__name__, RANDOM_SEED, text, source, parser.blocks,
                               parser.unexpected))
    return failures


def main():
    host = sys.argv[1]
    filter_exe = sys.argv[2]
    failures = 0
    runs = 0
    with tempfile.TemporaryDirectory() as work:
        work = pathlib.Path(work)
        document = work / "doc"
        build_document(document)
        for utf8 in (False, True):
            for full_path in (True, False):
                name = "%s-%s" % ("utf8" if utf8 else "ansi", "path" if full_path else "nopath")
                out = work / (name + ".md")
                run = subprocess.run(
                    ["bash", str(ROOT / "scripts/wine-run.sh"), host, "export",
                     windows_path(document), "--answer", windows_path(out), "--markdown", "on",
                     "--utf8", "on" if utf8 else "off",
                     "--full-path", "on" if full_path else "off"],
                    stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
                if run.returncode != 0:
                    print("FAILED %s: the host exited with %d\n%s" %
                          (name, run.returncode, run.stderr.decode("utf-8", "replace")))
                    failures += 1
                    continue
                raw = out.read_bytes()
                if utf8:
                    if not raw.startswith(b"\xef\xbb\xbf"):
                        print("FAILED %s: no byte order mark" % name)
                        failures += 1
                    text = raw.decode("utf-8-sig")
                    readable = lambda s: s
                else:
                    text = raw.decode("cp1251")
                    readable = lambda s: s.encode("cp1251", "replace").decode("cp1251")
                if "\r\n" not in text or re.search(r"\r(?!\n)|(?<!\r)\n", text):
                    print("FAILED %s: line ends other than CR LF" % name)
                    failures += 1
                expected = expected_blocks(full_path, readable)
                for renderer in (render_cmark, render_markdown_it):
                    runs += 1
                    parser = Blocks()
                    parser.feed(renderer(text))
                    parser.close()
                    label = "%s, %s" % (name, renderer.__name__[len("render_"):])
                    if parser.unexpected:
                        print("FAILED %s: markup appeared: %s" % (label, parser.unexpected[:10]))
                        failures += 1
                    if parser.blocks != expected:
                        failures += 1
                        print("FAILED %s: the rendered blocks differ" % label)
                        for i, (got, want) in enumerate(zip(parser.blocks + [None] * len(expected),
                                                            expected + [None] * len(parser.blocks))):
                            if got != want:
                                print("  block %d: rendered %r\n           expected %r" %
                                      (i, got, want))
                                break
                        print(text[:3000])
        failures += check_random(filter_exe, work)
    if failures:
        print("%d failed" % failures)
        return 1
    print("%d passed: headings, paths and bodies render as the pages hold them; %d random "
          "texts and %d random titles render as they were typed" % (runs, RANDOM_TEXTS,
                                                                    RANDOM_TEXTS))
    return 0


if __name__ == "__main__":
    sys.exit(main())
