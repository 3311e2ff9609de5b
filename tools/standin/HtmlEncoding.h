#pragma once
#include <cstddef>
#include <string>

// The characters of an HTML page's bytes, as the WHATWG Encoding Standard reads them: a byte
// order mark (UTF-8, UTF-16 little- or big-endian) decides over anything the page declares;
// else the first <meta charset> or http-equiv Content-Type near its start whose label the
// standard's table knows names the encoding (a declared UTF-16 is read as UTF-8 and
// x-user-defined as windows-1252, as the standard's prescan says); else the page is read as
// UTF-8 when it is valid UTF-8, else in the ANSI code page. An encoding declared that this
// system cannot decode (Windows has no code page for ISO-8859-10, say, and none reads the
// standard's replacement encoding) is read as an undeclared page is. `note` tells the reader
// what was not as declared or had to be guessed; it is empty otherwise.
//
// The page's `size` bytes stand at the end of `room`, a block of `size` UTF-16 units, and its
// text is written from the block's start, over the bytes already read (no byte gives more than
// one unit): a large page costs its wide text and one piece. Returns the text's length.
size_t DecodeHtmlPageInPlace(wchar_t* room, size_t size, std::string& note);
