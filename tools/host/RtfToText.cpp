/*
 * Turns RTF into UTF-16 text in one pass over its bytes. A stack of group states follows the
 * braces, so what a control word sets inside a group ends with that group. Body bytes gather in a
 * buffer and are converted together in the current code page, while characters known as Unicode go
 * directly to the text; the buffer must be emptied before each of these, or the order of the text
 * would change. Control words that are not recognised add nothing.
 */
#include "RtfToText.h"

#include "TextEncoding.h"

#include <windows.h>

#include <cctype>
#include <cstdlib>
#include <vector>

namespace {

// Copied at "{" and dropped at "}", so a nested group starts with its parent's settings and cannot
// change them.
struct GroupState {
    bool skipped = false;
    int unicodeFallback = 1;  // characters that follow \uN as its fallback
};

bool IsSkippedDestination(const std::string& word)
{
    static const char* const kDestinations[] = {
        "fonttbl", "colortbl", "stylesheet", "info",   "pict",    "header",  "footer",
        "headerl", "headerr",  "footerl",    "footerr", "listtable", "listoverridetable",
        "rsidtbl", "generator", "xmlnstbl",  "themedata", "datastore", "latentstyles",
    };
    for (const char* destination : kDestinations) {
        if (word == destination)
            return true;
    }
    return false;
}

class RtfReader {
public:
    explicit RtfReader(const std::string& rtf) : rtf_(rtf) {}

    std::wstring Read()
    {
        // The state for text outside any group. It is never popped, even by surplus closing
        // braces, so groups_.back() is always valid.
        groups_.push_back(GroupState());
        while (at_ < rtf_.size()) {
            char c = rtf_[at_++];
            if (c == '{') {
                groups_.push_back(groups_.back());
                groupStart_ = true;
                continue;
            }
            if (c == '}') {
                FlushBytes();
                if (groups_.size() > 1)
                    groups_.pop_back();
                groupStart_ = false;
                continue;
            }
            if (c == '\\') {
                ReadControl();
                groupStart_ = false;
                continue;
            }
            groupStart_ = false;
            // Line ends in the RTF source are only layout; those of the text come from control
            // words.
            if (c == '\r' || c == '\n')
                continue;
            AppendByte(c);
        }
        FlushBytes();
        return text_;
    }

private:
    bool Skipped() const { return groups_.back().skipped; }

    void AppendByte(char c)
    {
        if (pendingFallback_ > 0) {
            --pendingFallback_;
            return;
        }
        if (!Skipped())
            bytes_ += c;
    }

    void AppendChar(wchar_t c)
    {
        // Earlier bytes go first; without this, the line end of "abc\par" would land before "abc".
        FlushBytes();
        if (!Skipped())
            text_ += c;
    }

    // Bytes of the document's code page become text in runs, so multibyte pairs stay whole.
    void FlushBytes()
    {
        if (bytes_.empty())
            return;
        text_ += HostText::WideFromCodePage(bytes_, codePage_);
        bytes_.clear();
    }

    // Called with the position just past the backslash. It leaves the position after the whole
    // control, including its number and delimiter.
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
            // Two digits must remain. "\'e9" gives byte E9, whose character depends on the code
            // page in force when the buffer is converted.
            if (at_ + 2 <= rtf_.size()) {
                char hex[3] = {rtf_[at_], rtf_[at_ + 1], '\0'};
                at_ += 2;
                AppendByte(static_cast<char>(std::strtol(hex, nullptr, 16)));
            }
            return;
        }
        if (c == '*') {
            ++at_;
            // Hides the whole group, and the groups inside it, whatever word follows.
            groups_.back().skipped = true;
            return;
        }
        // A backslash before a line end stands for a line end in the text. Other symbols than this
        // and "~" are passed over.
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            ++at_;
            if (c == '~')
                AppendChar(L'\x00A0');
            else if (c == '\r' || c == '\n')
                AppendChar(L'\n');
            return;
        }
        std::string word;
        while (at_ < rtf_.size() && std::isalpha(static_cast<unsigned char>(rtf_[at_])))
            word += rtf_[at_++];
        bool hasNumber = false;
        long number = 0;
        size_t numberStart = at_;
        if (at_ < rtf_.size() && (rtf_[at_] == '-' || std::isdigit(static_cast<unsigned char>(rtf_[at_])))) {
            ++at_;
            while (at_ < rtf_.size() && std::isdigit(static_cast<unsigned char>(rtf_[at_])))
                ++at_;
            number = std::strtol(rtf_.substr(numberStart, at_ - numberStart).c_str(), nullptr, 10);
            hasNumber = true;
        }
        // One space after a control word only ends it and is no text; a second space is kept.
        if (at_ < rtf_.size() && rtf_[at_] == ' ')
            ++at_;
        Apply(word, hasNumber, number);
    }

    void Apply(const std::string& word, bool hasNumber, long number)
    {
        // A destination counts only as the first control of its group. Read clears groupStart_
        // after this call, so the flag still holds here.
        if (groupStart_ && IsSkippedDestination(word)) {
            groups_.back().skipped = true;
        } else if (word == "par" || word == "line") {
            AppendChar(L'\n');
        } else if (word == "tab") {
            AppendChar(L'\t');
        } else if (word == "ansicpg" && hasNumber) {
            // Bytes gathered so far belong to the old code page and must be converted before it
            // changes.
            FlushBytes();
            codePage_ = static_cast<UINT>(number);
        } else if (word == "uc" && hasNumber) {
            groups_.back().unicodeFallback = static_cast<int>(number);
        } else if (word == "u" && hasNumber) {
            // RTF writes the number as a signed 16-bit value, so units above 32767 come as
            // negatives: -3913 + 65536 = 61623.
            AppendChar(static_cast<wchar_t>(number < 0 ? number + 65536 : number));
            pendingFallback_ = groups_.back().unicodeFallback;
        } else if (word == "emdash") {
            AppendChar(L'\x2014');
        } else if (word == "endash") {
            AppendChar(L'\x2013');
        } else if (word == "bullet") {
            AppendChar(L'\x2022');
        }
    }

    const std::string& rtf_;
    size_t at_ = 0;
    std::vector<GroupState> groups_;
    bool groupStart_ = false;
    int pendingFallback_ = 0;
    // Used until the document names its own code page.
    UINT codePage_ = 1252;
    std::string bytes_;
    std::wstring text_;
};

}  // namespace

std::wstring RtfToText(const std::string& rtf)
{
    return RtfReader(rtf).Read();
}
