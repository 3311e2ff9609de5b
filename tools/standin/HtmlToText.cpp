#include "HtmlToText.h"

#include "HtmlEntities.h"
#include "TextEncoding.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <cwctype>

namespace {

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

enum class Break { None, Line, Paragraph, Cell };

// Paragraph-like elements stand apart by an empty line; the other block elements start a line.
Break BreakOf(const std::wstring& name)
{
    static const wchar_t* const kParagraphs[] = {L"p", L"h1", L"h2", L"h3", L"h4", L"h5", L"h6",
                                                 L"ul", L"ol", L"dl", L"table", L"pre",
                                                 L"blockquote", L"figure", L"address"};
    static const wchar_t* const kLines[] = {
        L"br",     L"div",    L"li",       L"tr",      L"dt",      L"dd",      L"hr",
        L"section", L"article", L"title",  L"body",    L"nav",     L"header",  L"footer",
        L"main",   L"aside",  L"caption",  L"center",  L"form",    L"fieldset", L"legend",
        L"details", L"summary", L"figcaption", L"option", L"thead", L"tbody",  L"tfoot"};
    auto is = [&name](const wchar_t* element) { return name == element; };
    if (name == L"td" || name == L"th")
        return Break::Cell;
    if (std::any_of(std::begin(kParagraphs), std::end(kParagraphs), is))
        return Break::Paragraph;
    if (std::any_of(std::begin(kLines), std::end(kLines), is))
        return Break::Line;
    return Break::None;
}

void AppendCodePoint(std::wstring& text, char32_t point)
{
    if (point >= 0x10000) {
        point -= 0x10000;
        text += static_cast<wchar_t>(0xD800 + (point >> 10));
        text += static_cast<wchar_t>(0xDC00 + (point & 0x3FF));
    } else {
        text += static_cast<wchar_t>(point);
    }
}

// The characters a reference's name (without '&' and ';') stands for; empty when unknown.
std::wstring EntityValue(const std::wstring& entity)
{
    std::wstring value;
    if (!entity.empty() && entity[0] == L'#') {
        bool hex = entity.size() > 1 && (entity[1] == L'x' || entity[1] == L'X');
        const wchar_t* digits = entity.c_str() + (hex ? 2 : 1);
        wchar_t* end = nullptr;
        unsigned long point = std::wcstoul(digits, &end, hex ? 16 : 10);
        bool valid = end != digits && *end == L'\0' && point > 0 && point <= 0x10FFFF &&
                     !(point >= 0xD800 && point <= 0xDFFF);
        if (valid)
            AppendCodePoint(value, static_cast<char32_t>(point));
        return value;
    }
    std::string name(entity.begin(), entity.end());
    const HtmlEntity* end = kHtmlEntities + kHtmlEntityCount;
    const HtmlEntity* found = std::lower_bound(
        kHtmlEntities, end, name,
        [](const HtmlEntity& e, const std::string& n) { return std::strcmp(e.name, n.c_str()) < 0; });
    if (found != end && name == found->name) {
        AppendCodePoint(value, found->first);
        if (found->second != 0)
            AppendCodePoint(value, found->second);
    }
    return value;
}

bool IsEntityNameCharacter(wchar_t c)
{
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') ||
           c == L'#';
}

// The code page of a charset name a page may declare; 0 when it is not known.
UINT CodePageOfCharset(const std::string& charset)
{
    static const struct {
        const char* name;
        UINT codePage;
    } kCharsets[] = {
        {"utf-8", CP_UTF8},       {"utf8", CP_UTF8},          {"windows-1250", 1250},
        {"windows-1251", 1251},   {"cp1251", 1251},           {"windows-1252", 1252},
        {"windows-1253", 1253},   {"windows-1254", 1254},     {"windows-1255", 1255},
        {"windows-1256", 1256},   {"windows-1257", 1257},     {"windows-1258", 1258},
        {"koi8-r", 20866},        {"koi8-u", 21866},          {"iso-8859-1", 1252},
        {"latin1", 1252},         {"us-ascii", 1252},         {"iso-8859-2", 28592},
        {"iso-8859-5", 28595},    {"iso-8859-7", 28597},      {"iso-8859-15", 28605},
        {"ibm866", 866},          {"cp866", 866},             {"x-mac-cyrillic", 10007},
        {"shift_jis", 932},       {"euc-jp", 20932},          {"gb2312", 936},
        {"gbk", 936},             {"gb18030", 54936},         {"big5", 950},
        {"euc-kr", 949},
    };
    for (const auto& known : kCharsets) {
        if (charset == known.name)
            return known.codePage;
    }
    return 0;
}

// The charset a page declares near its start, in a <meta charset> or an http-equiv
// Content-Type's "charset=", as a code page; UTF-8 when it declares none that is known.
UINT DeclaredCodePage(const std::string& html)
{
    std::string start = Lower(html.substr(0, 4096));
    for (size_t meta = start.find("<meta"); meta != std::string::npos;
         meta = start.find("<meta", meta + 5)) {
        size_t close = start.find('>', meta);
        std::string tag = start.substr(meta, close == std::string::npos ? std::string::npos
                                                                         : close - meta);
        size_t at = tag.find("charset=");
        if (at == std::string::npos)
            continue;
        at += 8;
        while (at < tag.size() && (tag[at] == '"' || tag[at] == '\'' || tag[at] == ' '))
            ++at;
        size_t end = tag.find_first_of("\"'; />", at);
        UINT codePage = CodePageOfCharset(tag.substr(at, end == std::string::npos ? std::string::npos
                                                                               : end - at));
        if (codePage != 0)
            return codePage;
    }
    return CP_UTF8;
}

class HtmlReader {
public:
    explicit HtmlReader(const std::wstring& html) : html_(html) {}

    std::wstring Read()
    {
        while (at_ < html_.size()) {
            wchar_t c = html_[at_];
            if (c == L'<') {
                ReadTag();
            } else if (c == L'&') {
                ReadEntity();
            } else {
                ++at_;
                AppendText(c);
            }
        }
        return Finish();
    }

private:
    void AppendText(wchar_t c)
    {
        if (hiddenDepth_ > 0)
            return;
        if (preDepth_ == 0 && std::iswspace(c)) {
            pendingSpace_ = true;
            return;
        }
        if (pendingSpace_ && !text_.empty() && text_.back() != L'\n' && text_.back() != L'\t')
            text_ += L' ';
        pendingSpace_ = false;
        text_ += c;
    }

    // Ends the current line, or leaves an empty line after it, never more than one; or puts
    // a tab before a cell that is not the first of its row.
    void BreakText(Break kind)
    {
        if (hiddenDepth_ > 0 || kind == Break::None)
            return;
        pendingSpace_ = false;
        while (!text_.empty() && text_.back() == L' ')
            text_.pop_back();
        if (kind == Break::Cell) {
            if (!text_.empty() && text_.back() != L'\n')
                text_ += L'\t';
            return;
        }
        size_t wanted = kind == Break::Paragraph ? 2 : 1;
        size_t present = 0;
        while (present < text_.size() && text_[text_.size() - 1 - present] == L'\n')
            ++present;
        for (; present < wanted; ++present)
            text_ += L'\n';
    }

    void ReadEntity()
    {
        size_t end = at_ + 1;
        while (end < html_.size() && end - at_ <= 40 && IsEntityNameCharacter(html_[end]))
            ++end;
        if (end < html_.size() && html_[end] == L';' && end > at_ + 1) {
            std::wstring value = EntityValue(html_.substr(at_ + 1, end - at_ - 1));
            if (!value.empty()) {
                at_ = end + 1;
                for (wchar_t c : value)
                    AppendText(c);
                return;
            }
        }
        ++at_;
        AppendText(L'&');
    }

    void ReadTag()
    {
        if (html_.compare(at_, 4, L"<!--") == 0) {
            size_t end = html_.find(L"-->", at_ + 4);
            at_ = end == std::wstring::npos ? html_.size() : end + 3;
            return;
        }
        size_t end = html_.find(L'>', at_);
        if (end == std::wstring::npos) {
            at_ = html_.size();
            return;
        }
        std::wstring tag = html_.substr(at_ + 1, end - at_ - 1);
        at_ = end + 1;
        bool closing = !tag.empty() && tag[0] == L'/';
        size_t nameStart = closing ? 1 : 0;
        size_t nameEnd = nameStart;
        while (nameEnd < tag.size() && std::iswalnum(tag[nameEnd]))
            ++nameEnd;
        std::wstring name = tag.substr(nameStart, nameEnd - nameStart);
        std::transform(name.begin(), name.end(), name.begin(),
                       [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
        // A script's or a style's text is no markup: it runs to its end tag, whatever it holds.
        if (!closing && (name == L"script" || name == L"style")) {
            SkipRawTextUntil(L"</" + name);
            return;
        }
        if (name == L"head") {
            hiddenDepth_ += closing ? -1 : 1;
            if (hiddenDepth_ < 0)
                hiddenDepth_ = 0;
            return;
        }
        if (name == L"pre")
            preDepth_ += closing ? (preDepth_ > 0 ? -1 : 0) : 1;
        Break kind = BreakOf(name);
        // A cell is set apart where it starts; its end and the row's end need nothing more.
        if (closing && kind == Break::Cell)
            return;
        BreakText(kind);
    }

    // Moves past the end tag that starts with `endTag` (lower case), or to the end.
    void SkipRawTextUntil(const std::wstring& endTag)
    {
        for (; at_ < html_.size(); ++at_) {
            size_t length = 0;
            while (length < endTag.size() && at_ + length < html_.size() &&
                   std::towlower(html_[at_ + length]) == endTag[length])
                ++length;
            if (length == endTag.size())
                break;
        }
        size_t close = html_.find(L'>', at_);
        at_ = close == std::wstring::npos ? html_.size() : close + 1;
    }

    std::wstring Finish()
    {
        size_t first = text_.find_first_not_of(L" \n\t");
        if (first == std::wstring::npos)
            return std::wstring();
        size_t last = text_.find_last_not_of(L" \n\t");
        return text_.substr(first, last - first + 1);
    }

    const std::wstring& html_;
    size_t at_ = 0;
    int hiddenDepth_ = 0;
    int preDepth_ = 0;
    bool pendingSpace_ = false;
    std::wstring text_;
};

}  // namespace

std::wstring HtmlToText(const std::string& html)
{
    std::wstring wide = HostText::WideFromCodePage(html, DeclaredCodePage(html));
    if (!wide.empty() && wide[0] == L'\xFEFF')
        wide.erase(0, 1);
    return HtmlReader(wide).Read();
}
