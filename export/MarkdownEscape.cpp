#include "MarkdownEscape.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "framework/CodePageTables.h"
#include "framework/MultiByteStep.h"

namespace {

constexpr size_t kNone = static_cast<size_t>(-1);
// The source is handed on once it holds this much after a line, or four times as much inside
// a long one; a piece may pass that by one character's escape or indentation.
constexpr size_t kPieceUnits = 16 * 1024;
constexpr size_t kLongestPiece = 4 * kPieceUnits + 64;

// What an ASCII character may start or end in CommonMark's inline text, wherever it stands.
enum InlineRule : uint8_t {
    kPlain,              // never markup
    kCodeSpan,           // ` opens a code span with any later run of as many: always escaped
    kEscapeCharacter,    // \ escapes the ASCII punctuation after it; a hard break at a line's end
    kEmphasis,           // * opens or closes emphasis unless white space is on both sides
    kWordEmphasis,       // _ the same, and inert inside a word
    kLinkTextEnd,        // ] ends a link's text before "(" or "[", a definition's label before ":"
    kTagStart,           // < opens raw HTML or an autolink that a ">" on the line closes
    kReference,          // & opens a character reference that a ";" closes
    kTableCell,          // | separates a table's cells: markup only in a delimiter row
};

constexpr std::array<InlineRule, 128> kInlineRules = [] {
    std::array<InlineRule, 128> rules{};
    rules['`'] = kCodeSpan;
    rules['\\'] = kEscapeCharacter;
    rules['*'] = kEmphasis;
    rules['_'] = kWordEmphasis;
    rules[']'] = kLinkTextEnd;
    rules['<'] = kTagStart;
    rules['&'] = kReference;
    rules['|'] = kTableCell;
    return rules;
}();

// The units a walk must stop at: ASCII characters that may be markup wherever they stand.
// Every other unit of a line is copied as it stands, in runs.
constexpr std::array<bool, 256> kStopUnits = [] {
    std::array<bool, 256> stops{};
    for (size_t c = 0; c < kInlineRules.size(); ++c)
        stops[c] = kInlineRules[c] != kPlain;
    return stops;
}();

// The same with the line ends and NUL, for the walk that finds a line's end: converted text
// writes a NUL as a space, and leaves out U+FEFF, which is a stop too.
constexpr std::array<bool, 256> kStopUnitsAndLineEnds = [] {
    std::array<bool, 256> stops = kStopUnits;
    stops['\r'] = true;
    stops['\n'] = true;
    stops['\0'] = true;
    return stops;
}();

bool IsStopOrLineEnd(char unit) { return kStopUnitsAndLineEnds[static_cast<unsigned char>(unit)]; }
bool IsStopOrLineEnd(wchar_t unit)
{
    return unit < 0x80 ? kStopUnitsAndLineEnds[unit] : unit == 0xFEFF;
}

// The same for two bytes at once, read together as a 16-bit index: one look for a pair, and
// the same answer whichever byte the index takes first.
constexpr std::array<bool, 65536> kPairsWithAStop = [] {
    std::array<bool, 65536> pairs{};
    for (size_t pair = 0; pair < pairs.size(); ++pair)
        pairs[pair] = kStopUnitsAndLineEnds[pair & 0xFF] || kStopUnitsAndLineEnds[pair >> 8];
    return pairs;
}();

// Whether any of the four units from `units` is a stop unit or a line end.
bool AnyStopOrLineEnd(const char* units)
{
    uint32_t four;
    std::memcpy(&four, units, 4);
    return kPairsWithAStop[four & 0xFFFF] | kPairsWithAStop[four >> 16];
}
bool AnyStopOrLineEnd(const wchar_t* units)
{
    return IsStopOrLineEnd(units[0]) | IsStopOrLineEnd(units[1]) | IsStopOrLineEnd(units[2]) |
           IsStopOrLineEnd(units[3]);
}

// What flanking sees beside a run of "*" or "_". Characters outside ASCII that are not letters
// or digits (a no-break space, "«") may be white space or punctuation to CommonMark: they count
// as neither space nor word, so a run beside them is always escaped.
enum Neighbour : uint8_t { kSpace, kPunctuation, kWord, kOther };

bool IsAsciiPunctuation(int c)
{
    return (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') ||
           (c >= '{' && c <= '~');
}

bool IsAsciiLetter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiDigit(int c) { return c >= '0' && c <= '9'; }
bool IsAsciiHexDigit(int c)
{
    return IsAsciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool IsSpaceOrTab(int c) { return c == ' ' || c == '\t'; }

// A character that may follow "<" in an HTML tag, a declaration, or the scheme or the address
// of an autolink.
bool MayFollowTagStart(int c)
{
    if (IsAsciiLetter(c) || IsAsciiDigit(c))
        return true;
    for (const char* p = "/!?.#$%&'*+=^_`{|}~-"; *p != '\0'; ++p)
        if (c == *p)
            return true;
    return false;
}

// Whether a byte of the code page may start a character of two, or the code page is unknown.
bool IsDoubleByte(UINT codePage)
{
    const CodePageTables* tables = CodePageTablesOf(codePage);
    return tables == nullptr || tables->doubleByte;
}

// One line of text, walked a character at a time: a double-byte character of the ANSI code
// page is one character, so its trail byte is never read as ASCII.
template <class Char>
class Line;

template <>
class Line<char> {
public:
    // `doubleByte` is IsDoubleByte(codePage), asked once for the whole text.
    Line(std::string_view text, UINT codePage, bool doubleByte)
        : text_(text), codePage_(codePage), doubleByte_(doubleByte)
    {
    }
    size_t size() const { return text_.size(); }
    const char* data() const { return text_.data(); }
    size_t Next(size_t at) const
    {
        return at + (doubleByte_ ? CharacterLengthAt(text_, at, codePage_) : 1);
    }
    // Where the run of units from `at` that need no look ends, at `limit` at the latest: each
    // of its units is a character of its own. Units before `plainUntil` are known to need none.
    // A double-byte code page is walked character by character instead.
    size_t PlainRunEnd(size_t at, size_t limit, size_t plainUntil) const
    {
        if (doubleByte_)
            return at;
        if (at < plainUntil)
            return std::min(plainUntil, limit);
        while (at < limit && !kStopUnits[static_cast<unsigned char>(text_[at])])
            ++at;
        return at;
    }
    // Where a long run may be cut, from `at` on: anywhere, each byte being a character.
    size_t CutOfRun(size_t at, size_t) const { return at; }
    // The ASCII character at `at`, -1 for any other or past the end. Only a character's first
    // byte is ever asked for, or the byte after an ASCII character.
    int Ascii(size_t at) const
    {
        if (at >= text_.size())
            return -1;
        auto byte = static_cast<unsigned char>(text_[at]);
        return byte < 0x80 ? byte : -1;
    }
    bool IsLetterOrDigit(size_t at) const
    {
        wchar_t wide[2];
        int units = MultiByteToWideChar(codePage_, 0, text_.data() + at,
                                        static_cast<int>(Next(at) - at), wide, 2);
        return units == 1 && IsCharAlphaNumericW(wide[0]);
    }

private:
    std::string_view text_;
    UINT codePage_;
    bool doubleByte_;  // only then is a lead byte looked for
};

template <>
class Line<wchar_t> {
public:
    explicit Line(std::wstring_view text) : text_(text) {}
    size_t size() const { return text_.size(); }
    const wchar_t* data() const { return text_.data(); }
    size_t Next(size_t at) const { return at + 1; }
    size_t PlainRunEnd(size_t at, size_t limit, size_t plainUntil) const
    {
        if (at < plainUntil)
            return std::min(plainUntil, limit);
        while (at < limit && !(text_[at] < 0x80 && kStopUnits[text_[at]]))
            ++at;
        return at;
    }
    // Before an ASCII unit, which ends any pair and any letter's marks; `end` if there is none.
    size_t CutOfRun(size_t at, size_t end) const
    {
        while (at < end && text_[at] >= 0x80)
            ++at;
        return at;
    }
    int Ascii(size_t at) const
    {
        return at < text_.size() && text_[at] < 0x80 ? static_cast<int>(text_[at]) : -1;
    }
    // A lone half of a surrogate pair is neither.
    bool IsLetterOrDigit(size_t at) const { return IsCharAlphaNumericW(text_[at]) != FALSE; }

private:
    std::wstring_view text_;
};

template <class Char>
Neighbour NeighbourAt(const Line<Char>& line, size_t at)
{
    int c = line.Ascii(at);
    if (c < 0)
        return line.IsLetterOrDigit(at) ? kWord : kOther;
    if (IsSpaceOrTab(c))
        return kSpace;
    if (IsAsciiLetter(c) || IsAsciiDigit(c))
        return kWord;
    return IsAsciiPunctuation(c) ? kPunctuation : kOther;
}

// The buffer every source is built in, kept for the life of the module: an allocation for each
// text of each page costs more under Wine's heap than the escaping itself. The module runs on
// one thread, and one source is built at a time.
template <class Char>
std::basic_string<Char>& SourceBuffer()
{
    static std::basic_string<Char> buffer;
    return buffer;
}

// The escaped source as it grows, in a room that is handed on in pieces: to a writer, from the
// module's buffer, which is sized once for a piece and grows only for a longer one; or into a
// file that takes the source as it stands, in the file's own buffer (CStdioFile::Reserve), so
// that no copy is made between. Such a file takes a piece cut anywhere.
template <class Char>
class Source {
public:
    explicit Source(const MarkdownWrite<Char>& write)
        : write_(&write), buffer_(SourceBuffer<Char>())
    {
        if (buffer_.size() < kLongestPiece)
            buffer_.resize(kLongestPiece);
        units_ = &buffer_[0];
        room_ = buffer_.size();
    }
    // Bytes with CR LF line ends.
    explicit Source(CStdioFile& file) : file_(&file), buffer_(SourceBuffer<Char>()), crLf_(true) {}
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;
    void Put(Char c)
    {
        Room(1);
        units_[size_++] = c;
    }
    void Put(const Char* units, size_t count)
    {
        Room(count);
        std::copy_n(units, count, units_ + size_);
        size_ += count;
    }
    // A line's end, after the "\" of a hard break when `hardBreak`. The units go through a
    // pointer of its own, so that the source's fields are not read again after each.
    void PutLineEnd(bool hardBreak)
    {
        Room(3);
        Char* out = units_ + size_;
        if (hardBreak)
            *out++ = static_cast<Char>('\\');
        if (crLf_)
            *out++ = static_cast<Char>('\r');
        *out++ = static_cast<Char>('\n');
        size_ = static_cast<size_t>(out - units_);
    }
    void PutAscii(const char* ascii)
    {
        for (; *ascii != '\0'; ++ascii)
            Put(static_cast<Char>(*ascii));
    }
    // Where the next unit goes, with room for `count` units: what is put there is the source's
    // only once Took says so, and anything else put before that writes over it.
    Char* Spare(size_t count)
    {
        Room(count);
        return units_ + size_;
    }
    void Took(size_t count) { size_ += count; }
    // Called before an ASCII character of the text, or after a line: nothing that the encoder
    // must see whole (a double-byte character, a pair, a letter and its marks) spans the cut.
    void MayHandOn(size_t atLeast)
    {
        if (size_ >= atLeast)
            HandOn();
    }
    void HandOn()
    {
        if (file_ == nullptr) {
            if (size_ > 0)
                (*write_)(std::basic_string_view<Char>(units_, size_));
        } else if (room_ > 0 && !scratch_) {
            file_->Commit(size_);
            room_ = 0;
        }
        size_ = 0;
    }

private:
    void Room(size_t count)
    {
        if (room_ - size_ < count)
            MoreRoom(count);
    }
    void MoreRoom(size_t count)
    {
        // Only a source of bytes goes into a file as it stands.
        if constexpr (std::is_same_v<Char, char>) {
            if (file_ != nullptr) {
                MoreFileRoom(count);
                return;
            }
        }
        buffer_.resize(std::max(2 * buffer_.size(), size_ + count));
        units_ = &buffer_[0];
        room_ = buffer_.size();
    }
    void MoreFileRoom(size_t count)
    {
        HandOn();
        room_ = std::max(count, kLongestPiece);
        units_ = file_->Reserve(room_);
        // A file that failed takes nothing more: the source goes on in the buffer, unwritten.
        scratch_ = units_ == nullptr;
        if (scratch_) {
            if (buffer_.size() < room_)
                buffer_.resize(room_);
            units_ = &buffer_[0];
        }
    }

    const MarkdownWrite<Char>* write_ = nullptr;
    CStdioFile* file_ = nullptr;
    std::basic_string<Char>& buffer_;
    Char* units_ = nullptr;
    size_t size_ = 0;
    size_t room_ = 0;
    bool crLf_ = false;
    bool scratch_ = false;
};

// Where a line stands, which decides what it can open and how its ends read.
struct LinePlace {
    bool heading;         // the text of an ATX heading: no block starts, no hard break
    bool paragraphStart;  // the first line of a paragraph: a setext underline needs one before
    bool hardBreakAfter;  // the line ends in a hard break, its "\" right after the text
    size_t plainUntil;    // no unit before it needs a look (one byte a character, or UTF-16)
};

// Where the one escape a block start needs goes on a line that opens with no indentation, or
// kNone. A bullet, a heading, a quote or a fence would start a block; a line of "=" or "-"
// would underline the paragraph's lines above it into a heading, a line of three "*", "-" or
// "_" would be a rule. An ordered list's marker is escaped at its "." or ")".
template <class Char>
size_t BlockStartEscape(const Line<Char>& line, bool paragraphStart)
{
    int first = line.Ascii(0);
    auto spaceOrEnd = [&](size_t at) { return at >= line.size() || IsSpaceOrTab(line.Ascii(at)); };
    // The whole line is `mark`, spaces and tabs, with `mark` at least `least` times (and with
    // no space before the end of the marks when `contiguous`).
    auto onlyMarks = [&](int mark, size_t least, bool contiguous) {
        size_t marks = 0;
        bool spaceSeen = false;
        for (size_t at = 0; at < line.size(); ++at) {
            int c = line.Ascii(at);
            if (c == mark && !(contiguous && spaceSeen))
                ++marks;
            else if (IsSpaceOrTab(c))
                spaceSeen = true;
            else
                return false;
        }
        return marks >= least;
    };
    switch (first) {
    case '#': {
        size_t hashes = 0;
        while (line.Ascii(hashes) == '#')
            ++hashes;
        return hashes <= 6 && spaceOrEnd(hashes) ? 0 : kNone;
    }
    case '>':
        return 0;
    case '~':
        return line.Ascii(1) == '~' && line.Ascii(2) == '~' ? 0 : kNone;
    case '+':
        return spaceOrEnd(1) ? 0 : kNone;
    case '*':
    case '-':
    case '_':
        if (first != '_' && spaceOrEnd(1))
            return 0;
        if (onlyMarks(first, 3, false))
            return 0;
        return first == '-' && !paragraphStart && onlyMarks('-', 1, true) ? 0 : kNone;
    case '=':
        return !paragraphStart && onlyMarks('=', 1, true) ? 0 : kNone;
    default:
        break;
    }
    size_t digits = 0;
    while (digits < 10 && IsAsciiDigit(line.Ascii(digits)))
        ++digits;
    int marker = line.Ascii(digits);
    if (digits >= 1 && digits <= 9 && (marker == '.' || marker == ')') && spaceOrEnd(digits + 1))
        return digits;
    return kNone;
}

// A line of "|", "-", ":", spaces and tabs with a "|" and a "-" would make the paragraph's line
// above it a table's header where tables are read: its "|"s are escaped.
template <class Char>
bool IsTableDelimiterRow(const Line<Char>& line)
{
    bool pipe = false;
    bool dash = false;
    for (size_t at = 0; at < line.size(); ++at) {
        int c = line.Ascii(at);
        pipe = pipe || c == '|';
        dash = dash || c == '-';
        if (c != '|' && c != '-' && c != ':' && !IsSpaceOrTab(c))
            return false;
    }
    return pipe && dash;
}

// Whether the "&" at `at` opens a character reference: a name of letters and digits, "#" and
// up to seven digits, or "#x" and up to six hex digits, then ";".
template <class Char>
bool OpensCharacterReference(const Line<Char>& line, size_t at)
{
    size_t p = at + 1;
    size_t least = 1;
    size_t most = 32;
    bool (*isNamePart)(int) = [](int c) { return IsAsciiLetter(c) || IsAsciiDigit(c); };
    if (line.Ascii(p) == '#') {
        ++p;
        most = 7;
        isNamePart = IsAsciiDigit;
        if (line.Ascii(p) == 'x' || line.Ascii(p) == 'X') {
            ++p;
            most = 6;
            isNamePart = IsAsciiHexDigit;
        }
    } else if (!IsAsciiLetter(line.Ascii(p))) {
        return false;
    }
    size_t count = 0;
    while (count <= most && isNamePart(line.Ascii(p + count)))
        ++count;
    return count >= least && count <= most && line.Ascii(p + count) == ';';
}

// Facts of the whole line that single characters are escaped by: where its last ">" is (a "<"
// before it may open a tag or an autolink) and where a heading's closing run of "#"s starts.
struct LineFacts {
    size_t lastGreater = kNone;
    size_t closingHashes = kNone;
};

template <class Char>
LineFacts FactsOf(const Line<Char>& line)
{
    LineFacts facts;
    size_t run = kNone;  // the run of "#"s that the walk is in, or has just left for spaces
    bool runAfterSpace = false;
    bool inRun = false;
    bool spaceBefore = true;
    for (size_t at = 0; at < line.size(); at = line.Next(at)) {
        int c = line.Ascii(at);
        if (c == '>')
            facts.lastGreater = at;
        if (c == '#') {
            if (!inRun) {
                run = at;
                runAfterSpace = spaceBefore;
                inRun = true;
            }
        } else if (IsSpaceOrTab(c)) {
            // Spaces may follow a closing run; anything else ends its chance.
            inRun = false;
        } else {
            run = kNone;
            inRun = false;
        }
        spaceBefore = IsSpaceOrTab(c);
    }
    if (run != kNone && runAfterSpace)
        facts.closingHashes = run;
    return facts;
}

template <class Char>
void PutIndentation(const Line<Char>& line, size_t end, Source<Char>& source)
{
    size_t column = 0;
    for (size_t at = 0; at < end; ++at) {
        size_t next = line.Ascii(at) == '\t' ? (column / 4 + 1) * 4 : column + 1;
        for (; column < next; ++column) {
            source.PutAscii("&nbsp;");
            source.MayHandOn(kPieceUnits * 4);
        }
    }
}

// Writes one line's text, escaped, without its line end.
template <class Char>
void EscapeLine(const Line<Char>& line, const LinePlace& place, Source<Char>& source)
{
    size_t start = 0;
    if (!place.heading)
        while (IsSpaceOrTab(line.Ascii(start)))
            ++start;
    PutIndentation(line, start, source);
    // The source holds ";" of "&nbsp;" before an indented line's text and "\" after a line
    // that ends in a hard break: flanking sees punctuation there, not a line's edge.
    const Neighbour lineStart = start > 0 ? kPunctuation : kSpace;
    const Neighbour lineEnd = place.hardBreakAfter ? kPunctuation : kSpace;
    const bool opensBlock = !place.heading && start == 0;
    const size_t blockEscape = opensBlock ? BlockStartEscape(line, place.paragraphStart) : kNone;
    const bool tableRow = opensBlock && IsTableDelimiterRow(line);
    // Only a heading and a "<" need them.
    LineFacts facts;
    bool factsKnown = false;
    auto knownFacts = [&]() -> const LineFacts& {
        if (!factsKnown)
            facts = FactsOf(line);
        factsKnown = true;
        return facts;
    };
    const size_t closingHashes = place.heading ? knownFacts().closingHashes : kNone;
    // Runs end at the escapes that the line's start and a heading's end need.
    auto runLimit = [&](size_t at) {
        size_t limit = line.size();
        for (size_t escapeAt : {blockEscape, closingHashes})
            if (escapeAt >= at && escapeAt < limit)
                limit = escapeAt;
        return limit;
    };

    size_t previous = kNone;  // the character before, if on this line
    for (size_t at = start; at < line.size();) {
        size_t runEnd = line.PlainRunEnd(at, runLimit(at), place.plainUntil);
        if (runEnd > at) {
            if (runEnd - at > kPieceUnits)
                runEnd = line.CutOfRun(at + kPieceUnits, runEnd);
            source.Put(line.data() + at, runEnd - at);
            source.MayHandOn(kPieceUnits * 4);
            previous = runEnd - 1;
            at = runEnd;
            continue;
        }
        int c = line.Ascii(at);
        size_t next = line.Next(at);
        if (c < 0) {
            source.Put(line.data() + at, next - at);
            previous = at;
            at = next;
            continue;
        }
        source.MayHandOn(kPieceUnits * 4);
        bool escape = at == blockEscape || at == closingHashes;
        switch (kInlineRules[c]) {
        case kPlain:
            break;
        case kCodeSpan:
            escape = true;
            break;
        case kEscapeCharacter:
            escape = escape || IsAsciiPunctuation(line.Ascii(next)) ||
                     (next >= line.size() && place.hardBreakAfter);
            break;
        case kEmphasis:
        case kWordEmphasis: {
            size_t runEnd = at;
            while (line.Ascii(runEnd) == c)
                ++runEnd;
            Neighbour before = previous == kNone ? lineStart : NeighbourAt(line, previous);
            Neighbour after = runEnd >= line.size() ? lineEnd : NeighbourAt(line, runEnd);
            bool inert = (before == kSpace && after == kSpace) ||
                         (c == '_' && before == kWord && after == kWord);
            for (size_t i = at; i < runEnd; ++i) {
                source.MayHandOn(kPieceUnits * 4);
                if (!inert || i == blockEscape)
                    source.Put(static_cast<Char>('\\'));
                source.Put(static_cast<Char>(c));
            }
            previous = runEnd - 1;
            at = runEnd;
            continue;
        }
        case kLinkTextEnd: {
            int after = line.Ascii(next);
            escape = escape || after == '(' || after == '[' || after == ':';
            break;
        }
        case kTagStart: {
            int after = line.Ascii(next);
            bool htmlBlock = opensBlock && at == 0 &&
                             (IsAsciiLetter(after) || after == '/' || after == '!' || after == '?');
            escape = escape || (MayFollowTagStart(after) &&
                                (htmlBlock || (knownFacts().lastGreater != kNone &&
                                               knownFacts().lastGreater > at)));
            break;
        }
        case kReference:
            escape = escape || OpensCharacterReference(line, at);
            break;
        case kTableCell:
            escape = escape || tableRow;
            break;
        }
        if (escape)
            source.Put(static_cast<Char>('\\'));
        source.Put(static_cast<Char>(c));
        previous = at;
        at = next;
    }
}

bool IsLineEnd(wchar_t unit) { return unit == L'\r' || unit == L'\n'; }

// Copies units from `from` to `out`, `count` at most, while none is a stop unit or a line end,
// and returns how many it copied: four a step, for a stop is rare, looked at a pair at a time
// where units are bytes. A step may put up to three more units, after the stop, within `count`.
template <class Char>
size_t CopyPlainUnits(const Char* from, size_t count, Char* out)
{
    size_t at = 0;
    for (; count - at >= 4; at += 4) {
        std::memcpy(out + at, from + at, 4 * sizeof(Char));
        if (AnyStopOrLineEnd(from + at))
            break;
    }
    for (; at < count && !IsStopOrLineEnd(from[at]); ++at)
        out[at] = from[at];
    return at;
}

template <class Char>
size_t AfterLineEnd(std::basic_string_view<Char> text, size_t lineEnd)
{
    if (lineEnd >= text.size())
        return text.size();
    return text[lineEnd] == '\r' && lineEnd + 1 < text.size() && text[lineEnd + 1] == '\n'
               ? lineEnd + 2
               : lineEnd + 1;
}

// A line of spaces and tabs, or of units that the file writes as nothing or as a space.
bool IsBlankUnit(char unit) { return unit == ' ' || unit == '\t'; }
bool IsBlankUnit(wchar_t unit)
{
    return unit == L' ' || unit == L'\t' || unit == L'\0' || unit == 0xFEFF;
}

// Whether the line that starts at `at` is blank; the text's end counts as one.
template <class Char>
bool IsBlankLineAt(std::basic_string_view<Char> text, size_t at)
{
    while (at < text.size() && IsBlankUnit(text[at]))
        ++at;
    return at >= text.size() || IsLineEnd(static_cast<wchar_t>(text[at]));
}

// Walks the text's lines, CR LF, LF and a lone CR each a line end, as a renderer reads them.
// Most lines hold no unit that may be markup and open with a letter or a character outside
// ASCII, so with no indentation and no block start: such a line is its own source, copied into
// the source in the same walk that finds its end. `escapeLine` writes any other line that is
// not blank; a blank one is written as an empty line. Lines over a piece go the full way, so
// that their pieces are cut where the escaping cuts them.
template <class Char, class EscapeOne>
void EscapeLines(std::basic_string_view<Char> text, Source<Char>& source, EscapeOne escapeLine)
{
    bool previousBlank = true;
    bool blank = IsBlankLineAt(text, 0);
    for (size_t at = 0; at < text.size();) {
        size_t most = std::min(text.size() - at, kPieceUnits + 1);
        size_t plain = CopyPlainUnits(text.data() + at, most, source.Spare(most));
        size_t end = at + plain;
        while (end < text.size() && !IsLineEnd(static_cast<wchar_t>(text[end])))
            ++end;
        size_t nextAt = AfterLineEnd(text, end);
        bool nextBlank = IsBlankLineAt(text, nextAt);
        if (!blank) {
            int first = static_cast<int>(text[at]);
            if (end - at == plain && plain <= kPieceUnits && (first >= 0x80 || first < 0 ||
                                                               IsAsciiLetter(first)))
                source.Took(plain);
            else
                escapeLine(text.substr(at, end - at),
                           LinePlace{false, previousBlank, !nextBlank, plain});
        }
        source.PutLineEnd(!blank && !nextBlank);
        source.MayHandOn(kPieceUnits);
        previousBlank = blank;
        blank = nextBlank;
        at = nextAt;
    }
    source.HandOn();
}

// A heading's text. Most titles hold no unit that may be markup, no line end and no "#" that
// could close the heading: such a title is its own source.
void PutHeading(std::string_view title, UINT codePage, Source<char>& source)
{
    if (title.size() <= kPieceUnits &&
        CopyPlainUnits(title.data(), title.size(), source.Spare(title.size())) == title.size() &&
        title.find('#') == std::string_view::npos) {
        source.Took(title.size());
        return;
    }
    // A heading is one line: each line end, CR LF included, reads as one space. Titles are
    // short, and the copy's buffer is kept too.
    static std::string oneLine;
    oneLine.clear();
    for (size_t at = 0; at < title.size(); ++at) {
        if (title[at] == '\r' && at + 1 < title.size() && title[at + 1] == '\n')
            continue;
        oneLine.push_back(IsLineEnd(static_cast<wchar_t>(title[at])) ? ' ' : title[at]);
    }
    EscapeLine(Line<char>(oneLine, codePage, IsDoubleByte(codePage)),
               LinePlace{true, true, false, 0}, source);
}

void PutParagraphs(std::string_view text, UINT codePage, Source<char>& source)
{
    const bool doubleByte = IsDoubleByte(codePage);
    EscapeLines(text, source, [&](std::string_view line, const LinePlace& place) {
        EscapeLine(Line<char>(line, codePage, doubleByte), place, source);
    });
}

}  // namespace

void EscapeMarkdownHeading(std::string_view title, UINT codePage,
                           const MarkdownWrite<char>& write)
{
    Source<char> source(write);
    PutHeading(title, codePage, source);
    source.HandOn();
}

void EscapeMarkdownHeading(std::string_view title, UINT codePage, CStdioFile& file)
{
    Source<char> source(file);
    PutHeading(title, codePage, source);
    source.HandOn();
}

void EscapeMarkdownParagraphs(std::string_view text, UINT codePage,
                              const MarkdownWrite<char>& write)
{
    Source<char> source(write);
    PutParagraphs(text, codePage, source);
}

void EscapeMarkdownParagraphs(std::string_view text, UINT codePage, CStdioFile& file)
{
    Source<char> source(file);
    PutParagraphs(text, codePage, source);
}

size_t EscapeMarkdownParagraphs(std::wstring_view text, const MarkdownWrite<wchar_t>& write)
{
    Source<wchar_t> source(write);
    std::wstring cleaned;
    EscapeLines(text, source, [&](std::wstring_view line, const LinePlace& place) {
        if (line.find(L'\0') == std::wstring_view::npos &&
            line.find(static_cast<wchar_t>(0xFEFF)) == std::wstring_view::npos) {
            EscapeLine(Line<wchar_t>(line), place, source);
            return;
        }
        cleaned.clear();
        for (wchar_t unit : line)
            if (unit != 0xFEFF)
                cleaned.push_back(unit == L'\0' ? L' ' : unit);
        // Without its byte order marks the line's units stand elsewhere.
        LinePlace cleanedPlace = place;
        cleanedPlace.plainUntil = 0;
        EscapeLine(Line<wchar_t>(cleaned), cleanedPlace, source);
    });
    // Those on blank lines too, which are written as nothing.
    return static_cast<size_t>(std::count(text.begin(), text.end(), L'\0'));
}
