#include "RtfToText.h"

#include "RunAtOnce.h"
#include "TextEncoding.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <map>
#include <string_view>
#include <vector>

namespace {

enum class Destination { kBody, kSkipped, kFontTable, kFootnote };

struct GroupState {
    Destination destination = Destination::kBody;
    int unicodeFallback = 1;  // characters that follow \uN as its fallback
    UINT fontCodePage = 0;    // the current font's code page; 0: the document's
    bool hidden = false;      // hidden text (\v) or a tracked deletion (\deleted)

    bool operator==(const GroupState& other) const
    {
        return destination == other.destination && unicodeFallback == other.unicodeFallback &&
               fontCodePage == other.fontCodePage && hidden == other.hidden;
    }
};

// The code page that reads a symbol font's bytes as U+F000 and up, where Windows puts them.
constexpr UINT kSymbolCodePage = 42;

// The control words are views, compared by length first: a document holds thousands of them.
bool IsSkippedDestination(std::string_view word)
{
    static const std::string_view kDestinations[] = {
        "colortbl", "stylesheet", "info",      "pict",      "object",      "objdata",
        "header",   "footer",     "headerl",   "headerr",   "headerf",     "footerl",
        "footerr",  "footerf",    "listtable", "listoverridetable",        "rsidtbl",
        "generator", "xmlnstbl",  "themedata", "datastore", "latentstyles", "fldinst",
        "filetbl",  "revtbl",     "nonshppict", "bkmkstart", "bkmkend",    "xe",
        "tc",       "template",   "colorschememapping",     "mmathPr",     "pgdsctbl",
    };
    for (std::string_view destination : kDestinations) {
        if (word == destination)
            return true;
    }
    return false;
}

// The code page of a font's character set; 0 for the document's own.
UINT CodePageOfCharset(long charset)
{
    static const struct {
        long charset;
        UINT codePage;
    } kCharsets[] = {
        {0, 0},      {1, 0},      {2, kSymbolCodePage},   {77, 10000}, {128, 932},  {129, 949},
        {130, 1361}, {134, 936},  {136, 950},  {161, 1253}, {162, 1254}, {163, 1258},
        {177, 1255}, {178, 1256}, {186, 1257}, {204, 1251}, {222, 874},  {238, 1250},
        {254, 437},  {255, 850},
    };
    for (const auto& known : kCharsets) {
        if (known.charset == charset)
            return known.codePage;
    }
    return 0;
}

wchar_t SymbolOf(std::string_view word)
{
    static const struct {
        std::string_view word;
        wchar_t symbol;
    } kSymbols[] = {
        {"lquote", L'\x2018'},    {"rquote", L'\x2019'}, {"ldblquote", L'\x201C'},
        {"rdblquote", L'\x201D'}, {"bullet", L'\x2022'}, {"endash", L'\x2013'},
        {"emdash", L'\x2014'},    {"tab", L'\t'},        {"cell", L'\t'},
        {"nestcell", L'\t'},      {"emspace", L' '},     {"enspace", L' '},
        {"qmspace", L' '},
    };
    for (const auto& known : kSymbols) {
        if (word == known.word)
            return known.symbol;
    }
    return 0;
}

// Letters and digits as RTF reads them, ASCII only, without a call into the C runtime for each
// character of every control word.
bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

int HexDigit(char c)
{
    if (IsDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A control word's number: '-' or a digit, then digits. Up to nine digits cannot overflow; a
// longer one is read by strtol, which keeps it within a long.
long Number(std::string_view digits)
{
    size_t first = digits[0] == '-' ? 1 : 0;
    if (digits.size() - first > 9)
        return std::strtol(std::string(digits).c_str(), nullptr, 10);
    long number = 0;
    for (size_t at = first; at < digits.size(); ++at)
        number = number * 10 + (digits[at] - '0');
    return first == 1 ? -number : number;
}

// The bullets and dashes of the Symbol and Wingdings fonts, and of the private-use bullets word
// processors write for lists, as the characters a reader sees; other characters stay.
wchar_t ReadableSymbol(wchar_t c)
{
    static const wchar_t kBullets[] = {0xF0B7, 0xF06C, 0xF06E, 0xF071, 0xF075, 0xF076,
                                       0xF09F, 0xF0A7, 0xF0A8, 0xF0D8, 0xE008};
    static const wchar_t kDashes[] = {0xF02D, 0xF0BE};
    if (c < 0xE000 || c > 0xF8FF)
        return c;
    if (std::find(std::begin(kBullets), std::end(kBullets), c) != std::end(kBullets))
        return L'\x2022';
    if (std::find(std::begin(kDashes), std::end(kDashes), c) != std::end(kDashes))
        return L'\x2013';
    return c;
}

// Bytes of the current code page wait in a run until it ends, and a long run is decoded once it
// holds this many and meets a byte below '0', which no double-byte character holds: a large
// plain document then costs no copy of its bytes.
constexpr size_t kLongRun = 1024 * 1024;

// How far into a document read in pieces the state every later piece is read from is taken
// at most (or halfway to the first cut, when that is nearer): far enough past a header and the
// first words, near enough that the pieces start at once. The reading that far is no waste:
// the first piece goes on from there.
constexpr size_t kStateSampledFrom = 64 * 1024;

// Everything the reader carries from one byte of a document to the next but where it reads and
// writes: a piece of a document read from a state writes what one reading of the whole writes
// for it, when one reading has that state where the piece starts.
struct ReaderState {
    std::vector<GroupState> groups = {GroupState()};
    bool groupStart = false;
    bool ignorableDestination = false;  // a \* was read and its control word not yet
    int pendingFallback = 0;
    UINT codePage = 1252;
    std::map<long, UINT> fonts;
    long fontBeingDefined = 0;
    std::string bytes;  // the run of the current code page not yet decoded
    std::wstring footnote;
    std::vector<std::wstring> footnotes;  // waiting for their paragraph's end
    // Whether the body text ends in a tab (which a \row drops): the text before a piece is
    // another piece's, so a piece is given this as a value rather than reading its neighbour.
    bool textEndsInTab = false;
    // The reading stopped inside a control word or \bin data, which its end cut.
    bool cutInside = false;

    bool operator==(const ReaderState& other) const
    {
        return groups == other.groups && groupStart == other.groupStart &&
               ignorableDestination == other.ignorableDestination &&
               pendingFallback == other.pendingFallback && codePage == other.codePage &&
               fonts == other.fonts && fontBeingDefined == other.fontBeingDefined &&
               bytes == other.bytes && footnote == other.footnote &&
               footnotes == other.footnotes && textEndsInTab == other.textEndsInTab &&
               cutInside == other.cutInside;
    }
    bool operator!=(const ReaderState& other) const { return !(*this == other); }

    // Nothing read before waits to be written: a piece read from this state writes no more
    // units than it has read bytes, as a whole reading does.
    bool HoldsNothingBack() const
    {
        return !groupStart && !ignorableDestination && pendingFallback == 0 && bytes.empty() &&
               footnote.empty() && footnotes.empty() && !textEndsInTab && !cutInside;
    }
};

class RtfReader {
public:
    // The text is written over the document as it is read (see RtfToTextInPlace): no character
    // of it stands for less than one byte already read, and nothing behind the reading is
    // looked at again. `written`: the units of text already at `out`, which the reading goes on
    // after. `endsAtCut`: the view ends where another piece of the document starts, not at the
    // document's end.
    RtfReader(std::string_view rtf, wchar_t* out, size_t written, const ReaderState& start,
              bool endsAtCut)
        : rtf_(rtf), text_(out), length_(written), s_(start), endsAtCut_(endsAtCut)
    {
    }

    // The code pages the system could not decode, in the order the reading met them.
    const std::vector<UINT>& Undecodable() const { return undecodable_; }
    size_t Length() const { return length_; }
    size_t At() const { return at_; }
    // The state where the reading ended (or stopped).
    const ReaderState& State() const { return s_; }
    ReaderState TakeState() { return std::move(s_); }
    std::vector<UINT> TakeUndecodable() { return std::move(undecodable_); }

    // Reads on from where the reading stands to the view's end.
    void Read()
    {
        ReadOn();
        if (endsAtCut_) {
            // A run that ends in a byte below '0' decodes the same in two (see kLongRun).
            if (!s_.bytes.empty() && static_cast<unsigned char>(s_.bytes.back()) < 0x30)
                FlushBytes();
            s_.textEndsInTab = length_ != 0 ? text_[length_ - 1] == L'\t' : s_.textEndsInTab;
        } else {
            FlushBytes();
            EndParagraph(false);
        }
    }

    // Reads from where the reading stands up to the first space of body text at or after
    // `from`, before `limit`; true when it stopped after one, its run decoded.
    bool ReadToBodySpace(size_t from, size_t limit)
    {
        stopAtBodySpace_ = true;
        stopFrom_ = from;
        ReadOn(limit);
        stopAtBodySpace_ = false;
        if (!stopped_)
            return false;
        stopped_ = false;
        s_.textEndsInTab = length_ != 0 && text_[length_ - 1] == L'\t';
        return true;
    }

private:
    void ReadOn(size_t limit = std::string_view::npos)
    {
        end_ = std::min(limit, rtf_.size());
        while (at_ < end_) {
            char c = rtf_[at_++];
            if (c == '{' || c == '}')
                s_.ignorableDestination = false;  // a \* counts only in its own group's start
            if (c == '{') {
                FlushBytes();
                s_.groups.push_back(s_.groups.back());
                s_.groupStart = true;
                continue;
            }
            if (c == '}') {
                CloseGroup();
                s_.groupStart = false;
                continue;
            }
            if (c == '\\') {
                ReadControl();
                s_.groupStart = false;
                continue;
            }
            s_.groupStart = false;
            if (c == '\r' || c == '\n')
                continue;
            AppendByte(c);
        }
    }

    GroupState& Group() { return s_.groups.back(); }
    bool Shown() const
    {
        Destination destination = s_.groups.back().destination;
        return !s_.groups.back().hidden &&
               (destination == Destination::kBody || destination == Destination::kFootnote);
    }
    // Text goes to the body or, inside a footnote, to the footnote's text.
    void Emit(std::wstring_view text)
    {
        if (Group().destination == Destination::kFootnote) {
            s_.footnote += text;
        } else {
            std::copy(text.begin(), text.end(), text_ + length_);
            length_ += text.size();
        }
    }

    void DropTrailingTab()
    {
        if (Group().destination == Destination::kFootnote) {
            if (!s_.footnote.empty() && s_.footnote.back() == L'\t')
                s_.footnote.pop_back();
        } else if (length_ != 0 && text_[length_ - 1] == L'\t') {
            --length_;
        }
    }

    void CloseGroup()
    {
        FlushBytes();
        s_.pendingFallback = 0;
        if (s_.groups.size() <= 1)
            return;
        bool endsFootnote = Group().destination == Destination::kFootnote &&
                            s_.groups[s_.groups.size() - 2].destination != Destination::kFootnote;
        s_.groups.pop_back();
        if (endsFootnote) {
            s_.footnotes.push_back(Collapsed(s_.footnote));
            s_.footnote.clear();
        }
    }

    // A footnote's text on one line, its ends trimmed.
    static std::wstring Collapsed(const std::wstring& text)
    {
        std::wstring line;
        for (wchar_t c : text) {
            bool space = c == L' ' || c == L'\n' || c == L'\t';
            if (space && (line.empty() || line.back() == L' '))
                continue;
            line += space ? L' ' : c;
        }
        while (!line.empty() && line.back() == L' ')
            line.pop_back();
        return line;
    }

    // The paragraph's footnotes follow it in brackets, before its line end.
    void EndParagraph(bool lineEnd)
    {
        if (Group().destination == Destination::kFootnote) {
            AppendChar(L' ');
            return;
        }
        FlushBytes();
        for (const std::wstring& note : s_.footnotes) {
            if (!note.empty())
                Emit(L" [" + note + L"]");
        }
        s_.footnotes.clear();
        if (lineEnd)
            AppendChar(L'\n');
    }

    void AppendByte(char c)
    {
        if (s_.pendingFallback > 0) {
            --s_.pendingFallback;
            return;
        }
        if (!Shown())
            return;
        s_.bytes += c;
        if (static_cast<unsigned char>(c) >= 0x30)
            return;
        if (stopAtBodySpace_ && c == ' ' && at_ > stopFrom_ &&
            Group().destination == Destination::kBody) {
            FlushBytes();
            stopped_ = true;
            end_ = at_;  // the reading stops after this token
        } else if (s_.bytes.size() >= kLongRun) {
            FlushBytes();
        }
    }

    void AppendChar(wchar_t c)
    {
        FlushBytes();
        if (Shown()) {
            wchar_t readable = ReadableSymbol(c);
            Emit(std::wstring_view(&readable, 1));
        }
    }

    // Bytes of the current code page become text in runs, so multibyte pairs stay whole.
    void FlushBytes()
    {
        std::string& bytes = s_.bytes;
        if (bytes.empty())
            return;
        UINT codePage = Group().fontCodePage != 0 ? Group().fontCodePage : s_.codePage;
        if (!Decodes(codePage)) {
            if (std::find(undecodable_.begin(), undecodable_.end(), codePage) ==
                undecodable_.end())
                undecodable_.push_back(codePage);
            codePage = 1252;
        }
        // Decoded straight into its place: a code page's text has no more units than bytes.
        bool inFootnote = Group().destination == Destination::kFootnote;
        std::wstring& footnote = s_.footnote;
        size_t start = inFootnote ? footnote.size() : length_;
        if (inFootnote)
            footnote.resize(start + bytes.size());
        wchar_t* out = inFootnote ? &footnote[0] : text_;
        int units = MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()),
                                        out + start, static_cast<int>(bytes.size()));
        size_t end = start + static_cast<size_t>(std::max(units, 0));
        std::transform(out + start, out + end, out + start, ReadableSymbol);
        if (inFootnote)
            footnote.resize(end);
        else
            length_ = end;
        bytes.clear();
    }

    // Whether the system reads `codePage`, asked once for each code page in a row.
    bool Decodes(UINT codePage)
    {
        if (!checked_ || codePage != checkedCodePage_) {
            checked_ = true;
            checkedCodePage_ = codePage;
            checkedDecodes_ = HostText::CodePageDecodes(codePage);
        }
        return checkedDecodes_;
    }

    void ReadControl()
    {
        if (at_ >= rtf_.size()) {
            s_.cutInside = true;
            return;
        }
        char c = rtf_[at_];
        if (c == '\\' || c == '{' || c == '}') {
            ++at_;
            AppendByte(c);
            return;
        }
        if (c == '\'') {
            ++at_;
            if (at_ + 2 <= rtf_.size()) {
                int high = HexDigit(rtf_[at_]);
                int low = HexDigit(rtf_[at_ + 1]);
                char hex[3] = {rtf_[at_], rtf_[at_ + 1], '\0'};
                at_ += 2;
                // Two hex digits, as nearly always; anything else as strtol reads it.
                AppendByte(static_cast<char>(high >= 0 && low >= 0 ? high * 16 + low
                                                                   : std::strtol(hex, nullptr, 16)));
            } else {
                s_.cutInside = true;
            }
            return;
        }
        if (!IsLetter(c)) {
            ++at_;
            ApplySymbol(c);
            return;
        }
        size_t wordStart = at_;
        while (at_ < rtf_.size() && IsLetter(rtf_[at_]))
            ++at_;
        std::string_view word(rtf_.data() + wordStart, at_ - wordStart);
        bool hasNumber = false;
        long number = 0;
        size_t numberStart = at_;
        if (at_ < rtf_.size() && (rtf_[at_] == '-' || IsDigit(rtf_[at_]))) {
            ++at_;
            while (at_ < rtf_.size() && IsDigit(rtf_[at_]))
                ++at_;
            number = Number(rtf_.substr(numberStart, at_ - numberStart));
            hasNumber = true;
        }
        if (at_ < rtf_.size() && rtf_[at_] == ' ')
            ++at_;
        else if (at_ == rtf_.size())
            s_.cutInside = true;  // the word, its number or its space may go on past the end
        Apply(word, hasNumber, number);
    }

    void ApplySymbol(char c)
    {
        switch (c) {
        case '*':
            // The group is left out unless its destination is one this reader knows.
            s_.ignorableDestination = true;
            break;
        case '~':
            AppendChar(L'\x00A0');
            break;
        case '_':
            AppendChar(L'\x2011');
            break;
        case '-':
            AppendChar(L'\x00AD');
            break;
        case '\r':
        case '\n':
            EndParagraph(true);
            break;
        default:
            break;
        }
    }

    void Apply(std::string_view word, bool hasNumber, long number)
    {
        if (Group().destination == Destination::kFontTable) {
            ApplyInFontTable(word, hasNumber, number);
            return;
        }
        bool ignorable = s_.ignorableDestination;
        s_.ignorableDestination = false;
        if (ignorable && word != "footnote") {
            Group().destination = Destination::kSkipped;
        } else if (s_.groupStart && word == "fonttbl") {
            Group().destination = Destination::kFontTable;
        } else if (s_.groupStart && IsSkippedDestination(word)) {
            Group().destination = Destination::kSkipped;
        } else if (word == "footnote") {
            if (Group().destination == Destination::kBody)
                Group().destination = Destination::kFootnote;
        } else if (word == "par" || word == "line" || word == "sect" || word == "page") {
            EndParagraph(true);
        } else if (word == "row" || word == "nestrow") {
            FlushBytes();
            DropTrailingTab();
            EndParagraph(true);
        } else if (wchar_t symbol = SymbolOf(word)) {
            AppendChar(symbol);
        } else if (word == "ansicpg" && hasNumber) {
            FlushBytes();
            s_.codePage = static_cast<UINT>(number);
        } else if (word == "f" && hasNumber) {
            FlushBytes();
            auto font = s_.fonts.find(number);
            Group().fontCodePage = font != s_.fonts.end() ? font->second : 0;
        } else if (word == "v" || word == "deleted") {
            FlushBytes();
            Group().hidden = !hasNumber || number != 0;
        } else if (word == "plain") {
            FlushBytes();
            Group().hidden = false;
        } else if (word == "uc" && hasNumber) {
            Group().unicodeFallback = static_cast<int>(number);
        } else if (word == "u" && hasNumber) {
            AppendChar(static_cast<wchar_t>(number < 0 ? number + 65536 : number));
            s_.pendingFallback = Group().unicodeFallback;
        } else if (word == "bin" && hasNumber && number > 0) {
            size_t left = rtf_.size() - at_;
            if (static_cast<unsigned long>(number) > left)
                s_.cutInside = true;
            at_ += std::min(static_cast<size_t>(number), left);
        }
    }

    // The font table is read for each font's character set, and shows nothing.
    void ApplyInFontTable(std::string_view word, bool hasNumber, long number)
    {
        if (word == "f" && hasNumber)
            s_.fontBeingDefined = number;
        else if (word == "fcharset" && hasNumber)
            s_.fonts[s_.fontBeingDefined] = CodePageOfCharset(number);
    }

    std::string_view rtf_;
    size_t at_ = 0;
    wchar_t* text_;
    size_t length_;
    ReaderState s_;
    bool endsAtCut_;
    bool stopAtBodySpace_ = false;
    bool stopped_ = false;  // at a space of body text, which stopAtBodySpace_ asked for
    size_t stopFrom_ = 0;   // where that space may be first
    size_t end_ = 0;        // where the reading under way stops
    bool checked_ = false;
    UINT checkedCodePage_ = 0;
    bool checkedDecodes_ = false;
    std::vector<UINT> undecodable_;
};

// What reading a piece of a document gave.
struct PieceRead {
    ReaderState end;
    size_t length = 0;
    std::vector<UINT> undecodable;
};

// Reads `rtf`, a piece of a document or the whole, from the state `start`, its text written
// at `out` after the `written` units already there. Its reader is a local object here with all
// of the reading made part of this one function, so that the compiler keeps where the reading
// stands in registers: a reader reached through a pointer reads a fifth slower.
[[gnu::flatten]] PieceRead ReadPiece(std::string_view rtf, wchar_t* out, size_t written,
                                     const ReaderState& start, bool endsAtCut)
{
    RtfReader reader(rtf, out, written, start, endsAtCut);
    reader.Read();
    return PieceRead{reader.TakeState(), reader.Length(), reader.TakeUndecodable()};
}

// Whether the space at `at` is one of text rather than the end of a control word: no
// backslash starts the letters, digits and minus before it.
bool IsTextSpace(std::string_view rtf, size_t at)
{
    // A control word and its number are seldom longer than this; a longer run is text.
    constexpr size_t kLongestWord = 40;
    size_t word = at;
    while (word > 0 && at - word < kLongestWord &&
           (IsLetter(rtf[word - 1]) || IsDigit(rtf[word - 1]) || rtf[word - 1] == '-'))
        --word;
    return word == at || word == 0 || rtf[word - 1] != '\\';
}

// What a reading tells of the code pages it could not decode; empty when none.
std::string NoteOfUndecodable(const std::vector<UINT>& codePages)
{
    std::string note;
    for (UINT codePage : codePages) {
        if (!note.empty())
            note += "; ";
        note += "code page " + std::to_string(codePage);
        note += " cannot be decoded on this system: its bytes read in code page 1252";
    }
    return note;
}

}  // namespace

bool RtfToText(const std::string& rtf, std::wstring& text, std::string& note)
{
    note.clear();
    if (rtf.compare(0, 5, "{\\rtf") != 0)
        return false;
    std::wstring room(rtf.size(), L'\0');
    std::memcpy(reinterpret_cast<char*>(&room[0]) + rtf.size(), rtf.data(), rtf.size());
    size_t length = 0;
    RtfToTextInPlace(&room[0], rtf.size(), length, note);
    room.resize(length);
    text = std::move(room);
    return true;
}

bool RtfToTextInPlace(wchar_t* room, size_t size, size_t& length, std::string& note)
{
    note.clear();
    std::string_view rtf(reinterpret_cast<const char*>(room) + size, size);
    if (rtf.compare(0, 5, "{\\rtf") != 0)
        return false;
    PieceRead whole = ReadPiece(rtf, room, 0, ReaderState(), false);
    length = whole.length;
    note = NoteOfUndecodable(whole.undecodable);
    return true;
}

std::vector<size_t> RtfCutsFor(std::string_view rtf, size_t pieces)
{
    std::vector<size_t> cuts;
    for (size_t piece = 1; piece < pieces; ++piece) {
        size_t from = std::max(rtf.size() / pieces * piece, cuts.empty() ? 0 : cuts.back());
        size_t before = rtf.size() / pieces * (piece + 1);
        for (size_t at = rtf.find(' ', from); at < before && at + 1 < rtf.size();
             at = rtf.find(' ', at + 1)) {
            if (IsTextSpace(rtf, at)) {
                cuts.push_back(at + 1);
                break;
            }
        }
    }
    return cuts;
}

RtfPieces RtfToTextInPieces(wchar_t* room, size_t size, std::vector<size_t>& cuts,
                            size_t& length, std::string& note)
{
    note.clear();
    const char* bytes = reinterpret_cast<const char*>(room) + size;
    if (std::string_view(bytes, size).compare(0, 5, "{\\rtf") != 0)
        return RtfPieces::kNotRtf;
    // The start of the document, its header and font table, is read as one reading reads it,
    // up to a space of its body text a way into the body: the state there is what every later
    // piece is read from. Not the first space of the body: a word processor's first words
    // often stand outside the groups that every later run of text stands in. A space where
    // the state holds something back (a footnote waiting for its paragraph's end) is passed
    // for the next. Cuts the start reaches are dropped.
    RtfReader first(std::string_view(bytes, size), room, 0, ReaderState(), false);
    bool started = !cuts.empty() &&
                   first.ReadToBodySpace(std::min(cuts.front() / 2, kStateSampledFrom),
                                         cuts.back());
    while (started && !first.State().HoldsNothingBack())
        started = first.ReadToBodySpace(first.At(), cuts.back());
    cuts.erase(cuts.begin(), std::upper_bound(cuts.begin(), cuts.end(), first.At()));
    std::vector<UINT> undecodable = first.Undecodable();
    // The code pages a later reading could not decode, after those told before, each once.
    auto tell = [&undecodable](const std::vector<UINT>& codePages) {
        for (UINT codePage : codePages) {
            if (std::find(undecodable.begin(), undecodable.end(), codePage) == undecodable.end())
                undecodable.push_back(codePage);
        }
    };
    if (!started || cuts.empty()) {
        cuts.clear();
        PieceRead rest = ReadPiece(std::string_view(bytes + first.At(), size - first.At()), room,
                                   first.Length(), first.State(), false);
        length = rest.length;
        tell(rest.undecodable);
        note = NoteOfUndecodable(undecodable);
        return RtfPieces::kAsOne;
    }
    // Each piece's bytes are moved to the end of its own range of units, in piece order (each
    // moves towards the block's start, past no later piece's bytes), so that each is read in
    // place as a whole document is. The first piece's bytes not yet read move too.
    const ReaderState start = first.State();
    std::vector<size_t> starts = {first.At()};
    starts.insert(starts.end(), cuts.begin(), cuts.end());
    starts.push_back(size);
    const size_t pieces = starts.size() - 1;
    std::vector<std::string_view> views(pieces);
    for (size_t piece = 0; piece < pieces; ++piece) {
        size_t left = starts[piece + 1] - starts[piece];
        char* moved = reinterpret_cast<char*>(room + starts[piece + 1]) - left;
        std::memmove(moved, bytes + starts[piece], left);
        views[piece] = std::string_view(moved, left);
    }
    // The first piece goes on from the start's text and state; each later one is read from
    // that state too, its text written from its range's start.
    std::vector<PieceRead> reads(pieces);
    RunAtOnce(pieces, [&](size_t piece) {
        reads[piece] = ReadPiece(views[piece], piece == 0 ? room : room + starts[piece],
                                 piece == 0 ? first.Length() : 0, start, piece + 1 < pieces);
    });
    // Each piece holds what one reading writes there when the state one reading had at its
    // start (the previous piece's end, the previous pieces holding) is the state it was read
    // from.
    length = reads[0].length;
    tell(reads[0].undecodable);
    for (size_t piece = 1; piece < pieces; ++piece) {
        if (reads[piece - 1].end != start)
            return RtfPieces::kReadAgain;
        std::wmemmove(room + length, room + starts[piece], reads[piece].length);
        length += reads[piece].length;
        tell(reads[piece].undecodable);
    }
    note = NoteOfUndecodable(undecodable);
    return RtfPieces::kInPieces;
}

bool RtfToTextInPlaceInPieces(wchar_t* room, size_t size, size_t pieces, size_t& length,
                              std::string& note, size_t& held)
{
    std::vector<size_t> cuts =
        RtfCutsFor(std::string_view(reinterpret_cast<const char*>(room) + size, size), pieces);
    RtfPieces read = RtfToTextInPieces(room, size, cuts, length, note);
    held = read == RtfPieces::kInPieces ? cuts.size() + 1 : read == RtfPieces::kReadAgain ? 0 : 1;
    return read != RtfPieces::kNotRtf;
}
