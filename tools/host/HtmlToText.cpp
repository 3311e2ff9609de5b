/*
 * Turns the bytes of a web page into UTF-16 text in one forward pass. The entry function picks the
 * code page, widens the whole page and gives it to a reader that goes through it by position: a
 * tag may hide text, change how white space is treated or ask for a line break, and an entity is
 * decoded. Plain characters and decoded entities share one append step, so the same rules on
 * hidden text and spaces hold for both. Breaks are measured against the end of the text built so
 * far, and the edges are trimmed last.
 */
#include "HtmlToText.h"

#include "TextEncoding.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cwctype>

namespace {

std::string Lower(std::string text)
{
    // The lambda takes an unsigned char because std::tolower is undefined for negative values,
    // which bytes above 127 would be as plain char.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

enum class Break { None, Line, Paragraph };

// Paragraph-like elements stand apart by an empty line; the other block elements start a line.
Break BreakOf(const std::wstring& name)
{
    static const wchar_t* const kParagraphs[] = {L"p", L"h1", L"h2", L"h3", L"h4", L"h5", L"h6",
                                                 L"ul", L"ol", L"table", L"pre", L"blockquote"};
    static const wchar_t* const kLines[] = {L"br", L"div", L"li", L"tr", L"dt", L"dd",
                                            L"hr", L"section", L"article", L"title", L"body"};
    auto is = [&name](const wchar_t* element) { return name == element; };
    if (std::any_of(std::begin(kParagraphs), std::end(kParagraphs), is))
        return Break::Paragraph;
    if (std::any_of(std::begin(kLines), std::end(kLines), is))
        return Break::Line;
    return Break::None;
}

// The character an entity stands for, or 0 when it is not known.
wchar_t EntityValue(const std::wstring& entity)
{
    if (!entity.empty() && entity[0] == L'#') {
        // "#x2014" is read in base 16 after two characters, "#169" in base 10 after one. A value
        // of 0x10000 or more does not fit one UTF-16 unit and counts as unknown, as does a number
        // without digits.
        bool hex = entity.size() > 1 && (entity[1] == L'x' || entity[1] == L'X');
        long value = std::wcstol(entity.c_str() + (hex ? 2 : 1), nullptr, hex ? 16 : 10);
        return value > 0 && value < 0x10000 ? static_cast<wchar_t>(value) : 0;
    }
    static const struct {
        const wchar_t* name;
        wchar_t value;
    } kNamed[] = {{L"amp", L'&'},        {L"lt", L'<'},          {L"gt", L'>'},
                  {L"quot", L'"'},       {L"apos", L'\''},       {L"nbsp", L'\x00A0'},
                  {L"mdash", L'\x2014'}, {L"ndash", L'\x2013'},  {L"laquo", L'\x00AB'},
                  {L"raquo", L'\x00BB'}, {L"copy", L'\x00A9'},   {L"hellip", L'\x2026'},
                  {L"bull", L'\x2022'},  {L"deg", L'\x00B0'},    {L"euro", L'\x20AC'}};
    for (const auto& named : kNamed) {
        if (entity == named.name)
            return named.value;
    }
    return 0;
}

// Holds a reference to the page, so the string must outlive the reader.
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
    // White space outside <pre> is only remembered, and becomes one space when the next visible
    // character comes: "a", blank, line end, "b" gives "a b". At the start of the text or of a
    // line it is dropped.
    void AppendText(wchar_t c)
    {
        if (hiddenDepth_ > 0)
            return;
        if (preDepth_ == 0 && std::iswspace(c)) {
            pendingSpace_ = true;
            return;
        }
        if (pendingSpace_ && !text_.empty() && text_.back() != L'\n')
            text_ += L' ';
        pendingSpace_ = false;
        text_ += c;
    }

    // Ends the current line, or leaves an empty line after it; never more than one.
    void BreakText(Break kind)
    {
        if (hiddenDepth_ > 0 || kind == Break::None)
            return;
        pendingSpace_ = false;
        while (!text_.empty() && text_.back() == L' ')
            text_.pop_back();
        size_t wanted = kind == Break::Paragraph ? 2 : 1;
        // Counts the line ends already there and adds just what is missing, so neighbouring tags
        // do not pile up: "</p>" leaves two and a "<p>" right after it adds none.
        size_t present = 0;
        while (present < text_.size() && text_[text_.size() - 1 - present] == L'\n')
            ++present;
        for (; present < wanted; ++present)
            text_ += L'\n';
    }

    void ReadEntity()
    {
        size_t end = html_.find(L';', at_);
        // Allows at most nine characters between "&" and ";", so an ampersand in running text is
        // not paired with a distant semicolon.
        if (end != std::wstring::npos && end - at_ <= 10) {
            wchar_t value = EntityValue(html_.substr(at_ + 1, end - at_ - 1));
            if (value != 0) {
                at_ = end + 1;
                // The decoded character goes straight to the text, so "&lt;" gives a "<" that is
                // not read as a tag.
                AppendText(value);
                return;
            }
        }
        // Only the ampersand is consumed; the rest is read as ordinary text, and an unknown
        // "&foo;" comes out unchanged.
        ++at_;
        AppendText(L'&');
    }

    void ReadTag()
    {
        // A comment ends at "-->" and not at the first ">", since it may hold tags. One that never
        // ends takes the rest of the page.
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
        // The name ends at the first character that is no letter or digit: "br/" gives "br", and
        // "!DOCTYPE html" gives an empty name, which causes no break.
        while (nameEnd < tag.size() && std::iswalnum(tag[nameEnd]))
            ++nameEnd;
        std::wstring name = tag.substr(nameStart, nameEnd - nameStart);
        std::transform(name.begin(), name.end(), name.begin(),
                       [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
        if (name == L"head" || name == L"script" || name == L"style") {
            hiddenDepth_ += closing ? -1 : 1;
            // A stray closing tag must not leave the depth at -1, or the next <script> would only
            // bring it to 0 and its contents would show.
            if (hiddenDepth_ < 0)
                hiddenDepth_ = 0;
            return;
        }
        if (name == L"pre")
            preDepth_ += closing ? (preDepth_ > 0 ? -1 : 0) : 1;
        // Opening and closing tags break alike, so text after a block is set apart as well as text
        // in it.
        BreakText(BreakOf(name));
    }

    std::wstring Finish()
    {
        size_t first = text_.find_first_not_of(L" \n");
        if (first == std::wstring::npos)
            return std::wstring();
        size_t last = text_.find_last_not_of(L" \n");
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
    // Only the first 2048 bytes are searched for the declaration, in lower case so that its
    // spelling does not matter.
    std::string lowered = Lower(html.substr(0, 2048));
    UINT codePage = lowered.find("charset=windows-1251") != std::string::npos ? 1251 : CP_UTF8;
    std::wstring wide = HostText::WideFromCodePage(html, codePage);
    // A byte order mark would otherwise become the first character of the text.
    if (!wide.empty() && wide[0] == L'\xFEFF')
        wide.erase(0, 1);
    return HtmlReader(wide).Read();
}
