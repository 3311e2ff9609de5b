#pragma once
#include <windows.h>
#include <oleauto.h>

#include <string_view>

// The host's converted text as the file takes it. The BSTR's length, not its first NUL, says
// where it ends; NULs at its very end (a host that counted the terminator) are dropped. A null
// BSTR is an empty text.
std::wstring_view ConvertedTextOf(BSTR text);

// The text without white space at either end: the six characters of the framework string's
// trim, and NUL and U+FEFF, which the file writes as a space or leaves out.
std::wstring_view TrimConvertedText(std::wstring_view text);
