#pragma once

#include <cstddef>

// Characters of the host's converted texts that the file could not take as they were, so that
// it holds a near match, "?", U+FFFD or a space in their place. Counted from the start of a
// pass and told to the user once at its end, so that nothing is changed in silence.
void StartCountingReplacedCharacters();
void CountReplacedCharacters(size_t count);
// Tells the user how many were replaced, when any were.
void TellReplacedCharacters();
