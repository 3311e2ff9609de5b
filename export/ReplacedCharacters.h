#pragma once

// Characters of the host's converted texts that the ANSI code page could not hold, so that
// the file has a near match or "?" in their place. Counted from the start of a pass and told
// to the user once at its end, so that nothing is changed in silence.
void StartCountingReplacedCharacters();
void CountReplacedCharacters(const wchar_t* convertedText);
// Tells the user how many were replaced, when any were.
void TellReplacedCharacters();
