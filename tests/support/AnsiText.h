#pragma once
#include <string>

// Test sources are UTF-8; the plug-in speaks the ANSI code page of a Russian system (1251).
std::string Ansi(const char* utf8);
std::string Utf8FromWide(const std::wstring& wide);
std::wstring WideFromUtf8(const char* utf8);
// Bytes of code page 1251 as UTF-16.
std::wstring WideFromAnsi(const std::string& bytes);
