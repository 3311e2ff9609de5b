#include "HtmlToText.h"

#include "HtmlEncoding.h"
#include "HtmlEntities.h"
#include "SortedNameTable.h"
#include "TextEncoding.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <string_view>

using namespace std::string_view_literals;

namespace {

enum class Break { None, Line, Paragraph, Cell };

// Whether the element's name is one of the list's. The names are views, compared by length
// first: a page holds thousands of tags.
template <size_t N>
bool IsOneOf(std::wstring_view name, const std::wstring_view (&names)[N])
{
    return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

// Paragraph-like elements stand apart by an empty line; the other block elements start a line.
Break BreakOf(std::wstring_view name)
{
    static const std::wstring_view kParagraphs[] = {
        L"p",  L"h1", L"h2",    L"h3",  L"h4",         L"h5",     L"h6",     L"ul",
        L"ol", L"dl", L"table", L"pre", L"blockquote", L"figure", L"address"};
    static const std::wstring_view kLines[] = {
        L"br",     L"div",    L"li",       L"tr",      L"dt",      L"dd",      L"hr",
        L"section", L"article", L"title",  L"body",    L"nav",     L"header",  L"footer",
        L"main",   L"aside",  L"caption",  L"center",  L"form",    L"fieldset", L"legend",
        L"details", L"summary", L"figcaption", L"option", L"thead", L"tbody",  L"tfoot"};
    if (name == L"td"sv || name == L"th"sv)
        return Break::Cell;
    if (IsOneOf(name, kParagraphs))
        return Break::Paragraph;
    if (IsOneOf(name, kLines))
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

// White space as HTML reads it: a no-break space is no white space.
bool IsHtmlSpace(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\f' || c == L'\r';
}

bool IsAsciiLetter(wchar_t c)
{
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
}

bool IsAsciiAlphanumeric(wchar_t c)
{
    return IsAsciiLetter(c) || (c >= L'0' && c <= L'9');
}

// A tag's or an attribute's name in lower case; ASCII letters, as nearly all are, without a
// call into the C runtime.
void LowerInPlace(std::wstring& name)
{
    for (wchar_t& c : name) {
        if (c >= L'A' && c <= L'Z')
            c = static_cast<wchar_t>(c + (L'a' - L'A'));
        else if (c >= 0x80)
            c = static_cast<wchar_t>(std::towlower(c));
    }
}

// The character a numeric reference stands for, as the HTML standard reads it: 128-159 are
// the windows-1252 characters that pages meant, and NUL, surrogates and points beyond
// Unicode are the replacement character.
char32_t NumericReferenceCharacter(unsigned long point)
{
    if (point == 0 || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
        return 0xFFFD;
    if (point >= 0x80 && point <= 0x9F)
        return HostText::WideFromCodePage(std::string(1, static_cast<char>(point)), 1252)[0];
    return static_cast<char32_t>(point);
}

const HtmlEntity* FindEntity(const std::string& name)
{
    return FindByName(kHtmlEntities, kHtmlEntityCount, &HtmlEntity::name, name);
}

// Elements whose text is no markup and that this reader leaves out, or shows as it stands.
bool IsRawText(std::wstring_view name)
{
    return name == L"script"sv || name == L"style"sv || name == L"xmp"sv ||
           name == L"plaintext"sv;
}

bool IsVoidElement(std::wstring_view name)
{
    static const std::wstring_view kVoid[] = {L"area",   L"base",  L"br",    L"col",  L"embed",
                                              L"hr",     L"img",   L"input", L"link", L"meta",
                                              L"source", L"track", L"wbr"};
    return IsOneOf(name, kVoid);
}

// Elements whose end tag HTML lets a page leave out: the next one of the same name ends them.
bool EndTagIsOptional(std::wstring_view name)
{
    static const std::wstring_view kOptional[] = {
        L"p",  L"li", L"dt",    L"dd",    L"option",   L"tr",       L"td",
        L"th", L"thead", L"tbody", L"tfoot", L"optgroup", L"colgroup", L"caption"};
    return IsOneOf(name, kOptional);
}

// A tag as the HTML tokenizer reads it: its name in lower case and what its attributes say
// about showing its content.
struct Tag {
    std::wstring name;
    bool closing = false;
    bool hidden = false;  // a hidden attribute, or an inline style of display:none
};

bool StyleHides(std::wstring style)
{
    style.erase(std::remove_if(style.begin(), style.end(),
                               [](wchar_t c) { return IsHtmlSpace(c); }),
                style.end());
    std::transform(style.begin(), style.end(), style.begin(),
                   [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
    for (size_t at = style.find(L"display:none"); at != std::wstring::npos;
         at = style.find(L"display:none", at + 1)) {
        bool startsDeclaration = at == 0 || style[at - 1] == L';' || style[at - 1] == L'"';
        size_t after = at + 12;
        bool endsDeclaration = after == style.size() || style[after] == L';' || style[after] == L'!';
        if (startsDeclaration && endsDeclaration)
            return true;
    }
    return false;
}

class HtmlReader {
public:
    // The text is written over the page as it is read: it never overtakes the reading, as
    // every character of it stands for one already read (a tag gives at most two line ends
    // for its three or more characters, a reference fewer units than it has, a space between
    // words the white space before them), and nothing behind the reading is looked at again.
    HtmlReader(wchar_t* page, size_t length) : html_(page, length), text_(page) {}

    // Returns the text's length; it starts where the page started.
    size_t Read()
    {
        while (at_ < html_.size()) {
            wchar_t c = html_[at_];
            if (c == L'<') {
                ReadMarkup();
            } else if (c == L'&') {
                ReadReference();
            } else {
                ++at_;
                // A NUL in text is dropped, as browsers drop it; what follows it is kept.
                if (c != L'\0')
                    AppendText(c);
            }
        }
        return Finish();
    }

private:
    bool Hidden() const { return headDepth_ > 0 || hiddenNesting_ > 0; }

    void AppendText(wchar_t c)
    {
        if (Hidden())
            return;
        if (preDepth_ == 0 && IsHtmlSpace(c)) {
            pendingSpace_ = true;
            return;
        }
        if (pendingSpace_ && length_ != 0 && text_[length_ - 1] != L'\n' &&
            text_[length_ - 1] != L'\t')
            Put(L' ');
        pendingSpace_ = false;
        Put(c);
    }

    // Every character of the text goes through here, so that the white space at its end is
    // known without looking back: a page of many line breaks would otherwise cost the square
    // of its length.
    void Put(wchar_t c)
    {
        text_[length_++] = c;
        if (c == L' ') {
            ++trailingSpaces_;
        } else if (c == L'\n') {
            newlinesBeforeSpaces_ = trailingSpaces_ > 0 ? 1 : newlinesBeforeSpaces_ + 1;
            trailingSpaces_ = 0;
        } else {
            newlinesBeforeSpaces_ = 0;
            trailingSpaces_ = 0;
        }
    }

    // Ends the current line, or leaves an empty line after it, never more than one; or puts
    // a tab before a cell that is not the first of its row.
    void BreakText(Break kind)
    {
        if (Hidden() || kind == Break::None)
            return;
        pendingSpace_ = false;
        length_ -= trailingSpaces_;
        trailingSpaces_ = 0;
        if (kind == Break::Cell) {
            if (length_ != 0 && text_[length_ - 1] != L'\n')
                Put(L'\t');
            return;
        }
        size_t wanted = kind == Break::Paragraph ? 2 : 1;
        for (size_t present = newlinesBeforeSpaces_; present < wanted; ++present)
            Put(L'\n');
    }

    // A character reference as the HTML standard reads one in text: a numeric one with or
    // without its semicolon, a named one with it, and a legacy name also without it (the
    // longest such name wins, so "&notit;" is "¬it;"). Anything else is a plain '&'.
    void ReadReference()
    {
        std::wstring value;
        size_t next = at_ + 1;
        if (next < html_.size() && html_[next] == L'#')
            next = ReadNumericReference(next + 1, value);
        else
            next = ReadNamedReference(next, value);
        if (value.empty()) {
            ++at_;
            AppendText(L'&');
            return;
        }
        at_ = next;
        for (wchar_t c : value)
            AppendText(c);
    }

    // Reads the digits from `from`; returns where the reference ends, `value` empty if none.
    size_t ReadNumericReference(size_t from, std::wstring& value)
    {
        bool hex = from < html_.size() && (html_[from] == L'x' || html_[from] == L'X');
        size_t digits = hex ? from + 1 : from;
        size_t end = digits;
        unsigned long point = 0;
        while (end < html_.size() &&
               (hex ? std::iswxdigit(html_[end]) != 0 : (html_[end] >= L'0' && html_[end] <= L'9'))) {
            // Past Unicode's end the value only has to stay beyond it.
            if (point <= 0x10FFFF)
                point = point * (hex ? 16 : 10) +
                        static_cast<unsigned long>(std::iswdigit(html_[end])
                                                       ? html_[end] - L'0'
                                                       : std::towlower(html_[end]) - L'a' + 10);
            ++end;
        }
        if (end == digits)
            return from;
        AppendCodePoint(value, NumericReferenceCharacter(point));
        return end < html_.size() && html_[end] == L';' ? end + 1 : end;
    }

    size_t ReadNamedReference(size_t from, std::wstring& value)
    {
        size_t end = from;
        while (end < html_.size() && end - from < 40 && IsAsciiAlphanumeric(html_[end]))
            ++end;
        std::string name(html_.begin() + static_cast<std::ptrdiff_t>(from),
                         html_.begin() + static_cast<std::ptrdiff_t>(end));
        const HtmlEntity* entity = nullptr;
        size_t after = end;
        if (end < html_.size() && html_[end] == L';' && (entity = FindEntity(name)) != nullptr) {
            after = end + 1;
        } else {
            for (; !name.empty(); name.pop_back()) {
                entity = FindEntity(name);
                if (entity != nullptr && entity->semicolonOptional)
                    break;
                entity = nullptr;
            }
            after = from + name.size();
        }
        if (entity == nullptr)
            return from;
        AppendCodePoint(value, entity->first);
        if (entity->second != 0)
            AppendCodePoint(value, entity->second);
        return after;
    }

    // At a '<': a tag only before a letter or '/', a comment or declaration before '!' or
    // '?'; otherwise the '<' is text, as browsers read it.
    void ReadMarkup()
    {
        wchar_t next = at_ + 1 < html_.size() ? html_[at_ + 1] : L'\0';
        if (next == L'!' || next == L'?') {
            SkipCommentOrDeclaration();
            return;
        }
        bool closing = next == L'/';
        size_t nameStart = at_ + (closing ? 2 : 1);
        if (nameStart >= html_.size() || !IsAsciiLetter(html_[nameStart])) {
            if (closing && nameStart < html_.size()) {
                // "</>" and "</ x>" are no text: the tokenizer drops them up to their '>'.
                SkipPast(L'>');
                return;
            }
            ++at_;
            AppendText(L'<');
            return;
        }
        at_ = nameStart;
        Tag tag = ReadTag(closing);
        if (tag.name.empty())
            return;
        ApplyTag(tag);
    }

    void SkipCommentOrDeclaration()
    {
        if (html_.compare(at_, 4, L"<!--") == 0) {
            size_t end = html_.find(L"-->", at_ + 4);
            at_ = end == std::wstring::npos ? html_.size() : end + 3;
            return;
        }
        SkipPast(L'>');
    }

    void SkipPast(wchar_t c)
    {
        size_t end = html_.find(c, at_);
        at_ = end == std::wstring::npos ? html_.size() : end + 1;
    }

    // Reads a tag's name and attributes from the name's first letter to past its '>'; a
    // quoted attribute value ends only at its quote, whatever it holds. A tag cut off by the
    // end of the page is dropped (an empty name).
    Tag ReadTag(bool closing)
    {
        Tag tag;
        tag.closing = closing;
        size_t nameEnd = at_;
        while (nameEnd < html_.size() && !IsHtmlSpace(html_[nameEnd]) && html_[nameEnd] != L'/' &&
               html_[nameEnd] != L'>')
            ++nameEnd;
        std::wstring name(html_.substr(at_, nameEnd - at_));
        LowerInPlace(name);
        at_ = nameEnd;
        for (;;) {
            while (at_ < html_.size() && (IsHtmlSpace(html_[at_]) || html_[at_] == L'/'))
                ++at_;
            if (at_ >= html_.size())
                return Tag();
            if (html_[at_] == L'>') {
                ++at_;
                break;
            }
            size_t attributeStart = at_++;
            while (at_ < html_.size() && !IsHtmlSpace(html_[at_]) && html_[at_] != L'/' &&
                   html_[at_] != L'>' && html_[at_] != L'=')
                ++at_;
            std::wstring attribute(html_.substr(attributeStart, at_ - attributeStart));
            LowerInPlace(attribute);
            while (at_ < html_.size() && IsHtmlSpace(html_[at_]))
                ++at_;
            std::wstring_view value;
            if (at_ < html_.size() && html_[at_] == L'=') {
                ++at_;
                while (at_ < html_.size() && IsHtmlSpace(html_[at_]))
                    ++at_;
                value = ReadAttributeValue();
            }
            if (attribute == L"hidden"sv ||
                (attribute == L"style"sv && StyleHides(std::wstring(value))))
                tag.hidden = true;
        }
        tag.name = std::move(name);
        return tag;
    }

    // The value, a view of the page ahead of the text written so far.
    std::wstring_view ReadAttributeValue()
    {
        if (at_ < html_.size() && (html_[at_] == L'"' || html_[at_] == L'\'')) {
            wchar_t quote = html_[at_++];
            size_t end = html_.find(quote, at_);
            if (end == std::wstring::npos)
                end = html_.size();
            std::wstring_view value = html_.substr(at_, end - at_);
            at_ = end < html_.size() ? end + 1 : end;
            return value;
        }
        size_t start = at_;
        while (at_ < html_.size() && !IsHtmlSpace(html_[at_]) && html_[at_] != L'>')
            ++at_;
        return html_.substr(start, at_ - start);
    }

    void ApplyTag(const Tag& tag)
    {
        const std::wstring& name = tag.name;
        if (hiddenNesting_ > 0) {
            // Inside a hidden element only its own nesting counts; one whose end tag may be
            // left out (<p>, <li>) ends where the next of its name starts, as browsers read it.
            bool endsHidden = !tag.closing && name == hiddenElement_ && hiddenNesting_ == 1 &&
                              EndTagIsOptional(name);
            if (!endsHidden) {
                if (name == hiddenElement_)
                    hiddenNesting_ += tag.closing ? -1 : 1;
                if (!tag.closing && IsRawText(name))
                    SkipRawText(name);
                return;
            }
            hiddenNesting_ = 0;
        }
        // A script's or a style's text is no markup: it runs to its end tag, whatever it holds.
        if (!tag.closing && (name == L"script"sv || name == L"style"sv)) {
            SkipRawText(name);
            return;
        }
        if (!tag.closing && (tag.hidden || name == L"template"sv)) {
            if (IsRawText(name)) {
                SkipRawText(name);
            } else if (!IsVoidElement(name)) {
                hiddenElement_ = name;
                hiddenNesting_ = 1;
            }
            return;
        }
        // The text of <xmp>, and all that follows <plaintext>, is shown as it stands: no tags,
        // no references, its white space kept, set apart like a <pre>.
        if (!tag.closing && (name == L"xmp"sv || name == L"plaintext"sv)) {
            BreakText(Break::Paragraph);
            size_t end = name == L"xmp"sv ? RawTextEndTag(name) : html_.size();
            ++preDepth_;
            for (; at_ < end; ++at_) {
                if (html_[at_] != L'\0')
                    AppendText(html_[at_]);
            }
            --preDepth_;
            SkipPast(L'>');
            BreakText(Break::Paragraph);
            return;
        }
        if (name == L"head"sv) {
            headDepth_ += tag.closing ? -1 : 1;
            if (headDepth_ < 0)
                headDepth_ = 0;
            return;
        }
        if (name == L"pre"sv)
            preDepth_ += tag.closing ? (preDepth_ > 0 ? -1 : 0) : 1;
        Break kind = BreakOf(name);
        // A cell is set apart where it starts; its end and the row's end need nothing more.
        if (tag.closing && kind == Break::Cell)
            return;
        BreakText(kind);
    }

    // Where the text of a raw-text element ends: at its end tag, in any case ("</SCRIPT>"), or
    // at the end of the page. Only "</" and the name followed by white space, '/' or '>' end
    // it: "</scripts>" is text of the script.
    size_t RawTextEndTag(std::wstring_view name) const
    {
        for (size_t at = html_.find(L"</", at_); at != std::wstring::npos;
             at = html_.find(L"</", at + 2)) {
            size_t length = 0;
            while (length < name.size() && at + 2 + length < html_.size() &&
                   std::towlower(html_[at + 2 + length]) == name[length])
                ++length;
            size_t after = at + 2 + length;
            if (length == name.size() &&
                (after == html_.size() || IsHtmlSpace(html_[after]) || html_[after] == L'/' ||
                 html_[after] == L'>'))
                return at;
        }
        return html_.size();
    }

    // Moves past a raw-text element's text and its end tag; <plaintext> has none.
    void SkipRawText(std::wstring_view name)
    {
        at_ = name == L"plaintext"sv ? html_.size() : RawTextEndTag(name);
        SkipPast(L'>');
    }

    // The text without the white space at its ends, in place: a copy of a large page's text
    // would double its cost.
    size_t Finish()
    {
        std::wstring_view text(text_, length_);
        size_t first = text.find_first_not_of(L" \n\t");
        if (first == std::wstring_view::npos)
            return 0;
        size_t length = text.find_last_not_of(L" \n\t") + 1 - first;
        std::wmemmove(text_, text_ + first, length);
        return length;
    }

    std::wstring_view html_;
    size_t at_ = 0;
    int headDepth_ = 0;
    std::wstring hiddenElement_;  // the element whose content is left out, while inside it
    int hiddenNesting_ = 0;       // how deep inside elements of its name
    int preDepth_ = 0;
    bool pendingSpace_ = false;
    wchar_t* text_;      // the page's own block
    size_t length_ = 0;
    size_t trailingSpaces_ = 0;        // the spaces that end the text
    size_t newlinesBeforeSpaces_ = 0;  // the line ends just before them
};

}  // namespace

std::wstring HtmlToText(const std::string& html, std::string& note)
{
    std::wstring text(html.size(), L'\0');
    if (!html.empty())
        std::memcpy(reinterpret_cast<char*>(&text[0]) + html.size(), html.data(), html.size());
    text.resize(HtmlToTextInPlace(&text[0], html.size(), note));
    return text;
}

size_t HtmlToTextInPlace(wchar_t* room, size_t size, std::string& note)
{
    size_t length = DecodeHtmlPageInPlace(room, size, note);
    return HtmlReader(room, length).Read();
}
