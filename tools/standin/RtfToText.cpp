#include "RtfToText.h"

#include "TextEncoding.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <map>
#include <set>
#include <string_view>
#include <vector>

namespace {

enum class Destination { kBody, kSkipped, kFontTable, kFootnote };

struct GroupState {
    Destination destination = Destination::kBody;
    int unicodeFallback = 1;  // characters that follow \uN as its fallback
    UINT fontCodePage = 0;    // the current font's code page; 0: the document's
    bool hidden = false;      // hidden text (\v) or a tracked deletion (\deleted)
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

class RtfReader {
public:
    // The text is written over the document as it is read (see RtfToTextInPlace): no character
    // of it stands for less than one byte already read, and nothing behind the reading is
    // looked at again.
    RtfReader(std::string_view rtf, wchar_t* out) : rtf_(rtf), text_(out) {}

    // What the reading met that the text does not show; empty when nothing.
    const std::string& Note() const { return note_; }

    // Returns the text's length; it starts where `out` starts.
    size_t Read()
    {
        groups_.push_back(GroupState());
        while (at_ < rtf_.size()) {
            char c = rtf_[at_++];
            if (c == '{' || c == '}')
                ignorableDestination_ = false;  // a \* counts only in its own group's start
            if (c == '{') {
                FlushBytes();
                groups_.push_back(groups_.back());
                groupStart_ = true;
                continue;
            }
            if (c == '}') {
                CloseGroup();
                groupStart_ = false;
                continue;
            }
            if (c == '\\') {
                ReadControl();
                groupStart_ = false;
                continue;
            }
            groupStart_ = false;
            if (c == '\r' || c == '\n')
                continue;
            AppendByte(c);
        }
        FlushBytes();
        EndParagraph(false);
        return length_;
    }

private:
    GroupState& Group() { return groups_.back(); }
    bool Shown() const
    {
        Destination destination = groups_.back().destination;
        return !groups_.back().hidden &&
               (destination == Destination::kBody || destination == Destination::kFootnote);
    }
    // Text goes to the body or, inside a footnote, to the footnote's text.
    void Emit(std::wstring_view text)
    {
        if (Group().destination == Destination::kFootnote) {
            footnote_ += text;
        } else {
            std::copy(text.begin(), text.end(), text_ + length_);
            length_ += text.size();
        }
    }

    void DropTrailingTab()
    {
        if (Group().destination == Destination::kFootnote) {
            if (!footnote_.empty() && footnote_.back() == L'\t')
                footnote_.pop_back();
        } else if (length_ != 0 && text_[length_ - 1] == L'\t') {
            --length_;
        }
    }

    void CloseGroup()
    {
        FlushBytes();
        pendingFallback_ = 0;
        if (groups_.size() <= 1)
            return;
        bool endsFootnote = Group().destination == Destination::kFootnote &&
                            groups_[groups_.size() - 2].destination != Destination::kFootnote;
        groups_.pop_back();
        if (endsFootnote) {
            footnotes_.push_back(Collapsed(footnote_));
            footnote_.clear();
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
        for (const std::wstring& note : footnotes_) {
            if (!note.empty())
                Emit(L" [" + note + L"]");
        }
        footnotes_.clear();
        if (lineEnd)
            AppendChar(L'\n');
    }

    void AppendByte(char c)
    {
        if (pendingFallback_ > 0) {
            --pendingFallback_;
            return;
        }
        if (!Shown())
            return;
        bytes_ += c;
        if (bytes_.size() >= kLongRun && static_cast<unsigned char>(c) < 0x30)
            FlushBytes();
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
        if (bytes_.empty())
            return;
        UINT codePage = Group().fontCodePage != 0 ? Group().fontCodePage : codePage_;
        if (!Decodes(codePage)) {
            if (undecodable_.insert(codePage).second)
                note_ += std::string(note_.empty() ? "" : "; ") + "code page " +
                         std::to_string(codePage) +
                         " cannot be decoded on this system: its bytes read in code page 1252";
            codePage = 1252;
        }
        // Decoded straight into its place: a code page's text has no more units than bytes.
        bool inFootnote = Group().destination == Destination::kFootnote;
        size_t start = inFootnote ? footnote_.size() : length_;
        if (inFootnote)
            footnote_.resize(start + bytes_.size());
        wchar_t* out = inFootnote ? &footnote_[0] : text_;
        int units = MultiByteToWideChar(codePage, 0, bytes_.data(), static_cast<int>(bytes_.size()),
                                        out + start, static_cast<int>(bytes_.size()));
        size_t end = start + static_cast<size_t>(std::max(units, 0));
        std::transform(out + start, out + end, out + start, ReadableSymbol);
        if (inFootnote)
            footnote_.resize(end);
        else
            length_ = end;
        bytes_.clear();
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
        if (at_ >= rtf_.size())
            return;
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
        Apply(word, hasNumber, number);
    }

    void ApplySymbol(char c)
    {
        switch (c) {
        case '*':
            // The group is left out unless its destination is one this reader knows.
            ignorableDestination_ = true;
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
        bool ignorable = ignorableDestination_;
        ignorableDestination_ = false;
        if (ignorable && word != "footnote") {
            Group().destination = Destination::kSkipped;
        } else if (groupStart_ && word == "fonttbl") {
            Group().destination = Destination::kFontTable;
        } else if (groupStart_ && IsSkippedDestination(word)) {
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
            codePage_ = static_cast<UINT>(number);
        } else if (word == "f" && hasNumber) {
            FlushBytes();
            auto font = fonts_.find(number);
            Group().fontCodePage = font != fonts_.end() ? font->second : 0;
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
            pendingFallback_ = Group().unicodeFallback;
        } else if (word == "bin" && hasNumber && number > 0) {
            at_ += std::min(static_cast<size_t>(number), rtf_.size() - at_);
        }
    }

    // The font table is read for each font's character set, and shows nothing.
    void ApplyInFontTable(std::string_view word, bool hasNumber, long number)
    {
        if (word == "f" && hasNumber)
            fontBeingDefined_ = number;
        else if (word == "fcharset" && hasNumber)
            fonts_[fontBeingDefined_] = CodePageOfCharset(number);
    }

    std::string_view rtf_;
    size_t at_ = 0;
    std::vector<GroupState> groups_;
    bool groupStart_ = false;
    bool ignorableDestination_ = false;  // a \* was read and its control word not yet
    int pendingFallback_ = 0;
    UINT codePage_ = 1252;
    std::map<long, UINT> fonts_;
    long fontBeingDefined_ = 0;
    std::string bytes_;
    wchar_t* text_;
    size_t length_ = 0;
    std::wstring footnote_;
    std::vector<std::wstring> footnotes_;
    bool checked_ = false;
    UINT checkedCodePage_ = 0;
    bool checkedDecodes_ = false;
    std::set<UINT> undecodable_;  // the code pages told in the note
    std::string note_;
};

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
    RtfReader reader(rtf, room);
    length = reader.Read();
    note = reader.Note();
    return true;
}
