#include "HostText.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

#include "framework/AnsiCodePage.h"

namespace {

constexpr size_t kChunkBytes = 4096;

// Where the piece that starts at `start` ends: never inside a double-byte character of the
// code page, nor between the CR and the LF of a pair.
size_t PieceEnd(std::string_view text, size_t start)
{
    size_t end = start + std::min(kChunkBytes, text.size() - start);
    if (end < text.size()) {
        size_t at = start;
        while (at < end)
            at += IsDBCSLeadByte(static_cast<BYTE>(text[at])) ? 2 : 1;
        end = std::min(at, text.size());
    }
    if (end < text.size() && text[end - 1] == '\r' && text[end] == '\n')
        ++end;
    return end;
}

// A code page of one byte per character goes by table straight into the file's buffer, its
// line ends translated in the same walk: the text is read once and nothing is copied after.
void WriteSingleByteAsUtf8(CStdioFile& file, std::string_view text, const Utf8OfAnsiByte* utf8)
{
    // Room for three bytes of each byte and a whole entry after the last one.
    constexpr size_t kRoom = 3 * kChunkBytes + sizeof(Utf8OfAnsiByte);
    for (size_t start = 0; start < text.size();) {
        char* const out = file.Reserve(kRoom);
        if (out == nullptr)
            return;
        size_t end = start + std::min(kChunkBytes, text.size() - start);
        char* next = out;
        for (size_t i = start; i < end; ++i) {
            auto byte = static_cast<unsigned char>(text[i]);
            if (byte < 0x80 && byte != '\n') {
                *next++ = static_cast<char>(byte);  // ASCII is itself in every such code page
            } else if (byte == '\n') {
                if (i == 0 || text[i - 1] != '\r')
                    *next++ = '\r';
                *next++ = '\n';
            } else {
                const Utf8OfAnsiByte& sequence = utf8[byte];
                std::memcpy(next, &sequence, sizeof(sequence));
                next += sequence.length;
            }
        }
        file.Commit(static_cast<size_t>(next - out));
        start = end;
    }
}

// A code page of two-byte characters goes through the system's conversions, to UTF-16 and on
// to UTF-8, a piece at a time.
void WriteDoubleByteAsUtf8(CStdioFile& file, std::string_view text)
{
    wchar_t wide[kChunkBytes + 2];
    char utf8[3 * (kChunkBytes + 2)];
    for (size_t start = 0; start < text.size() && !file.HasError();) {
        size_t end = PieceEnd(text, start);
        int units = MultiByteToWideChar(CP_ACP, 0, text.data() + start,
                                        static_cast<int>(end - start), wide,
                                        static_cast<int>(std::size(wide)));
        int bytes = units <= 0 ? 0
                               : WideCharToMultiByte(CP_UTF8, 0, wide, units, utf8,
                                                     static_cast<int>(sizeof(utf8)), nullptr,
                                                     nullptr);
        file.WriteText(std::string_view(utf8, static_cast<size_t>(std::max(bytes, 0))));
        start = end;
    }
}

}  // namespace

void WriteHostText(CStdioFile& file, std::string_view text, FileEncoding encoding)
{
    if (encoding == FileEncoding::kAnsi) {
        file.WriteText(text);
        return;
    }
    if (const Utf8OfAnsiByte* utf8 = Utf8OfSingleByteAnsi()) {
        WriteSingleByteAsUtf8(file, text, utf8);
        return;
    }
    WriteDoubleByteAsUtf8(file, text);
}
