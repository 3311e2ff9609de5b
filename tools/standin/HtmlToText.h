#pragma once
#include <string>

// Plain text of an HTML page, read as the HTML standard's tokenizer reads it: a '<' starts a
// tag only before a letter, '/', '!' or '?', and a quoted attribute value ends only at its
// quote. Tags are dropped, <br> and block elements become line breaks, table cells stand
// apart by tabs and rows by line ends, runs of white space become one space (kept as they are
// inside <pre>), and character references are decoded as the standard says (the legacy names
// also without their semicolon, numeric 128-159 as windows-1252). Left out: <head>, <script>,
// <style>, <template>, elements with the hidden attribute or an inline display:none, and NULs.
// The bytes are read by a UTF-16 byte order mark, else in the charset the page declares
// (<meta charset> or http-equiv), else as UTF-8, else in the ANSI code page, which `note` then
// tells (it is empty otherwise).
std::wstring HtmlToText(const std::string& html, std::string& note);
