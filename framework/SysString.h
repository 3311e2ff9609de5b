#pragma once
#include <windows.h>
#include <oleauto.h>

// Owns one BSTR and frees whatever it holds at the end, including a string that a callee
// put in its place through Address().
class SysString {
public:
    explicit SysString(BSTR value) : value_(value) {}
    ~SysString() { SysFreeString(value_); }
    SysString(const SysString&) = delete;
    SysString& operator=(const SysString&) = delete;

    BSTR Get() const { return value_; }
    BSTR* Address() { return &value_; }

private:
    BSTR value_;
};
