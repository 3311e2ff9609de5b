#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/FieldText.h"

namespace {

// A host record's text field with the byte the host put after it.
struct FieldAndNext {
    char field[8];
    unsigned char next;
};

TEST(FieldTextTest, TextIsCutToTheFieldLessOneAndNothingPastItIsWritten)
{
    const struct {
        const char* text;
        const char* inField;
    } cases[] = {
        {"", ""},
        {"abc", "abc"},
        {"1234567", "1234567"},       // exactly the field less its NUL
        {"12345678", "1234567"},      // one too many
        {"0123456789ABCDEF", "0123456"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        FieldAndNext record;
        std::memset(&record, 0xCD, sizeof(record));
        CopyToField(record.field, CString(c.text));
        EXPECT_EQ(std::string(record.field), c.inField);
        EXPECT_EQ(record.next, 0xCD);
    }
}

}  // namespace
