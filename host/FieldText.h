#pragma once
#include <cstddef>
#include <cstring>

#include "framework/CString.h"

// Copies a text with its terminating NUL into a fixed field of a host record. A text too long
// for the field is cut so that the NUL still fits; nothing past the field is written.
template <size_t FieldSize>
void CopyToField(char (&field)[FieldSize], const CString& text)
{
    size_t length = static_cast<size_t>(text.GetLength());
    if (length > FieldSize - 1)
        length = FieldSize - 1;
    std::memcpy(field, static_cast<const char*>(text), length);
    field[length] = '\0';
}
