#pragma once
#include <string>

// Plain text of an HTML page: tags dropped, block elements as line breaks, runs of white
// space as one space (kept as they are inside <pre>), entities decoded, and the contents of
// <head>, <script> and <style> left out. The bytes are read as UTF-8 unless the page declares
// charset windows-1251.
std::wstring HtmlToText(const std::string& html);
