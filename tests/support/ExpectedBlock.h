#pragma once
#include <string>
#include <string_view>

// The bytes of one page's block on disk, from the texts as they should stand in it (already
// with CR LF where they hold line ends): the 70-star line, the title, with the path the
// 20-star line and the path, the 20-star line, the body and an empty line, each line ending
// in CR LF. It only joins: nothing is trimmed or translated.
std::string BlockWithPath(const std::string& title, const std::string& path,
                          const std::string& body);
std::string BlockWithoutPath(const std::string& title, const std::string& body);

// A text as a text-mode file holds it: each "\n" as CR LF, every other byte as it stands.
std::string WithCrLf(std::string_view text);
