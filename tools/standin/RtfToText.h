#pragma once
#include <cstddef>
#include <string>

// Plain text of an RTF document into `text`; false when the bytes are not RTF (no "{\rtf"
// header). Groups and control words are read as word processors write them:
// - \par, \line, \sect, \page and \row end lines, \tab and \cell become tabs (a row's last
//   cell ends the line), and the symbols \~ \_ \- \lquote \rquote \ldblquote \rdblquote \bullet \endash
//   \emdash their characters;
// - \'hh bytes follow the code page of the current font's \fcharsetN, else the document's
//   \ansicpgN (1252 without one), a symbol font's as U+F000 and up; bytes of a code page the
//   system cannot decode (\ansicpg1200, \ansicpg99999) are read in 1252, which `note` tells
//   (it is empty otherwise); \uN characters skip the
//   \ucN fallback characters that follow them, within their group; the bullets and dashes of
//   the Symbol and Wingdings fonts, and the private-use list bullets, become "•" and "–";
// - hidden text (\v) and tracked deletions (\deleted) are left out;
// - destinations that hold no body text (font and colour tables, style sheets, \info,
//   pictures, objects, field instructions, \* groups of other destinations) are left out,
//   and a \footnote, with or without \*, goes to the end of its paragraph in brackets.
bool RtfToText(const std::string& rtf, std::wstring& text, std::string& note);
// The same in place: the document's `size` bytes stand at the end of `room`, a block of `size`
// UTF-16 units, and its text, `length` units, is written from the block's start over the bytes
// already read (no character of it stands for less than a byte), so that a large document costs
// its wide text and no copy beside it. False, with nothing written, when the bytes are not RTF.
bool RtfToTextInPlace(wchar_t* room, size_t size, size_t& length, std::string& note);
