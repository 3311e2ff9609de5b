/*
 * Keeps each BSTR with one owner: a move or Release nulls the pointer it took from, so no string
 * is freed twice.
 */
#include "HandedText.h"

#include <climits>
#include <new>

HandedText& HandedText::operator=(HandedText&& other) noexcept
{
    if (this != &other) {
        SysFreeString(text_);
        text_ = other.text_;
        other.text_ = nullptr;
    }
    return *this;
}

void HandedText::Allocate(size_t units)
{
    Clear();
    // Keeps the byte count within 32 bits: at most 2147483639 units, 4294967278 bytes. A throw
    // leaves the object empty.
    if (units > UINT_MAX / sizeof(wchar_t) - 8)
        throw std::bad_alloc();
    text_ = SysAllocStringLen(nullptr, static_cast<UINT>(units));
    if (text_ == nullptr)
        throw std::bad_alloc();
}

void HandedText::Shrink(size_t units)
{
    // A block made smaller stays where it is.
    if (text_ != nullptr && units < SysStringLen(text_) &&
        !SysReAllocStringLen(&text_, text_, static_cast<UINT>(units)))
        throw std::bad_alloc();
}

void HandedText::Clear()
{
    SysFreeString(text_);
    text_ = nullptr;
}

std::wstring_view HandedText::View() const
{
    // The length comes from the BSTR's prefix, so a NUL inside the text does not end it.
    return text_ != nullptr ? std::wstring_view(text_, SysStringLen(text_)) : std::wstring_view();
}

BSTR HandedText::Release()
{
    BSTR text = text_;
    text_ = nullptr;
    return text;
}
