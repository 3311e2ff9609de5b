#pragma once
#include <windows.h>

#include <cstddef>
#include <string_view>

#include "CStdioFile.h"
#include "CodePageTables.h"
#include "FileEncoding.h"

// Writes texts into a file opened in text mode, in a code page or in UTF-8, encoded straight
// into the file's buffer. Every text keeps its line ends as a Windows text expects: an LF
// that no CR stands before becomes CR LF, a CR LF stays one CR LF, a lone CR stays as it is.
// A character is never split, however long the text.
//
// Each Encode returns how many characters the file could not take as they were: in the
// code page, those it lacks (written as a near match or "?", a surrogate pair as one "?",
// a combining mark left out); in UTF-8, bytes of the code page that make no character and
// lone surrogates (written as U+FFFD); in both, the NULs of UTF-16 text (written as spaces).
class TextEncoder {
public:
    // `codePage` is the code page of the byte texts and, with FileEncoding::kAnsi, of the
    // file: the plug-in passes GetACP(). UTF-8 (65001) may be that code page too. Another code
    // page of more than two bytes a character (GB18030) is not supported: its UTF-16 texts
    // and, in UTF-8, its byte texts are counted, not written.
    TextEncoder(UINT codePage, FileEncoding encoding)
        : codePage_(codePage), encoding_(encoding), tables_(CodePageTablesOf(codePage))
    {
    }

    // Whether a text in the code page goes into the file as it stands but for its line ends:
    // a text with CR LF line ends only may then be put into the file's buffer (Reserve) as is.
    bool CopiesByteTexts() const
    {
        return encoding_ == FileEncoding::kAnsi || codePage_ == CP_UTF8;
    }

    // A text in the code page, as the host gives its texts.
    size_t Encode(CStdioFile& file, std::string_view text) const;
    // UTF-16 text, composed first (ComposedChunks), so that a letter with its marks that the
    // code page holds precomposed is written as that letter.
    size_t Encode(CStdioFile& file, std::wstring_view text) const;

private:
    UINT codePage_;
    FileEncoding encoding_;
    const CodePageTables* tables_;
};
