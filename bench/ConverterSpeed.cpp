// The stand-in host's converters on pages made of the mixed benchmark document's lines: each
// converter's speed in MB of page a second on one thread and in pieces at once, one a
// processor the process may run on, up to 8, the median of seven runs, with the lowest and
// highest, against a plain copy of the same bytes in the same run (a baseline that tells how
// busy the machine is). A page is a little larger than MB (20 by default); with a second
// argument only the figures whose name starts with it run (for a profile of one).
//   standin-converter-bench [MB [name]]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "HtmlEncoding.h"
#include "HtmlToText.h"
#include "RtfToText.h"

namespace {

std::string Repeated(const std::string& head, const std::string& line, const std::string& tail,
                     size_t size)
{
    std::string page = head;
    while (page.size() < size)
        page += line;
    return page + tail;
}

double Seconds(const std::function<void()>& work)
{
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    work();
    QueryPerformanceCounter(&end);
    return static_cast<double>(end.QuadPart - start.QuadPart) / frequency.QuadPart;
}

const char* g_only = "";

void Report(const char* what, const std::string& page, const std::function<void()>& convert)
{
    if (std::strncmp(what, g_only, std::strlen(g_only)) != 0)
        return;
    std::vector<double> speeds, copies;
    std::string copy;
    for (int run = 0; run < 7; ++run) {
        double megabytes = page.size() / 1048576.0;
        speeds.push_back(megabytes / Seconds(convert));
        copies.push_back(megabytes / Seconds([&] { copy.assign(page); }));
    }
    std::sort(speeds.begin(), speeds.end());
    std::sort(copies.begin(), copies.end());
    std::printf("%-44s %7.1f MB/s (lowest %.1f, highest %.1f); copy %.0f MB/s\n", what,
                speeds[3], speeds[0], speeds[6], copies[3]);
}

}  // namespace

int main(int argc, char** argv)
{
    size_t size = (argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 20) << 20;
    if (argc > 2)
        g_only = argv[2];
    std::string html = Repeated(
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>\xD0\xA1\xD1\x82\xD1\x80"
        "</title></head><body>\n",
        "<p>\xD0\x90\xD0\xB1\xD0\xB7\xD0\xB0\xD1\x86 <b>\xD0\xB2\xD0\xB5\xD0\xB1-\xD1\x81\xD1\x82"
        "\xD1\x80\xD0\xB0\xD0\xBD\xD0\xB8\xD1\x86\xD1\x8B</b> &amp; <a href=\"page.html\">\xD1\x81"
        "\xD1\x81\xD1\x8B\xD0\xBB\xD0\xBA\xD0\xB0</a>&nbsp;\xD0\xB8&nbsp;\xD1\x82\xD0\xB5\xD0\xBA"
        "\xD1\x81\xD1\x82 &laquo;\xD0\xB2 \xD0\xBA\xD0\xB0\xD0\xB2\xD1\x8B\xD1\x87\xD0\xBA\xD0\xB0"
        "\xD1\x85&raquo;.</p>\n",
        "</body></html>\n", size);
    std::string plain = Repeated("<html><body>\n",
                                 "<p>A paragraph of plain text in a plain page, words words.</p>\n",
                                 "</body></html>\n", size);
    std::string rtf = Repeated(
        "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset204 Arial;}}\\f0\\fs20\n",
        "\\b \\'cf\\'eb\\'e0\\'ed\\b0  \\u1057?\\u1090?\\u1088?\\u1086?\\u1082?\\u1072? of formatted "
        "text \\{with braces\\}\\tab end\\par\n",
        "}\n", size);
    // Each page is converted as the host converts it: its bytes copied to the end of a block
    // made once (the host reads them there), then converted in place; the copy is timed too.
    std::string note;
    std::wstring room(size + (64 << 10), L'\0');
    auto inPlace = [&](const std::string& page, bool rtf) {
        std::memcpy(reinterpret_cast<char*>(&room[0]) + page.size(), page.data(), page.size());
        size_t length = 0;
        if (rtf)
            RtfToTextInPlace(&room[0], page.size(), length, note);
        else
            HtmlToTextInPlace(&room[0], page.size(), note);
    };
    Report("HTML, the benchmark document's lines", html, [&] { inPlace(html, false); });
    // As many pieces as the host reads a large page in: one a processor this process may run
    // on (taskset limits them), up to 8.
    DWORD_PTR process = 0, system = 0;
    size_t pieces = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) {
        for (; process != 0; process &= process - 1)
            ++pieces;
    }
    pieces = std::min<size_t>(std::max<size_t>(pieces, 1), 8);
    Report("HTML, the same lines in pieces at once", html, [&] {
        std::memcpy(reinterpret_cast<char*>(&room[0]) + html.size(), html.data(), html.size());
        size_t length = 0;
        if (HtmlToTextInPlaceInPieces(&room[0], html.size(), pieces, length, note) == 0)
            std::printf("the pieces did not hold\n");
    });
    Report("HTML, decoding alone (of the same lines)", html, [&] {
        std::memcpy(reinterpret_cast<char*>(&room[0]) + html.size(), html.data(), html.size());
        DecodeHtmlPageInPlace(&room[0], html.size(), note);
    });
    Report("HTML, plain paragraphs", plain, [&] { inPlace(plain, false); });
    Report("RTF, the benchmark document's lines", rtf, [&] { inPlace(rtf, true); });
    Report("RTF, the same lines in pieces at once", rtf, [&] {
        std::memcpy(reinterpret_cast<char*>(&room[0]) + rtf.size(), rtf.data(), rtf.size());
        size_t length = 0, held = 0;
        RtfToTextInPlaceInPieces(&room[0], rtf.size(), pieces, length, note, held);
        if (held == 0)
            std::printf("the pieces did not hold\n");
    });
    return 0;
}
