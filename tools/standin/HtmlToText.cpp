#include "HtmlToText.h"

#include "HtmlEncoding.h"
#include "HtmlEntities.h"
#include "RunAtOnce.h"
#include "TextEncoding.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <string_view>
#include <vector>

using namespace std::string_view_literals;

namespace {

enum class Break { None, Line, Paragraph, Cell };

// What the reader does with an element beyond the breaks it makes.
enum class Kind { Other, Script, Style, Xmp, Plaintext, Template, Head, Pre };

// The elements whose end tag HTML lets a page leave out end where the next one of the same
// name starts; void elements have no content.
enum ElementFlags : unsigned { kVoid = 1, kEndOptional = 2 };

// What this reader knows of an element: paragraph-like elements stand apart by an empty line,
// the other block elements start a line, and cells are set apart by tabs.
struct Element {
    std::wstring_view name;
    Break breaks;
    Kind kind;
    unsigned flags;
};

// Sorted by the names' length, so that a name is looked for among those of its length only.
constexpr Element kElements[] = {
    {L"p", Break::Paragraph, Kind::Other, kEndOptional},
    {L"br", Break::Line, Kind::Other, kVoid},
    {L"dd", Break::Line, Kind::Other, kEndOptional},
    {L"dl", Break::Paragraph, Kind::Other, 0},
    {L"dt", Break::Line, Kind::Other, kEndOptional},
    {L"h1", Break::Paragraph, Kind::Other, 0},
    {L"h2", Break::Paragraph, Kind::Other, 0},
    {L"h3", Break::Paragraph, Kind::Other, 0},
    {L"h4", Break::Paragraph, Kind::Other, 0},
    {L"h5", Break::Paragraph, Kind::Other, 0},
    {L"h6", Break::Paragraph, Kind::Other, 0},
    {L"hr", Break::Line, Kind::Other, kVoid},
    {L"li", Break::Line, Kind::Other, kEndOptional},
    {L"ol", Break::Paragraph, Kind::Other, 0},
    {L"td", Break::Cell, Kind::Other, kEndOptional},
    {L"th", Break::Cell, Kind::Other, kEndOptional},
    {L"tr", Break::Line, Kind::Other, kEndOptional},
    {L"ul", Break::Paragraph, Kind::Other, 0},
    {L"col", Break::None, Kind::Other, kVoid},
    {L"div", Break::Line, Kind::Other, 0},
    {L"img", Break::None, Kind::Other, kVoid},
    {L"nav", Break::Line, Kind::Other, 0},
    {L"pre", Break::Paragraph, Kind::Pre, 0},
    {L"wbr", Break::None, Kind::Other, kVoid},
    {L"xmp", Break::None, Kind::Xmp, 0},
    {L"area", Break::None, Kind::Other, kVoid},
    {L"base", Break::None, Kind::Other, kVoid},
    {L"body", Break::Line, Kind::Other, 0},
    {L"form", Break::Line, Kind::Other, 0},
    {L"head", Break::None, Kind::Head, 0},
    {L"link", Break::None, Kind::Other, kVoid},
    {L"main", Break::Line, Kind::Other, 0},
    {L"meta", Break::None, Kind::Other, kVoid},
    {L"aside", Break::Line, Kind::Other, 0},
    {L"embed", Break::None, Kind::Other, kVoid},
    {L"input", Break::None, Kind::Other, kVoid},
    {L"style", Break::None, Kind::Style, 0},
    {L"table", Break::Paragraph, Kind::Other, 0},
    {L"tbody", Break::Line, Kind::Other, kEndOptional},
    {L"tfoot", Break::Line, Kind::Other, kEndOptional},
    {L"thead", Break::Line, Kind::Other, kEndOptional},
    {L"title", Break::Line, Kind::Other, 0},
    {L"track", Break::None, Kind::Other, kVoid},
    {L"center", Break::Line, Kind::Other, 0},
    {L"figure", Break::Paragraph, Kind::Other, 0},
    {L"footer", Break::Line, Kind::Other, 0},
    {L"header", Break::Line, Kind::Other, 0},
    {L"legend", Break::Line, Kind::Other, 0},
    {L"option", Break::Line, Kind::Other, kEndOptional},
    {L"script", Break::None, Kind::Script, 0},
    {L"source", Break::None, Kind::Other, kVoid},
    {L"address", Break::Paragraph, Kind::Other, 0},
    {L"article", Break::Line, Kind::Other, 0},
    {L"caption", Break::Line, Kind::Other, kEndOptional},
    {L"details", Break::Line, Kind::Other, 0},
    {L"section", Break::Line, Kind::Other, 0},
    {L"summary", Break::Line, Kind::Other, 0},
    {L"colgroup", Break::None, Kind::Other, kEndOptional},
    {L"fieldset", Break::Line, Kind::Other, 0},
    {L"optgroup", Break::None, Kind::Other, kEndOptional},
    {L"template", Break::None, Kind::Template, 0},
    {L"plaintext", Break::None, Kind::Plaintext, 0},
    {L"blockquote", Break::Paragraph, Kind::Other, 0},
    {L"figcaption", Break::Line, Kind::Other, 0},
};
constexpr size_t kElementCount = sizeof(kElements) / sizeof(kElements[0]);
constexpr size_t kLongestElementName = 10;

// Any element the table does not name.
constexpr Element kOtherElement = {L"", Break::None, Kind::Other, 0};

constexpr bool SortedByLength()
{
    for (size_t i = 1; i < kElementCount; ++i) {
        if (kElements[i - 1].name.size() > kElements[i].name.size())
            return false;
    }
    return kElements[kElementCount - 1].name.size() == kLongestElementName;
}
static_assert(SortedByLength(), "the element table is sorted by the names' length");

// Where the names of each length start in the table; those of the next length end them.
struct LengthIndex {
    size_t first[kLongestElementName + 2];
};

constexpr LengthIndex IndexByLength()
{
    LengthIndex index{};
    size_t at = 0;
    for (size_t length = 0; length <= kLongestElementName + 1; ++length) {
        while (at < kElementCount && kElements[at].name.size() < length)
            ++at;
        index.first[length] = at;
    }
    return index;
}
constexpr LengthIndex kElementsByLength = IndexByLength();

// Names of the same length compared here: they are a few units long, too short for a call.
bool SameCharacters(std::wstring_view a, std::wstring_view b)
{
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i])
            return false;
    }
    return true;
}

// The element of a name in lower case.
const Element& ElementNamed(std::wstring_view name)
{
    if (name.size() > kLongestElementName)
        return kOtherElement;
    for (size_t i = kElementsByLength.first[name.size()];
         i < kElementsByLength.first[name.size() + 1]; ++i) {
        if (SameCharacters(kElements[i].name, name))
            return kElements[i];
    }
    return kOtherElement;
}

// Elements whose text is no markup and that this reader leaves out, or shows as it stands.
bool IsRawText(const Element& element)
{
    return element.kind == Kind::Script || element.kind == Kind::Style ||
           element.kind == Kind::Xmp || element.kind == Kind::Plaintext;
}

// White space as HTML reads it: a no-break space is no white space.
bool IsHtmlSpace(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\f' || c == L'\r';
}

// Text that the reader copies as it stands: no markup, reference, white space or NUL (all of
// those, and the control characters, lie at or below '<').
bool IsPlainText(wchar_t c)
{
    return c > L'<' || (c > L' ' && c != L'&' && c != L'<');
}

bool IsAsciiLetter(wchar_t c)
{
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
}

bool IsAsciiAlphanumeric(wchar_t c)
{
    return IsAsciiLetter(c) || (c >= L'0' && c <= L'9');
}

// A character of a tag's or an attribute's name in lower case; ASCII letters, as nearly all
// are, without a call into the C runtime.
wchar_t LowerCase(wchar_t c)
{
    if (c >= L'A' && c <= L'Z')
        return static_cast<wchar_t>(c + (L'a' - L'A'));
    if (c >= 0x80)
        return static_cast<wchar_t>(std::towlower(c));
    return c;
}

// Whether a name as the page spells it is `lower` in lower case.
bool NameIs(std::wstring_view name, std::wstring_view lower)
{
    if (name.size() != lower.size())
        return false;
    for (size_t i = 0; i < name.size(); ++i) {
        if (LowerCase(name[i]) != lower[i])
            return false;
    }
    return true;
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

// Whether an ASCII name is the name of an entity of the table.
bool IsEntityName(std::wstring_view name, const char* entity)
{
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] != static_cast<unsigned char>(entity[i]))
            return false;
    }
    return entity[name.size()] == '\0';
}

// The entity table's names in a hash table (open addressing, with at least twice as many
// slots as names), made once on first use: a page may hold a reference every few words.
class EntityNames {
public:
    EntityNames()
    {
        size_t slots = 1;
        while (slots < 2 * kHtmlEntityCount)
            slots *= 2;
        slots_.assign(slots, 0);
        for (size_t i = 0; i < kHtmlEntityCount; ++i) {
            const char* name = kHtmlEntities[i].name;
            size_t slot = Hash(name, std::strlen(name)) & (slots - 1);
            while (slots_[slot] != 0)
                slot = (slot + 1) & (slots - 1);
            slots_[slot] = static_cast<uint32_t>(i + 1);
        }
    }

    // The entity of an ASCII name; null when the table has none.
    const HtmlEntity* Find(std::wstring_view name) const
    {
        size_t mask = slots_.size() - 1;
        for (size_t slot = Hash(name.data(), name.size()) & mask; slots_[slot] != 0;
             slot = (slot + 1) & mask) {
            const HtmlEntity& entity = kHtmlEntities[slots_[slot] - 1];
            if (IsEntityName(name, entity.name))
                return &entity;
        }
        return nullptr;
    }

private:
    // FNV-1a over the characters, which are ASCII in both kinds of string.
    template <class Char>
    static size_t Hash(const Char* name, size_t length)
    {
        uint32_t hash = 2166136261u;
        for (size_t i = 0; i < length; ++i)
            hash = (hash ^ static_cast<unsigned char>(name[i])) * 16777619u;
        return hash;
    }

    std::vector<uint32_t> slots_;  // an entity's place in the table plus one; 0 when empty
};

const HtmlEntity* FindEntity(std::wstring_view name)
{
    static const EntityNames names;
    return names.Find(name);
}

// A tag as the HTML tokenizer reads it: its name in lower case, what this reader knows of its
// element, and what its attributes say about showing its content.
struct Tag {
    std::wstring name;
    const Element* element = &kOtherElement;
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

// What a character reference read: where it ends and the one or two characters it stands for
// (`first` is 0 when there was no reference, `second` when it stands for one).
struct Reference {
    size_t end = 0;
    char32_t first = 0;
    char32_t second = 0;
};

// All the reader carries from one place of the page to the next: a reading that stops at a
// place and one that starts there from this state write the text one reading writes.
struct ReadState {
    int headDepth = 0;
    std::wstring hiddenElement;  // the element whose content is left out, while inside it
    int hiddenNesting = 0;       // how deep inside elements of its name
    int preDepth = 0;
    bool pendingSpace = false;
    size_t trailingSpaces = 0;        // the spaces that end the text
    size_t newlinesBeforeSpaces = 0;  // the line ends just before them
    wchar_t lastUnit = L'\0';         // the text's last unit; NUL while there is none (the
                                      // text holds no NUL)

    bool operator==(const ReadState& other) const
    {
        return headDepth == other.headDepth && hiddenElement == other.hiddenElement &&
               hiddenNesting == other.hiddenNesting && preDepth == other.preDepth &&
               pendingSpace == other.pendingSpace && trailingSpaces == other.trailingSpaces &&
               newlinesBeforeSpaces == other.newlinesBeforeSpaces && lastUnit == other.lastUnit;
    }
};

// Reads a page, or one piece of it, from a given state. A piece that is not the page's end
// is read as far as it goes and no further: whatever would need a look past its end (a tag,
// a reference or a comment that runs on into the next piece) leaves the reading cut short,
// and the text it wrote is then not what one reading writes.
class HtmlReader {
public:
    // The text is written over the page as it is read: it never overtakes the reading, as
    // every character of it stands for one already read (a tag gives at most two line ends
    // for its three or more characters, a reference fewer units than it has, a space between
    // words the white space before them), and nothing behind the reading is looked at again:
    // the unit before the piece's text is the state's, never a read of the memory before it.
    HtmlReader(wchar_t* page, size_t length, bool pageEnds, const ReadState& from)
        : html_(page, length),
          pageEnds_(pageEnds),
          headDepth_(from.headDepth),
          hiddenElement_(from.hiddenElement),
          hiddenNesting_(from.hiddenNesting),
          preDepth_(from.preDepth),
          pendingSpace_(from.pendingSpace),
          text_(page),
          trailingSpaces_(from.trailingSpaces),
          newlinesBeforeSpaces_(from.newlinesBeforeSpaces),
          unitBefore_(from.lastUnit)
    {
    }

    // Returns the length of the text written, which starts where the piece started; the
    // white space at its ends is kept (see JoinAndTrim).
    size_t Read()
    {
        while (at_ < html_.size()) {
            wchar_t c = html_[at_];
            if (IsPlainText(c)) {
                AppendPlainRun();
            } else if (c == L'<') {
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
        return length_;
    }

    // Whether the reading needed to look past the end of a piece that is not the page's end.
    bool CutShort() const { return cutShort_; }

    // The state where the reading ended.
    ReadState State() const
    {
        ReadState state;
        state.headDepth = headDepth_;
        state.hiddenElement = hiddenElement_;
        state.hiddenNesting = hiddenNesting_;
        state.preDepth = preDepth_;
        state.pendingSpace = pendingSpace_;
        state.trailingSpaces = trailingSpaces_;
        state.newlinesBeforeSpaces = newlinesBeforeSpaces_;
        state.lastUnit = LastUnit();
        return state;
    }

private:
    // Whether the piece holds a unit at `at`. Past a piece's end the reading cannot know what
    // stands there, so it is cut short; past the page's end there is nothing.
    bool Within(size_t at)
    {
        if (at < html_.size())
            return true;
        cutShort_ = cutShort_ || !pageEnds_;
        return false;
    }

    // Where a search of the piece found nothing: at the page's end, or cut short.
    size_t NotFound()
    {
        cutShort_ = cutShort_ || !pageEnds_;
        return html_.size();
    }

    wchar_t LastUnit() const { return length_ != 0 ? text_[length_ - 1] : unitBefore_; }

    bool Hidden() const { return headDepth_ > 0 || hiddenNesting_ > 0; }

    void AppendText(wchar_t c)
    {
        if (Hidden())
            return;
        if (preDepth_ == 0 && IsHtmlSpace(c)) {
            pendingSpace_ = true;
            return;
        }
        PutPendingSpace();
        Put(c);
    }

    // The space that white space before a word stands for, unless a line or a cell starts.
    void PutPendingSpace()
    {
        if (pendingSpace_) {
            wchar_t last = LastUnit();
            if (last != L'\0' && last != L'\n' && last != L'\t')
                Put(L' ');
        }
        pendingSpace_ = false;
    }

    // The plain text from the reading on, as AppendText would append it one by one, copied
    // whole: most of a page's text is runs of such characters between spaces and tags.
    void AppendPlainRun()
    {
        size_t end = at_ + 1;
        while (end < html_.size() && IsPlainText(html_[end]))
            ++end;
        if (!Hidden()) {
            PutPendingSpace();
            // The run's text starts before or at the run itself and is copied forwards.
            for (size_t from = at_; from < end; ++from)
                text_[length_++] = html_[from];
            trailingSpaces_ = 0;
            newlinesBeforeSpaces_ = 0;
        }
        at_ = end;
    }

    // Every character of the text but the plain runs goes through here, so that the white
    // space at its end is known without looking back: a page of many line breaks would
    // otherwise cost the square of its length.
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
            wchar_t last = LastUnit();
            if (last != L'\0' && last != L'\n')
                Put(L'\t');
            return;
        }
        size_t wanted = kind == Break::Paragraph ? 2 : 1;
        for (size_t present = newlinesBeforeSpaces_; present < wanted; ++present)
            Put(L'\n');
    }

    void AppendCodePoint(char32_t point)
    {
        if (point >= 0x10000) {
            point -= 0x10000;
            AppendText(static_cast<wchar_t>(0xD800 + (point >> 10)));
            AppendText(static_cast<wchar_t>(0xDC00 + (point & 0x3FF)));
        } else {
            AppendText(static_cast<wchar_t>(point));
        }
    }

    // A character reference as the HTML standard reads one in text: a numeric one with or
    // without its semicolon, a named one with it, and a legacy name also without it (the
    // longest such name wins, so "&notit;" is "¬it;"). Anything else is a plain '&'.
    void ReadReference()
    {
        size_t next = at_ + 1;
        Reference reference = Within(next) && html_[next] == L'#'
                                  ? ReadNumericReference(next + 1)
                                  : ReadNamedReference(next);
        if (reference.first == 0) {
            ++at_;
            AppendText(L'&');
            return;
        }
        at_ = reference.end;
        AppendCodePoint(reference.first);
        if (reference.second != 0)
            AppendCodePoint(reference.second);
    }

    // Reads the digits from `from`.
    Reference ReadNumericReference(size_t from)
    {
        bool hex = Within(from) && (html_[from] == L'x' || html_[from] == L'X');
        size_t digits = hex ? from + 1 : from;
        size_t end = digits;
        unsigned long point = 0;
        while (Within(end) &&
               (hex ? std::iswxdigit(html_[end]) != 0 : (html_[end] >= L'0' && html_[end] <= L'9'))) {
            // Past Unicode's end the value only has to stay beyond it.
            if (point <= 0x10FFFF)
                point = point * (hex ? 16 : 10) +
                        static_cast<unsigned long>(std::iswdigit(html_[end])
                                                       ? html_[end] - L'0'
                                                       : std::towlower(html_[end]) - L'a' + 10);
            ++end;
        }
        Reference reference;
        if (end == digits)
            return reference;
        reference.first = NumericReferenceCharacter(point);
        reference.end = Within(end) && html_[end] == L';' ? end + 1 : end;
        return reference;
    }

    Reference ReadNamedReference(size_t from)
    {
        size_t end = from;
        while (end - from < 40 && Within(end) && IsAsciiAlphanumeric(html_[end]))
            ++end;
        std::wstring_view name = html_.substr(from, end - from);
        const HtmlEntity* entity = nullptr;
        size_t after = end;
        if (Within(end) && html_[end] == L';' && (entity = FindEntity(name)) != nullptr) {
            after = end + 1;
        } else {
            for (; !name.empty(); name.remove_suffix(1)) {
                entity = FindEntity(name);
                if (entity != nullptr && entity->semicolonOptional)
                    break;
                entity = nullptr;
            }
            after = from + name.size();
        }
        Reference reference;
        if (entity == nullptr)
            return reference;
        reference.end = after;
        reference.first = entity->first;
        reference.second = entity->second;
        return reference;
    }

    // At a '<': a tag only before a letter or '/', a comment or declaration before '!' or
    // '?'; otherwise the '<' is text, as browsers read it.
    void ReadMarkup()
    {
        wchar_t next = Within(at_ + 1) ? html_[at_ + 1] : L'\0';
        if (next == L'!' || next == L'?') {
            SkipCommentOrDeclaration();
            return;
        }
        bool closing = next == L'/';
        size_t nameStart = at_ + (closing ? 2 : 1);
        bool named = Within(nameStart);
        if (!named || !IsAsciiLetter(html_[nameStart])) {
            if (closing && named) {
                // "</>" and "</ x>" are no text: the tokenizer drops them up to their '>'.
                SkipPast(L'>');
                return;
            }
            ++at_;
            AppendText(L'<');
            return;
        }
        at_ = nameStart;
        if (ReadTag(closing))
            ApplyTag(tag_);
    }

    void SkipCommentOrDeclaration()
    {
        if (Within(at_ + 3) && html_.compare(at_, 4, L"<!--") == 0) {
            size_t end = html_.find(L"-->", at_ + 4);
            at_ = end == std::wstring::npos ? NotFound() : end + 3;
            return;
        }
        SkipPast(L'>');
    }

    void SkipPast(wchar_t c)
    {
        size_t end = html_.find(c, at_);
        at_ = end == std::wstring::npos ? NotFound() : end + 1;
    }

    // Reads a tag's name and attributes from the name's first letter to past its '>', into
    // tag_; a quoted attribute value ends only at its quote, whatever it holds. A tag cut off
    // by the end of the page is dropped (false).
    bool ReadTag(bool closing)
    {
        tag_.closing = closing;
        tag_.hidden = false;
        size_t nameEnd = at_;
        while (Within(nameEnd) && !IsHtmlSpace(html_[nameEnd]) && html_[nameEnd] != L'/' &&
               html_[nameEnd] != L'>')
            ++nameEnd;
        tag_.name.assign(html_.data() + at_, nameEnd - at_);
        for (wchar_t& c : tag_.name)
            c = LowerCase(c);
        at_ = nameEnd;
        for (;;) {
            while (Within(at_) && (IsHtmlSpace(html_[at_]) || html_[at_] == L'/'))
                ++at_;
            if (at_ >= html_.size())
                return false;
            if (html_[at_] == L'>') {
                ++at_;
                break;
            }
            size_t attributeStart = at_++;
            while (Within(at_) && !IsHtmlSpace(html_[at_]) && html_[at_] != L'/' &&
                   html_[at_] != L'>' && html_[at_] != L'=')
                ++at_;
            std::wstring_view attribute = html_.substr(attributeStart, at_ - attributeStart);
            while (Within(at_) && IsHtmlSpace(html_[at_]))
                ++at_;
            std::wstring_view value;
            if (Within(at_) && html_[at_] == L'=') {
                ++at_;
                while (Within(at_) && IsHtmlSpace(html_[at_]))
                    ++at_;
                value = ReadAttributeValue();
            }
            if (NameIs(attribute, L"hidden"sv) ||
                (NameIs(attribute, L"style"sv) && StyleHides(std::wstring(value))))
                tag_.hidden = true;
        }
        tag_.element = &ElementNamed(tag_.name);
        return true;
    }

    // The value, a view of the page ahead of the text written so far.
    std::wstring_view ReadAttributeValue()
    {
        if (Within(at_) && (html_[at_] == L'"' || html_[at_] == L'\'')) {
            wchar_t quote = html_[at_++];
            size_t end = html_.find(quote, at_);
            if (end == std::wstring::npos)
                end = NotFound();
            std::wstring_view value = html_.substr(at_, end - at_);
            at_ = end < html_.size() ? end + 1 : end;
            return value;
        }
        size_t start = at_;
        while (Within(at_) && !IsHtmlSpace(html_[at_]) && html_[at_] != L'>')
            ++at_;
        return html_.substr(start, at_ - start);
    }

    void ApplyTag(const Tag& tag)
    {
        const std::wstring& name = tag.name;
        const Element& element = *tag.element;
        if (hiddenNesting_ > 0) {
            // Inside a hidden element only its own nesting counts; one whose end tag may be
            // left out (<p>, <li>) ends where the next of its name starts, as browsers read it.
            bool endsHidden = !tag.closing && name == hiddenElement_ && hiddenNesting_ == 1 &&
                              (element.flags & kEndOptional) != 0;
            if (!endsHidden) {
                if (name == hiddenElement_)
                    hiddenNesting_ += tag.closing ? -1 : 1;
                if (!tag.closing && IsRawText(element))
                    SkipRawText(name);
                return;
            }
            hiddenNesting_ = 0;
        }
        // A script's or a style's text is no markup: it runs to its end tag, whatever it holds.
        if (!tag.closing && (element.kind == Kind::Script || element.kind == Kind::Style)) {
            SkipRawText(name);
            return;
        }
        if (!tag.closing && (tag.hidden || element.kind == Kind::Template)) {
            if (IsRawText(element)) {
                SkipRawText(name);
            } else if ((element.flags & kVoid) == 0) {
                hiddenElement_ = name;
                hiddenNesting_ = 1;
            }
            return;
        }
        // The text of <xmp>, and all that follows <plaintext>, is shown as it stands: no tags,
        // no references, its white space kept, set apart like a <pre>.
        if (!tag.closing && (element.kind == Kind::Xmp || element.kind == Kind::Plaintext)) {
            BreakText(Break::Paragraph);
            size_t end = element.kind == Kind::Xmp ? RawTextEndTag(name) : NotFound();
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
        if (element.kind == Kind::Head) {
            headDepth_ += tag.closing ? -1 : 1;
            if (headDepth_ < 0)
                headDepth_ = 0;
            return;
        }
        if (element.kind == Kind::Pre)
            preDepth_ += tag.closing ? (preDepth_ > 0 ? -1 : 0) : 1;
        // A cell is set apart where it starts; its end and the row's end need nothing more.
        if (tag.closing && element.breaks == Break::Cell)
            return;
        BreakText(element.breaks);
    }

    // Where the text of a raw-text element ends: at its end tag, in any case ("</SCRIPT>"), or
    // at the end of the page. Only "</" and the name followed by white space, '/' or '>' end
    // it: "</scripts>" is text of the script.
    size_t RawTextEndTag(std::wstring_view name)
    {
        for (size_t at = html_.find(L"</", at_); at != std::wstring::npos;
             at = html_.find(L"</", at + 2)) {
            size_t length = 0;
            while (length < name.size() && Within(at + 2 + length) &&
                   std::towlower(html_[at + 2 + length]) == name[length])
                ++length;
            size_t after = at + 2 + length;
            if (length == name.size() &&
                (!Within(after) || IsHtmlSpace(html_[after]) || html_[after] == L'/' ||
                 html_[after] == L'>'))
                return at;
        }
        return NotFound();
    }

    // Moves past a raw-text element's text and its end tag; <plaintext> has none.
    void SkipRawText(std::wstring_view name)
    {
        at_ = name == L"plaintext"sv ? NotFound() : RawTextEndTag(name);
        SkipPast(L'>');
    }

    std::wstring_view html_;  // the piece
    bool pageEnds_;           // where the piece ends
    bool cutShort_ = false;
    size_t at_ = 0;
    Tag tag_;  // the tag last read, its name's room kept from one to the next
    int headDepth_;
    std::wstring hiddenElement_;
    int hiddenNesting_;
    int preDepth_;
    bool pendingSpace_;
    wchar_t* text_;  // the piece's own room in the page's block
    size_t length_ = 0;
    size_t trailingSpaces_;
    size_t newlinesBeforeSpaces_;
    wchar_t unitBefore_;  // the text's last unit before the piece's
};

// How far a cut is looked for past the place the pieces' sizes ask for (and how far back from
// there the start of an element around it), and how far back a tag's end is looked for.
constexpr size_t kCutSearch = 64 * 1024;
constexpr size_t kTagLookBack = 4 * 1024;
constexpr size_t kLongestReferenceName = 40;

// A unit of a word: letters and digits, never a surrogate.
bool IsWordUnit(wchar_t c)
{
    return IsAsciiAlphanumeric(c) || (c >= 0xC0 && (c < 0xD800 || c > 0xDFFF));
}

// Whether `at` stands between two units of a word that is no reference's name.
bool InsideAWord(const wchar_t* text, size_t at)
{
    if (!IsWordUnit(text[at - 1]) || !IsWordUnit(text[at]))
        return false;
    size_t word = at;
    while (word > 0 && at - word < kLongestReferenceName && IsAsciiAlphanumeric(text[word - 1]))
        --word;
    return word == 0 || (text[word - 1] != L'&' && text[word - 1] != L'#');
}

// Whether the text before `at` ends after a tag's end rather than inside a tag: the nearest
// '<' or '>' before it, within a short way back, is a '>' (or there is none).
bool AfterATag(const wchar_t* text, size_t at)
{
    for (size_t back = at; back > 0 && at - back < kTagLookBack; --back) {
        if (text[back - 1] == L'>')
            return true;
        if (text[back - 1] == L'<')
            return false;
    }
    return true;
}

// The element that a tag at `at` (a '<') starts or ends, when it is one whose content is no
// plain body text (<pre>, <script>, <style>, <xmp>, <template>, <head>); null for any other.
const Element* NotBodyTag(const wchar_t* text, size_t length, size_t at, bool& closing)
{
    size_t name = at + 1;
    closing = name < length && text[name] == L'/';
    if (closing)
        ++name;
    wchar_t lower[kLongestElementName];
    size_t letters = 0;
    for (; name + letters < length && IsAsciiLetter(text[name + letters]); ++letters) {
        if (letters == kLongestElementName)
            return nullptr;
        lower[letters] = LowerCase(text[name + letters]);
    }
    const Element& element = ElementNamed(std::wstring_view(lower, letters));
    bool notBody = element.kind != Kind::Other && element.kind != Kind::Plaintext;
    return letters != 0 && notBody ? &element : nullptr;
}

// The element of those whose content is no plain body text that the text before `at` is
// inside of, by the nearest of their tags within a way back; null when none is open.
const Element* OpenNotBodyElement(const wchar_t* text, size_t length, size_t at)
{
    for (size_t back = at; back > 0 && at - back < kCutSearch; --back) {
        bool closing = false;
        const Element* element =
            text[back - 1] == L'<' ? NotBodyTag(text, length, back - 1, closing) : nullptr;
        if (element != nullptr)
            return closing ? nullptr : element;
    }
    return nullptr;
}

// One piece's reading: the state it starts from and what it ended with.
struct Piece {
    size_t start = 0;
    size_t end = 0;
    ReadState from;
    ReadState reached;
    size_t length = 0;  // of its text, written from its start
    bool cutShort = false;
};

bool IsTrimmedSpace(wchar_t c)
{
    return c == L' ' || c == L'\n' || c == L'\t';
}

// Moves the pieces' texts together behind the first, without the white space at the whole
// text's ends, in one pass over them. Returns the text's length.
size_t JoinAndTrim(wchar_t* text, std::vector<Piece>& pieces)
{
    size_t first = 0;
    for (; first < pieces.size(); ++first) {
        Piece& piece = pieces[first];
        while (piece.length != 0 && IsTrimmedSpace(text[piece.start])) {
            ++piece.start;
            --piece.length;
        }
        if (piece.length != 0)
            break;
    }
    size_t last = pieces.size();
    for (; last > first; --last) {
        Piece& piece = pieces[last - 1];
        while (piece.length != 0 && IsTrimmedSpace(text[piece.start + piece.length - 1]))
            --piece.length;
        if (piece.length != 0)
            break;
    }
    size_t length = 0;
    for (size_t at = first; at < last; ++at) {
        std::wmemmove(text + length, text + pieces[at].start, pieces[at].length);
        length += pieces[at].length;
    }
    return length;
}

}  // namespace

std::vector<size_t> HtmlCutsFor(const wchar_t* text, size_t length, size_t pieces)
{
    // A guess only: inside a hidden element, a long <pre> or a quoted '>' a place looks the
    // same, which the pieces' check then finds.
    std::vector<size_t> cuts;
    for (size_t piece = 1; piece < pieces; ++piece) {
        size_t from = std::max<size_t>(length / pieces * piece, cuts.empty() ? 1 : cuts.back() + 1);
        size_t to = std::min(length, from + kCutSearch);
        // Whether the text before the place looked at ends after a tag, and inside which
        // element whose content is no body text, followed on from the first place rather than
        // looked back for at each.
        bool afterTag = from < to && AfterATag(text, from);
        const Element* inside = from < to ? OpenNotBodyElement(text, length, from) : nullptr;
        for (size_t at = from; at < to; ++at) {
            if (afterTag && inside == nullptr && InsideAWord(text, at)) {
                cuts.push_back(at);
                break;
            }
            if (text[at] == L'<') {
                afterTag = false;
                bool closing = false;
                const Element* element = NotBodyTag(text, length, at, closing);
                if (element != nullptr && !closing && inside == nullptr)
                    inside = element;
                else if (element != nullptr && closing && element == inside)
                    inside = nullptr;
            } else if (text[at] == L'>') {
                afterTag = true;
            }
        }
    }
    return cuts;
}

bool DecodedHtmlToTextInPieces(wchar_t* text, size_t length, const std::vector<size_t>& cuts,
                               size_t& written)
{
    std::vector<Piece> pieces(cuts.size() + 1);
    for (size_t at = 0; at < pieces.size(); ++at) {
        pieces[at].start = at == 0 ? 0 : cuts[at - 1];
        pieces[at].end = at == cuts.size() ? length : cuts[at];
        // Plain body text: nothing open, no space waiting, the unit before the cut the text's
        // last. Taken before the reading, which writes over it.
        if (at != 0)
            pieces[at].from.lastUnit = text[pieces[at].start - 1];
    }
    RunAtOnce(pieces.size(), [&](size_t at) {
        Piece& piece = pieces[at];
        HtmlReader reader(text + piece.start, piece.end - piece.start, at + 1 == pieces.size(),
                          piece.from);
        piece.length = reader.Read();
        piece.reached = reader.State();
        piece.cutShort = reader.CutShort();
    });
    // The first piece was read from the page's start, so its end is what one reading reaches
    // there; each next piece read what one reading would when it started as that was.
    for (size_t at = 1; at < pieces.size(); ++at) {
        if (pieces[at - 1].cutShort || !(pieces[at - 1].reached == pieces[at].from))
            return false;
    }
    written = JoinAndTrim(text, pieces);
    return true;
}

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
    size_t length = 0;
    HtmlToTextInPlaceInPieces(room, size, 1, length, note);
    return length;
}

size_t HtmlToTextInPlaceInPieces(wchar_t* room, size_t size, size_t pieces, size_t& length,
                                 std::string& note)
{
    size_t units = DecodeHtmlPageInPlace(room, size, note);
    std::vector<size_t> cuts = HtmlCutsFor(room, units, pieces);
    return DecodedHtmlToTextInPieces(room, units, cuts, length) ? cuts.size() + 1 : 0;
}
