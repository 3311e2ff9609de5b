/*
 * Measures one character by its lead byte.
 */
#include "MultiByteStep.h"

size_t CharacterLengthAt(std::string_view text, size_t at, UINT codePage)
{
    // The bounds test comes first: a final lead byte counts one.
    return at + 1 < text.size() && IsDBCSLeadByteEx(codePage, static_cast<BYTE>(text[at])) ? 2
                                                                                          : 1;
}
