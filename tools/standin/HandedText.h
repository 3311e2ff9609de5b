#pragma once
#include <windows.h>
#include <oleauto.h>

#include <cstddef>
#include <string_view>

// UTF-16 text in a BSTR, made at its final length and filled in place, that the host hands to
// a plug-in as it stands: a large page's text is never copied on its way. Empty until
// Allocate; Release hands the BSTR over and leaves it empty.
class HandedText {
public:
    HandedText() = default;
    ~HandedText() { SysFreeString(text_); }
    HandedText(HandedText&& other) noexcept : text_(other.text_) { other.text_ = nullptr; }
    HandedText& operator=(HandedText&& other) noexcept;
    HandedText(const HandedText&) = delete;
    HandedText& operator=(const HandedText&) = delete;

    // Room for `units` of text, their values undefined; the text held before is freed first.
    // Throws std::bad_alloc when memory is short.
    void Allocate(size_t units);
    void Clear();
    // Ends the text at its first `units`, fewer than it holds, in the block it has.
    void Shrink(size_t units);
    bool Holds() const { return text_ != nullptr; }
    wchar_t* Data() { return text_; }
    std::wstring_view View() const;
    BSTR Release();

private:
    BSTR text_ = nullptr;
};
