#pragma once
#include <string>

// Plain text of an HTML page: tags dropped, <br> and block elements as line breaks, table
// cells apart by tabs and rows by line ends, runs of white space as one space (kept as they
// are inside <pre>), every named character reference of HTML5 and numeric ones of any plane
// decoded, and the contents of <head>, <script> and <style> left out. The bytes are read in
// the charset the page declares (<meta charset> or http-equiv), else as UTF-8.
std::wstring HtmlToText(const std::string& html);
