/*
 * Holds text as bytes in a std::string and converts at the edges: UTF-16 comes in through a
 * constructor and goes out as a BSTR, both by way of the ANSI code page. Both Format overloads end
 * in FormatArguments, the one taking an id after LoadString has fetched its format. After writing
 * through GetBuffer, a caller needs ReleaseBuffer to set the length, since GetLength reports the
 * string's size and not the first NUL.
 */
#include "CString.h"

#include <mbstring.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "ModuleState.h"

namespace {

bool IsTrimmedSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

std::string_view TrimWhiteSpace(std::string_view text)
{
    size_t first = 0;
    while (first < text.size() && IsTrimmedSpace(text[first]))
        ++first;
    size_t end = text.size();
    // For text of white space only, first has reached the size, so this loop stops at once and the
    // view is empty.
    while (end > first && IsTrimmedSpace(text[end - 1]))
        --end;
    return text.substr(first, end - first);
}

CString::CString(const char* text) : text_(text != nullptr ? text : "") {}

CString::CString(std::string_view text) : text_(text) {}

CString::CString(const wchar_t* wide)
{
    if (wide == nullptr || *wide == L'\0')
        return;
    // A length of -1 makes the count include the closing NUL: L"ab" needs 3 bytes, is converted
    // into a string of 3 and then cut to 2.
    int needed = WideCharToMultiByte(CP_ACP, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (needed <= 1)
        return;
    text_.resize(static_cast<size_t>(needed));
    WideCharToMultiByte(CP_ACP, 0, wide, -1, &text_[0], needed, nullptr, nullptr);
    text_.resize(static_cast<size_t>(needed - 1));
}

CString& CString::operator=(const char* text)
{
    text_ = text != nullptr ? text : "";
    return *this;
}

CString& CString::operator+=(const char* text)
{
    if (text != nullptr)
        text_ += text;
    return *this;
}

CString& CString::operator+=(std::string_view text)
{
    text_ += text;
    return *this;
}

CString& CString::operator+=(char c)
{
    text_ += c;
    return *this;
}

bool CString::LoadString(UINT id)
{
    // LoadStringA truncates silently; a result that fills the buffer may have been cut, so
    // the buffer grows until the text fits with room to spare.
    std::string buffer(256, '\0');
    for (;;) {
        int length = ::LoadStringA(AfxGetResourceHandle(), id, &buffer[0],
                                 static_cast<int>(buffer.size()));
        if (length <= 0)
            return false;
        // LoadStringA returns at most size - 1, so 255 from a buffer of 256 may be a cut text and
        // is loaded again with 512; 254 is surely whole.
        if (static_cast<size_t>(length) < buffer.size() - 1) {
            buffer.resize(static_cast<size_t>(length));
            text_ = std::move(buffer);
            return true;
        }
        buffer.assign(buffer.size() * 2, '\0');
    }
}

void CString::FormatArguments(const char* format, va_list arguments)
{
    va_list measure;
    // Measuring uses up a va_list, so it walks a copy and leaves the caller's list for the second
    // pass.
    va_copy(measure, arguments);
    int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length < 0) {
        text_.clear();
        return;
    }
    // Formatting into a separate string lets an argument point at this string's own text.
    std::string result(static_cast<size_t>(length) + 1, '\0');
    std::vsnprintf(&result[0], result.size(), format, arguments);
    result.resize(static_cast<size_t>(length));
    text_ = std::move(result);
}

void CString::Format(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    FormatArguments(format, arguments);
    va_end(arguments);
}

bool CString::Format(UINT formatId, ...)
{
    CString format;
    if (!format.LoadString(formatId))
        return false;
    va_list arguments;
    va_start(arguments, formatId);
    FormatArguments(format, arguments);
    va_end(arguments);
    return true;
}

CString CString::Left(int count) const
{
    if (count <= 0)
        return CString();
    // The count is in bytes; one past the end gives the whole text.
    return CString(std::string_view(text_).substr(0, static_cast<size_t>(count)));
}

char* CString::GetBuffer(int minLength)
{
    if (minLength > GetLength())
        text_.resize(static_cast<size_t>(minLength));
    return &text_[0];
}

char* CString::GetBufferSetLength(int length)
{
    text_.resize(length > 0 ? static_cast<size_t>(length) : 0);
    return &text_[0];
}

void CString::ReleaseBuffer(int newLength)
{
    if (newLength < 0)
        newLength = static_cast<int>(std::strlen(text_.c_str()));
    // Only ever shortens: a length beyond the present one is ignored.
    if (newLength < GetLength())
        text_.resize(static_cast<size_t>(newLength));
}

BSTR CString::AllocSysString() const
{
    // The explicit length keeps the closing NUL out of the count and carries embedded NULs along.
    int length = MultiByteToWideChar(CP_ACP, 0, text_.data(), GetLength(), nullptr, 0);
    BSTR result = SysAllocStringLen(nullptr, static_cast<UINT>(length));
    if (result != nullptr && length > 0)
        MultiByteToWideChar(CP_ACP, 0, text_.data(), GetLength(), result, length);
    return result;
}

int CString::CompareNoCase(const char* other) const
{
    return _mbsicmp(reinterpret_cast<const unsigned char*>(text_.c_str()),
                    reinterpret_cast<const unsigned char*>(other != nullptr ? other : ""));
}

bool operator==(const CString& left, const CString& right)
{
    return left.View() == right.View();
}

bool operator==(const CString& left, const char* right)
{
    return left.View() == std::string_view(right != nullptr ? right : "");
}
