// Escapes texts for the Markdown differential test: reads texts in code page 1252 separated
// by U+001E from the file named first, and writes each one's Markdown source to the file named
// second, separated the same way; as paragraphs, or as heading texts when a third argument is
// given.
#include <windows.h>

#include <cstdio>
#include <string>

#include "export/MarkdownEscape.h"

int main(int argc, char** argv)
{
    if (argc < 3)
        return 1;
    std::string all;
    if (FILE* in = std::fopen(argv[1], "rb")) {
        char buffer[65536];
        size_t read = 0;
        while ((read = std::fread(buffer, 1, sizeof(buffer), in)) > 0)
            all.append(buffer, read);
        std::fclose(in);
    } else {
        return 1;
    }
    FILE* out = std::fopen(argv[2], "wb");
    if (out == nullptr)
        return 1;
    auto write = [out](std::string_view piece) { std::fwrite(piece.data(), 1, piece.size(), out); };
    bool headings = argc > 3;
    for (size_t at = 0; at <= all.size();) {
        size_t end = std::min(all.find('\x1e', at), all.size());
        std::string_view text(all.data() + at, end - at);
        if (headings)
            EscapeMarkdownHeading(text, 1252, write);
        else
            EscapeMarkdownParagraphs(text, 1252, write);
        std::fputc('\x1e', out);
        at = end + 1;
    }
    return std::fclose(out) == 0 ? 0 : 1;
}
