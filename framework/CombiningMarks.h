#pragma once

// Whether a code point may join the character before it when text is composed: a combining
// mark (a nonzero canonical combining class), or a character that composes with the one
// before it (a Hangul vowel or final jamo, a few vowel signs of Indic scripts). Text without
// them is already composed.
bool IsCombiningMark(char32_t codePoint);

// Hangul's conjoining vowels and finals join the letter before them by rule, but are letters
// themselves: of all that IsCombiningMark takes, the only ones that are no marks.
inline bool IsConjoiningJamo(char32_t codePoint)
{
    return (codePoint >= 0x1161 && codePoint <= 0x1175) ||
           (codePoint >= 0x11A8 && codePoint <= 0x11C2);
}
