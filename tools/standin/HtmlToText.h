#pragma once
#include <cstddef>
#include <string>

// Plain text of an HTML page, read as the HTML standard's tokenizer reads it: a '<' starts a
// tag only before a letter, '/', '!' or '?', and a quoted attribute value ends only at its
// quote. Tags are dropped, <br> and block elements become line breaks, table cells stand
// apart by tabs and rows by line ends, runs of white space become one space (kept as they are
// inside <pre>), and character references are decoded as the standard says (the legacy names
// also without their semicolon, numeric 128-159 as windows-1252). The text of <xmp>, and all
// after <plaintext>, is shown as it stands; <noscript> is shown, as no script runs. Left out:
// <head>, <script>, <style>, <template>, elements with the hidden attribute or an inline
// display:none, and NULs. The bytes are read as DecodeHtmlPageInPlace reads them, which `note` tells
// when it had to guess (it is empty otherwise).
std::wstring HtmlToText(const std::string& html, std::string& note);
// The same in place: the page's `size` bytes stand at the end of `room`, a block of `size`
// UTF-16 units, and its text is written from the block's start (see DecodeHtmlPageInPlace), so
// that a large page costs its wide text and one piece. Returns the text's length.
size_t HtmlToTextInPlace(wchar_t* room, size_t size, std::string& note);
