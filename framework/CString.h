#pragma once
#include <windows.h>
#include <oleauto.h>

#include <cstdarg>
#include <cstddef>
#include <string>
#include <string_view>

// The text without the white space (space, tab, line feed, vertical tab, form feed, carriage
// return) at either end: the framework string's trim, as one walk from each end over a view
// into the same characters, so nothing is copied.
std::string_view TrimWhiteSpace(std::string_view text);

// A byte string in the system's ANSI code page.
class CString {
public:
    CString() = default;
    CString(const char* text);  // a null pointer gives an empty string
    CString(std::string_view text);
    // Converts UTF-16 to the ANSI code page; a null pointer gives an empty string.
    explicit CString(const wchar_t* wide);

    int GetLength() const { return static_cast<int>(text_.size()); }
    bool IsEmpty() const { return text_.empty(); }
    void Empty() { text_.clear(); }
    operator const char*() const { return text_.c_str(); }
    std::string_view View() const { return text_; }

    // Makes room for a final length, so that appending up to it allocates nothing more.
    void Reserve(size_t length) { text_.reserve(length); }

    CString& operator=(const char* text);
    CString& operator+=(const char* text);
    CString& operator+=(std::string_view text);
    CString& operator+=(const CString& text) { return *this += text.View(); }
    CString& operator+=(char c);

    // Loads a string of the resource module's string table. False, and the string unchanged,
    // when the table has no such string.
    bool LoadString(UINT id);
    void Format(const char* format, ...);
    // Formats with a format string loaded from the string table. False, and the string
    // unchanged, when the table has no such string.
    bool Format(UINT formatId, ...);

    CString Left(int count) const;

    // Buffer access for Win32 calls: the buffer holds at least minLength characters and a
    // NUL after them; ReleaseBuffer takes the new length, or measures up to the first NUL.
    char* GetBuffer(int minLength);
    char* GetBufferSetLength(int length);
    void ReleaseBuffer(int newLength = -1);

    // A new BSTR with the text converted to UTF-16; the caller frees it with SysFreeString.
    BSTR AllocSysString() const;

    // Case-insensitive, multibyte-aware comparison of the C runtime.
    int CompareNoCase(const char* other) const;

private:
    void FormatArguments(const char* format, va_list arguments);

    std::string text_;
};

bool operator==(const CString& left, const CString& right);
bool operator==(const CString& left, const char* right);
