#pragma once
#include <windows.h>

#include <cstddef>

// Tells the user a count of something a pass could not do as asked (characters replaced,
// pages left out), with the string of that number, whose %d takes the count; nothing when the
// count is 0, so that nothing is changed or left out in silence.
void TellPassCount(UINT messageId, size_t count);
