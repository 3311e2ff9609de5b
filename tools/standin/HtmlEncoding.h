#pragma once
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
std::wstring DecodeHtmlPage(const std::string& html, std::string& note);
