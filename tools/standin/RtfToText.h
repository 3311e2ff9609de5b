#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Plain text of an RTF document into `text`; false when the bytes are not RTF (no "{\rtf"
// header). Groups and control words are read as word processors write them:
// - \par, \line, \sect, \page and \row end lines, \tab and \cell become tabs (a row's last
//   cell ends the line), and the symbols \~ \_ \- \lquote \rquote \ldblquote \rdblquote \bullet \endash
//   \emdash their characters;
// - \'hh bytes follow the code page of the current font's \fcharsetN, else the document's
//   \ansicpgN (1252 without one), a symbol font's as U+F000 and up; bytes of a code page the
//   system cannot decode (\ansicpg1200, \ansicpg99999) are read in 1252, which `note` tells
//   (it is empty otherwise); \uN characters skip the
//   \ucN fallback characters that follow them, within their group; the bullets and dashes of
//   the Symbol and Wingdings fonts, and the private-use list bullets, become "•" and "–";
// - hidden text (\v) and tracked deletions (\deleted) are left out;
// - destinations that hold no body text (font and colour tables, style sheets, \info,
//   pictures, objects, field instructions, \* groups of other destinations) are left out,
//   and a \footnote, with or without \*, goes to the end of its paragraph in brackets.
bool RtfToText(const std::string& rtf, std::wstring& text, std::string& note);
// The same in place: the document's `size` bytes stand at the end of `room`, a block of `size`
// UTF-16 units, and its text, `length` units, is written from the block's start over the bytes
// already read (no character of it stands for less than a byte), so that a large document costs
// its wide text and no copy beside it. False, with nothing written, when the bytes are not RTF.
bool RtfToTextInPlace(wchar_t* room, size_t size, size_t& length, std::string& note);

// Where a document of `pieces` pieces, read at once, is best cut: after a space of body text
// near each piece's even share, where the reading is most likely in the state it has at
// other spaces of its body text. Fewer cuts where a share holds no such space; increasing.
std::vector<size_t> RtfCutsFor(std::string_view rtf, size_t pieces);

enum class RtfPieces {
    kNotRtf,     // nothing written, as RtfToTextInPlace
    kAsOne,      // converted, as one piece: the document's start reached the last cut
    kInPieces,   // converted, the pieces read at once
    kReadAgain,  // a piece did not start in the state it was read from, and the document's
                 // bytes are overwritten: they must be read again and converted as one
};
// RtfToTextInPlace in pieces read at once, cut before each of `cuts` (increasing, within the
// document): the document's start is read up to the first space of its body text from
// halfway to the first cut on (at most 64 KB in) where nothing waits to be written, and every
// later piece from the state there, at once; each piece is kept only when the state one
// reading has where it starts is the state it was read from. The text and note are then those
// of one reading. `cuts` is left with those the pieces were cut at: none when the document's
// start reached the last. Throws std::bad_alloc when memory is short.
RtfPieces RtfToTextInPieces(wchar_t* room, size_t size, std::vector<size_t>& cuts,
                            size_t& length, std::string& note);
// RtfToTextInPlace in up to `pieces` pieces at once, cut where RtfCutsFor puts the cuts: false,
// with nothing written, when the bytes are not RTF. `held`: how many pieces gave the text one
// reading gives, with its `length` (fewer than asked where no cut was found, 1 when the bytes
// are not RTF); 0 when a piece was read from a state one reading did not have where it
// starts: the block then holds neither the text nor the document, which is to be read again
// and converted in one piece.
bool RtfToTextInPlaceInPieces(wchar_t* room, size_t size, size_t pieces, size_t& length,
                              std::string& note, size_t& held);
