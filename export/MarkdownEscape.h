#pragma once
#include <windows.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "framework/CStdioFile.h"

// Markdown source that a CommonMark renderer shows as the given text, character for character:
// a character is escaped with a backslash only where CommonMark would otherwise read it as
// markup, so that a plain sentence stays as it was typed.
//
// ANSI text is read in `codePage`: a trail byte of a double-byte character is never taken for
// the ASCII character of the same value, and never split from its lead byte.

// The escaped source goes to `write` in pieces, a piece at a time (see below).
template <class Char>
using MarkdownWrite = std::function<void(std::basic_string_view<Char>)>;

// The text of an ATX heading, after its opening "#"s and space: one line (its line breaks
// become spaces), and no "#"s at its end that the heading would drop as a closing sequence.
void EscapeMarkdownHeading(std::string_view title, UINT codePage,
                           const MarkdownWrite<char>& write);

// Paragraphs: every line break inside a paragraph a hard break ("\" at the line's end), a
// line of nothing but spaces and tabs an empty line between paragraphs, a line's leading
// spaces and tabs as "&nbsp;" (a tab to the next stop of four), which every renderer shows.
// Each line, the last included, ends with "\n", and no other CR or LF is written. The pieces
// end after a line, or inside a very long one before an ASCII character: never inside a
// double-byte character, a surrogate pair, or a letter and its combining marks. The module
// builds one source at a time (one thread).
void EscapeMarkdownParagraphs(std::string_view text, UINT codePage,
                              const MarkdownWrite<char>& write);
// Converted text, its lines ending with "\n": each NUL is taken, and written, as a space and
// U+FEFF is left out, as the output file writes them. Returns how many NULs it wrote as spaces.
size_t EscapeMarkdownParagraphs(std::wstring_view text, const MarkdownWrite<wchar_t>& write);

// The same two into a text file that takes the code page's bytes as they stand, straight into
// its buffer (CStdioFile::Reserve), with "\r\n" for each "\n" of the source: the source holds
// no other CR or LF, so these are the bytes of that source written through the file.
void EscapeMarkdownHeading(std::string_view title, UINT codePage, CStdioFile& file);
void EscapeMarkdownParagraphs(std::string_view text, UINT codePage, CStdioFile& file);
