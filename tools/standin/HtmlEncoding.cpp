#include "HtmlEncoding.h"

#include "EncodingLabels.h"
#include "SortedNameTable.h"
#include "TextEncoding.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool IsAsciiSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

// The label after "charset" in a <meta> tag (lower case): past white space, '=', white space
// and a quote, up to the next quote, ';', white space, '/' or '>'. Empty when none follows.
std::string CharsetValue(const std::string& tag, size_t at)
{
    at += 7;
    while (at < tag.size() && IsAsciiSpace(tag[at]))
        ++at;
    if (at >= tag.size() || tag[at] != '=')
        return std::string();
    ++at;
    while (at < tag.size() && (IsAsciiSpace(tag[at]) || tag[at] == '"' || tag[at] == '\''))
        ++at;
    size_t end = at;
    while (end < tag.size() && !IsAsciiSpace(tag[end]) &&
           std::strchr("\"';/>", tag[end]) == nullptr)
        ++end;
    return tag.substr(at, end - at);
}

// The first label near the page's start, in a <meta charset> or an http-equiv Content-Type's
// "charset=", that the standard's table knows; `declared` is set to what the page wrote.
const EncodingLabel* DeclaredEncoding(const std::string& html, std::string& declared)
{
    std::string start = Lower(html.substr(0, 4096));
    for (size_t meta = start.find("<meta"); meta != std::string::npos;
         meta = start.find("<meta", meta + 5)) {
        size_t close = start.find('>', meta);
        std::string tag = start.substr(meta, close == std::string::npos ? std::string::npos
                                                                         : close - meta);
        for (size_t at = tag.find("charset"); at != std::string::npos;
             at = tag.find("charset", at + 7)) {
            std::string label = CharsetValue(tag, at);
            if (const EncodingLabel* known = FindByName(kEncodingLabels, kEncodingLabelCount,
                                                        &EncodingLabel::label, label)) {
                declared = label;
                return known;
            }
        }
    }
    return nullptr;
}

// A page that declares nothing the system reads: UTF-8 when it is valid UTF-8, else the ANSI
// code page, which `note` then names after `why`, what was wrong with the declaration (empty
// for none).
std::wstring DecodeUndeclared(const std::string& html, const std::string& why, std::string& note)
{
    std::wstring wide;
    if (HostText::WideFromUtf8Strict(html, wide)) {
        note = why.empty() ? std::string() : why + ": read as UTF-8";
        return wide;
    }
    note = (why.empty() ? "not valid UTF-8 and no charset declared" : why + ", and not valid UTF-8") +
           std::string(": read in code page ") + std::to_string(GetACP());
    return HostText::WideFromCodePage(html, CP_ACP);
}

// The page in the encoding it declares; false, with `wide` unchanged, when the system cannot
// decode it. `note` is told what of it was lost.
bool DecodeDeclared(const std::string& html, const EncodingLabel& encoding, std::wstring& wide,
                    std::string& note)
{
    std::string name = encoding.encoding;
    unsigned codePage = encoding.codePage;
    // The standard's prescan reads a declared UTF-16 as UTF-8, whose bytes it must be if it
    // was read at all, and x-user-defined as windows-1252.
    if (name == "UTF-16LE" || name == "UTF-16BE")
        codePage = CP_UTF8;
    if (name == "x-user-defined")
        codePage = 1252;
    if (html.empty() && codePage != 0) {
        wide.clear();
        return true;
    }
    if (codePage != 0 && HostText::CodePageDecodes(codePage)) {
        wide = HostText::WideFromCodePage(html, codePage);
        return true;
    }
    // Wine has neither of these code pages that Windows has; both encodings can be read
    // through one it has.
    if (name == "ISO-2022-JP" && HostText::CodePageDecodes(20932)) {
        wide = HostText::WideFromIso2022Jp(html);
        return true;
    }
    if (name == "gb18030" && HostText::CodePageDecodes(936)) {
        size_t unread = 0;
        wide = HostText::WideFromGb18030ByGbk(html, unread);
        if (unread != 0)
            note = "declares charset gb18030, and this system lacks its code page 54936: " +
                   std::to_string(unread) +
                   " four-byte characters of the basic plane read as U+FFFD";
        return true;
    }
    return false;
}

}  // namespace

std::wstring DecodeHtmlPage(const std::string& html, std::string& note)
{
    note.clear();
    std::wstring wide;
    if (HostText::WideFromUtf16WithMark(html, wide))
        return wide;
    if (html.compare(0, 3, "\xEF\xBB\xBF") == 0)
        return HostText::WideFromCodePage(std::string_view(html).substr(3), CP_UTF8);
    std::string declared;
    const EncodingLabel* encoding = DeclaredEncoding(html, declared);
    if (encoding == nullptr)
        return DecodeUndeclared(html, std::string(), note);
    if (!DecodeDeclared(html, *encoding, wide, note))
        return DecodeUndeclared(html,
                                "declares charset " + declared + " (" + encoding->encoding +
                                    "), which this system cannot decode",
                                note);
    return wide;
}
