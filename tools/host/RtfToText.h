#pragma once
#include <string>

// Plain text of an RTF document: groups, control words, \par and \line as line breaks, \tab,
// \'hh bytes in the document's code page (\ansicpgN), \uN characters with their fallbacks
// skipped (\ucN), and the escaped \\ \{ \}. Destinations that hold no body text (font and
// colour tables, style sheets, document information, pictures, \* groups) are left out.
std::wstring RtfToText(const std::string& rtf);
