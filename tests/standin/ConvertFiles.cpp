// Converts files with the stand-in host's converters and writes each one's plain text in UTF-8
// to OUTPUT\NAME.txt, for the differential tests against independent converters:
//   standin_convert html|html-pieces|rtf|rtf-pieces OUTPUT FILE...
// html-pieces and rtf-pieces read each page's text in 8 pieces at once, as the host reads a
// large page, and again as one where the pieces did not hold; a line "NAME<tab>N" on the
// output tells how many pieces held, 0 for a page read again.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "HtmlToText.h"
#include "ProgramArguments.h"
#include "RtfToText.h"
#include "TextEncoding.h"

namespace {

bool ReadAll(const std::wstring& path, std::string& bytes)
{
    FILE* file = _wfopen(path.c_str(), L"rb");
    if (file == nullptr)
        return false;
    char buffer[65536];
    size_t read = 0;
    while ((read = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
        bytes.append(buffer, read);
    std::fclose(file);
    return true;
}

// A page's text read in 8 pieces at once, as the host reads a large page, and again as one
// where the pieces did not hold; a line "NAME<tab>N" on the output tells how many pieces held,
// 0 for a page read again. `inPieces(room, size, length, held)` converts in place and says
// whether it could; `whole(text)` converts as one.
template <class InPieces, class Whole>
bool ReadInPieces(const std::wstring& name, const std::string& bytes, std::wstring& text,
                  InPieces inPieces, Whole whole)
{
    std::wstring room(bytes.size(), L'\0');
    if (!bytes.empty())
        std::memcpy(reinterpret_cast<char*>(&room[0]) + bytes.size(), bytes.data(), bytes.size());
    size_t length = 0, held = 0;
    bool converted = inPieces(&room[0], bytes.size(), length, held);
    std::printf("%s\t%u\n", HostText::Utf8FromWide(name).c_str(), static_cast<unsigned>(held));
    if (held == 0)
        return whole(text);
    room.resize(converted ? length : 0);
    text = std::move(room);
    return converted;
}

bool WriteAll(const std::wstring& path, const std::string& bytes)
{
    FILE* file = _wfopen(path.c_str(), L"wb");
    if (file == nullptr)
        return false;
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

int Convert(const std::vector<std::wstring>& args)
{
    if (args.size() < 3 || (args[0] != L"html" && args[0] != L"html-pieces" && args[0] != L"rtf" &&
                            args[0] != L"rtf-pieces")) {
        std::fputs("usage: standin_convert html|html-pieces|rtf|rtf-pieces OUTPUT FILE...\n",
                   stderr);
        return 1;
    }
    int failures = 0;
    for (size_t i = 2; i < args.size(); ++i) {
        const std::wstring& source = args[i];
        std::string bytes, note;
        std::wstring text;
        std::wstring name = source.substr(source.find_last_of(L"\\/") + 1);
        bool converted = ReadAll(source, bytes);
        if (converted && args[0] == L"html")
            text = HtmlToText(bytes, note);
        else if (converted && args[0] == L"html-pieces")
            converted = ReadInPieces(
                name, bytes, text,
                [&](wchar_t* room, size_t size, size_t& length, size_t& held) {
                    held = HtmlToTextInPlaceInPieces(room, size, 8, length, note);
                    return true;
                },
                [&](std::wstring& one) {
                    one = HtmlToText(bytes, note);
                    return true;
                });
        else if (converted && args[0] == L"rtf-pieces")
            converted = ReadInPieces(
                name, bytes, text,
                [&](wchar_t* room, size_t size, size_t& length, size_t& held) {
                    return RtfToTextInPlaceInPieces(room, size, 8, length, note, held);
                },
                [&](std::wstring& one) { return RtfToText(bytes, one, note); });
        else if (converted)
            converted = RtfToText(bytes, text, note);
        if (!note.empty())
            std::fprintf(stderr, "standin_convert: %s: %s\n", HostText::Utf8FromWide(name).c_str(),
                         note.c_str());
        if (!converted ||
            !WriteAll(args[1] + L"\\" + name + L".txt", HostText::Utf8FromWide(text))) {
            std::fprintf(stderr, "standin_convert: cannot convert %s\n",
                         HostText::Utf8FromWide(source).c_str());
            ++failures;
        }
    }
    return failures == 0 ? 0 : 2;
}

}  // namespace

int main()
{
    return Convert(ProgramArguments());
}
