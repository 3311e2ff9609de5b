#pragma once
#include <cstddef>
#include <string>
#include <vector>

// Plain text of an HTML page, read as the HTML standard's tokenizer reads it: a '<' starts a
// tag only before a letter, '/', '!' or '?', and a quoted attribute value ends only at its
// quote. Tags are dropped, <br> and block elements become line breaks, table cells stand
// apart by tabs and rows by line ends, runs of white space become one space (kept as they are
// inside <pre>), and character references are decoded as the standard says (the legacy names
// also without their semicolon, numeric 128-159 as windows-1252). The text of <xmp>, and all
// after <plaintext>, is shown as it stands; <noscript> is shown, as no script runs. Left out:
// <head>, <script>, <style>, <template>, elements with the hidden attribute or an inline
// display:none, and NULs. The bytes are read as DecodeHtmlPageInPlace reads them, which `note` tells
// when it had to guess (it is empty otherwise).
std::wstring HtmlToText(const std::string& html, std::string& note);
// The same in place: the page's `size` bytes stand at the end of `room`, a block of `size`
// UTF-16 units, and its text is written from the block's start (see DecodeHtmlPageInPlace), so
// that a large page costs its wide text and one piece. Returns the text's length.
size_t HtmlToTextInPlace(wchar_t* room, size_t size, std::string& note);
// The same with the page's decoded text read in up to `pieces` pieces at once (see
// DecodedHtmlToTextInPieces), each piece's text written over its own part of the block.
// Returns how many pieces gave the text one reading gives, with its `length` (fewer than
// asked where no cut was found); 0 when a cut fell where the reading was not as guessed: the
// block then holds neither the text nor the page, which is to be read again and converted in
// one piece.
size_t HtmlToTextInPlaceInPieces(wchar_t* room, size_t size, size_t pieces, size_t& length,
                                 std::string& note);

// Where a decoded page of `length` units is cut for `pieces` pieces of about the same size:
// each cut between two units of a word in what looks like body text, within a short way past
// its place; a cut not found there is left out, and the pieces are fewer.
std::vector<size_t> HtmlCutsFor(const wchar_t* text, size_t length, size_t pieces);
// The text of a decoded page of `length` units, read in place in pieces at once, one from
// each of the `cuts` (ascending, each inside the page): each piece but the first is read as
// if the reading before it ended in plain body text, and the guess is then checked against
// where the reading of the piece before it ended, in order. True, with the text's length
// `written` from `text` on, when every guess held: the text one reading gives. False, with
// the block spoilt, when one did not.
bool DecodedHtmlToTextInPieces(wchar_t* text, size_t length, const std::vector<size_t>& cuts,
                               size_t& written);
