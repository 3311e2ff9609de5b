/*
 * Joins the texts of a page block in their fixed order and turns line feeds into CR LF.
 */
#include "ExpectedBlock.h"

namespace {

const std::string kStars70(70, '*');
const std::string kStars20(20, '*');

}  // namespace

std::string BlockWithPath(const std::string& title, const std::string& path,
                          const std::string& body)
{
    return kStars70 + "\r\n" + title + "\r\n" + kStars20 + "\r\n" + path + "\r\n" + kStars20 +
           "\r\n" + body + "\r\n\r\n";
}

std::string BlockWithoutPath(const std::string& title, const std::string& body)
{
    return kStars70 + "\r\n" + title + "\r\n" + kStars20 + "\r\n" + body + "\r\n\r\n";
}

std::string WithCrLf(std::string_view text)
{
    std::string bytes;
    for (char c : text) {
        // The preceding byte is not looked at, so text already holding CR LF would come out as CR
        // CR LF.
        if (c == '\n')
            bytes += '\r';
        bytes += c;
    }
    return bytes;
}
