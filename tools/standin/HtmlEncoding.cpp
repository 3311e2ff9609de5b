#include "HtmlEncoding.h"

#include "EncodingLabels.h"
#include "SortedNameTable.h"
#include "TextEncoding.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <stdexcept>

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
const EncodingLabel* DeclaredEncoding(std::string_view html, std::string& declared)
{
    std::string start = Lower(std::string(html.substr(0, 4096)));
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

constexpr size_t kPieceSize = 1024 * 1024;

// Where a piece of `bytes` that starts at `from` ends: after its last byte below '0' within a
// piece's size, else after the first one beyond. No character of UTF-8, of the double-byte code
// pages or of gb18030 holds such a byte but as itself (their other bytes are 0x30 and above),
// so a piece ends between characters, and its text is what those bytes read as in the page.
size_t PieceEnd(std::string_view bytes, size_t from)
{
    if (bytes.size() - from <= kPieceSize)
        return bytes.size();
    for (size_t at = from + kPieceSize; at > from; --at) {
        if (static_cast<unsigned char>(bytes[at - 1]) < 0x30)
            return at;
    }
    for (size_t at = from + kPieceSize; at < bytes.size(); ++at) {
        if (static_cast<unsigned char>(bytes[at]) < 0x30)
            return at + 1;
    }
    return bytes.size();
}

// Whether the bytes are valid UTF-8, asked piece by piece.
bool IsUtf8(std::string_view bytes)
{
    for (size_t from = 0; from < bytes.size();) {
        size_t end = PieceEnd(bytes, from);
        if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data() + from,
                                static_cast<int>(end - from), nullptr, 0) <= 0)
            return false;
        from = end;
    }
    return true;
}

// A page's text written piece by piece at the start of the block whose end holds its bytes.
// A byte never gives more than one UTF-16 unit, so the text written stays before the bytes
// still to read: a piece's text has room up to where the piece ends, and the piece is copied
// out first when that room reaches its own bytes.
class PieceWriter {
public:
    PieceWriter(char* bytes, size_t size, wchar_t* out)
        : bytes_(bytes, size), page_(bytes), out_(out)
    {
    }

    // Decodes the bytes from `from` to their end in `codePage`, straight into place.
    void WriteInCodePage(size_t from, unsigned codePage)
    {
        while (from < bytes_.size()) {
            size_t end = PieceEnd(bytes_, from);
            DecodePiece(from, end, codePage, 0);
            from = end;
        }
    }

    // Writes the page as UTF-8 if it is valid UTF-8; false, with nothing written and the
    // page's bytes as they were, if not. The pieces are decoded strictly, each in one pass,
    // while a failure can be undone: while their text stays in the block's first half, which
    // holds none of the page's bytes, and in the first piece, whose text overwrites no bytes
    // but its own, which it keeps a copy of. From the piece whose text may reach the page's
    // bytes on, the bytes left are checked before they are decoded (the first piece's own
    // bytes need no check).
    bool WriteUtf8IfValid()
    {
        bool checked = false;
        for (size_t from = 0; from < bytes_.size();) {
            size_t end = PieceEnd(bytes_, from);
            if (!checked && 2 * end > bytes_.size()) {
                if (!IsUtf8(bytes_.substr(from == 0 ? end : from)))
                    return Undo();
                checked = true;
            }
            if (!DecodePiece(from, end, CP_UTF8, MB_ERR_INVALID_CHARS))
                return Undo();
            from = end;
        }
        return true;
    }

    // Decodes the bytes from `from` to their end, each piece through `decode` (bytes in, text
    // out), cut as PieceEnd cuts them unless `whole`.
    template <class Decode>
    void Write(size_t from, Decode decode, bool whole = false)
    {
        while (from < bytes_.size()) {
            size_t end = whole ? bytes_.size() : PieceEnd(bytes_, from);
            piece_.assign(bytes_.data() + from, end - from);
            Append(decode(piece_), end);
            from = end;
        }
    }

    // Writes the text of the bytes up to `read`.
    void Append(const std::wstring& text, size_t read)
    {
        if (units_ + text.size() > read)
            throw std::length_error(kLongerThanItsBytes);
        std::copy(text.begin(), text.end(), out_ + units_);
        units_ += text.size();
    }

    size_t Units() const { return units_; }

private:
    // More units than bytes would write over bytes not yet read; no decoder gives that, and
    // the page fails rather than be read wrong.
    static constexpr const char* kLongerThanItsBytes = "the page's text is longer than its bytes";

    // Decodes the bytes from `from` to `end` after the text written so far. False when
    // MultiByteToWideChar refuses them (with `flags`, bytes invalid in the code page); the
    // text so far stays as it was, and the piece's bytes too.
    bool DecodePiece(size_t from, size_t end, unsigned codePage, DWORD flags)
    {
        if (end == from)
            return true;
        const char* source = bytes_.data() + from;
        bool copied = reinterpret_cast<const char*>(out_ + end) > source;
        if (copied) {
            piece_.assign(source, end - from);
            source = piece_.data();
        }
        int units = MultiByteToWideChar(codePage, flags, source, static_cast<int>(end - from),
                                        out_ + units_, static_cast<int>(end - units_));
        if (units == 0) {
            if (GetLastError() == ERROR_INSUFFICIENT_BUFFER)
                throw std::length_error(kLongerThanItsBytes);
            if (copied)
                std::memcpy(page_ + from, piece_.data(), piece_.size());
            return false;
        }
        units_ += static_cast<size_t>(units);
        return true;
    }

    // After a page found not to be UTF-8: no text is written (its bytes are whole, see
    // WriteUtf8IfValid).
    bool Undo()
    {
        units_ = 0;
        return false;
    }

    std::string_view bytes_;
    char* page_;  // the same bytes, to put back the ones a failed piece wrote over
    wchar_t* out_;
    std::string piece_;
    size_t units_ = 0;
};

// A page that declares nothing the system reads: UTF-8 when it is valid UTF-8, else the ANSI
// code page, which `note` then names after `why`, what was wrong with the declaration (empty
// for none).
void DecodeUndeclared(PieceWriter& out, const std::string& why, std::string& note)
{
    if (out.WriteUtf8IfValid()) {
        note = why.empty() ? std::string() : why + ": read as UTF-8";
        return;
    }
    note = (why.empty() ? "not valid UTF-8 and no charset declared" : why + ", and not valid UTF-8") +
           std::string(": read in code page ") + std::to_string(GetACP());
    out.WriteInCodePage(0, CP_ACP);
}

// The page in the encoding it declares; false, with nothing written, when the system cannot
// decode it. `note` is told what of it was lost.
bool DecodeDeclared(PieceWriter& out, std::string_view html, const EncodingLabel& encoding,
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
    if (html.empty() && codePage != 0)
        return true;
    if (codePage != 0 && HostText::CodePageDecodes(codePage)) {
        out.WriteInCodePage(0, codePage);
        return true;
    }
    // Wine has neither of these code pages that Windows has; both encodings can be read
    // through one it has. ISO-2022-JP's escapes hold state from one to the next, so its page
    // is read whole.
    if (name == "ISO-2022-JP" && HostText::CodePageDecodes(20932)) {
        out.Write(0, [](const std::string& page) { return HostText::WideFromIso2022Jp(page); },
                  true);
        return true;
    }
    if (name == "gb18030" && HostText::CodePageDecodes(936)) {
        size_t unread = 0;
        out.Write(0, [&unread](const std::string& piece) {
            return HostText::WideFromGb18030ByGbk(piece, unread);
        });
        if (unread != 0)
            note = "declares charset gb18030, and this system lacks its code page 54936: " +
                   std::to_string(unread) +
                   " four-byte characters of the basic plane read as U+FFFD";
        return true;
    }
    return false;
}

}  // namespace

size_t DecodeHtmlPageInPlace(wchar_t* room, size_t size, std::string& note)
{
    note.clear();
    char* bytes = reinterpret_cast<char*>(room) + size;
    std::string_view html(bytes, size);
    PieceWriter out(bytes, size, room);
    if (html.size() >= 2 && (html.compare(0, 2, "\xFF\xFE") == 0 ||
                             html.compare(0, 2, "\xFE\xFF") == 0)) {
        // Each piece is read with the page's mark before it, cut at an even length.
        std::string marked;
        std::wstring wide;
        for (size_t from = 2; from < html.size();) {
            size_t end = std::min(html.size(), from + kPieceSize);
            marked.assign(html.substr(0, 2)).append(html.substr(from, end - from));
            HostText::WideFromUtf16WithMark(marked, wide);
            out.Append(wide, end);
            from = end;
        }
        return out.Units();
    }
    if (html.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        out.WriteInCodePage(3, CP_UTF8);
        return out.Units();
    }
    std::string declared;
    const EncodingLabel* encoding = DeclaredEncoding(html, declared);
    if (encoding == nullptr)
        DecodeUndeclared(out, std::string(), note);
    else if (!DecodeDeclared(out, html, *encoding, note))
        DecodeUndeclared(out,
                         "declares charset " + declared + " (" + encoding->encoding +
                             "), which this system cannot decode",
                         note);
    return out.Units();
}
