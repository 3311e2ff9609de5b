#include "HostText.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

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

// Two bytes of a single-byte code page at once: their UTF-8 (six bytes at most) and its
// length. A pair that holds an LF is marked instead, for the line end's own rule.
struct Utf8OfAnsiPair {
    char bytes[7];
    uint8_t length;
};
constexpr uint8_t kPairHoldsLineFeed = 0xFF;

// Built from the table of single bytes on first use and kept for the life of the module:
// half as many steps through a text, and the entries of one language's letters stay in cache.
const Utf8OfAnsiPair* Utf8OfAnsiPairs(const Utf8OfAnsiByte* utf8)
{
    static const std::unique_ptr<Utf8OfAnsiPair[]> pairs = [utf8] {
        auto built = std::make_unique<Utf8OfAnsiPair[]>(0x10000);
        for (unsigned pair = 0; pair < 0x10000; ++pair) {
            const Utf8OfAnsiByte& first = utf8[pair & 0xFF];
            const Utf8OfAnsiByte& second = utf8[pair >> 8];
            Utf8OfAnsiPair& entry = built[pair];
            entry = {};
            if ((pair & 0xFF) == '\n' || (pair >> 8) == '\n') {
                entry.length = kPairHoldsLineFeed;
                continue;
            }
            std::memcpy(entry.bytes, first.bytes, first.length);
            std::memcpy(entry.bytes + first.length, second.bytes, second.length);
            entry.length = static_cast<uint8_t>(first.length + second.length);
        }
        return built;
    }();
    return pairs.get();
}

// A code page of one byte per character goes by table straight into the file's buffer, its
// line ends translated in the same walk: the text is read once and nothing is copied after.
void WriteSingleByteAsUtf8(CStdioFile& file, std::string_view text, const Utf8OfAnsiByte* utf8)
{
    const Utf8OfAnsiPair* pairs = Utf8OfAnsiPairs(utf8);
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    // Room for three bytes of each byte and a whole pair's entry after the last one.
    constexpr size_t kRoom = 3 * kChunkBytes + sizeof(Utf8OfAnsiPair);
    for (size_t start = 0; start < text.size();) {
        char* const out = file.Reserve(kRoom);
        if (out == nullptr)
            return;
        size_t end = start + std::min(kChunkBytes, text.size() - start);
        char* next = out;
        auto putByte = [&](size_t at) {
            if (bytes[at] == '\n') {
                if (at == 0 || bytes[at - 1] != '\r')
                    *next++ = '\r';
                *next++ = '\n';
                return;
            }
            std::memcpy(next, &utf8[bytes[at]], sizeof(Utf8OfAnsiByte));
            next += utf8[bytes[at]].length;
        };
        size_t i = start;
        for (; i + 2 <= end; i += 2) {
            const Utf8OfAnsiPair& pair = pairs[bytes[i] | bytes[i + 1] << 8];
            if (pair.length == kPairHoldsLineFeed) {
                putByte(i);
                putByte(i + 1);
                continue;
            }
            std::memcpy(next, &pair, sizeof(pair));
            next += pair.length;
        }
        if (i < end)
            putByte(i);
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
