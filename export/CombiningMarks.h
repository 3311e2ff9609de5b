#pragma once

// Whether a code point may join the character before it when text is composed: a combining
// mark (a nonzero canonical combining class), or a character that composes with the one
// before it (a Hangul vowel or final jamo, a few vowel signs of Indic scripts). Text without
// them is already composed.
bool IsCombiningMark(char32_t codePoint);
