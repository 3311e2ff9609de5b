#pragma once
#include <windows.h>
#include <oleauto.h>

#include <cstddef>
#include <string_view>

#include "FileEncoding.h"
#include "framework/CStdioFile.h"

// The host's converted text as the file takes it. The BSTR's length, not its first NUL, says
// where it ends; NULs at its very end (a host that counted the terminator) are dropped. A null
// BSTR is an empty text.
std::wstring_view ConvertedTextOf(BSTR text);

// The text without white space at either end: the six characters of the framework string's
// trim, and NUL and U+FEFF, which the file writes as a space or leaves out.
std::wstring_view TrimConvertedText(std::wstring_view text);

// Writes converted text to the file in the given encoding, piece by piece through a buffer of
// a few kilobytes, however long the text: each NUL as one space, U+FEFF left out, each
// combining mark composed with the character before it where the two have a composed form
// (normalization form C, applied only around the marks), a CR LF pair as one CR LF. Returns
// how many characters the file could not take as they were: in ANSI those replaced by a near
// match or one "?" each, a surrogate pair included; in UTF-8 the lone surrogates, written as
// U+FFFD; in both, the NULs.
size_t WriteConvertedText(CStdioFile& file, std::wstring_view text, FileEncoding encoding);
