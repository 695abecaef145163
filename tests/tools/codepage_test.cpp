// Text between the show's code page (Windows-1252) and UTF-8: every case of
// one table, both ways where they go both ways.
#include <gtest/gtest.h>

#include <string>

#include "text/codepage.h"

namespace {

struct TEXTCASE {
    const char* name;
    std::string utf8;
    std::string show;      // the show's bytes; unused when refused
    size_t badAt;          // where a refused text goes wrong
    const char* reason;    // none: converted
};

const TEXTCASE cases[] = {
    {"ascii", "Hello, show", "Hello, show", 0, nullptr},
    {"latin letters", "\xC3\xBCn\xC3\xAF" "c\xC3\xB6" "d\xC3\xA9", "\xFCn\xEF" "c\xF6" "d\xE9", 0, nullptr},
    {"dash, euro and quotes", "\xE2\x80\x94 \xE2\x82\xAC \xE2\x80\x9C" "a\xE2\x80\x9D", "\x97 \x80 \x93" "a\x94", 0, nullptr},
    {"the undefined bytes as C1 controls", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D", "\x81\x8D\x8F\x90\x9D", 0, nullptr},
    {"control characters", "a\tb\r\nc", "a\tb\r\nc", 0, nullptr},
    {"empty", "", "", 0, nullptr},
    {"a character the code page lacks", "ab\xE6\x97\xA5", "", 2, "the character \xE6\x97\xA5 (U+65E5) is not in"},
    {"an emoji", "x\xF0\x9F\x98\x80", "", 1, "(U+1F600) is not in"},
    {"a C1 control the code page maps elsewhere", "\xC2\x80", "", 0, "(U+0080) is not in"},
    {"not UTF-8", "ab\xFF", "", 2, "not UTF-8 text"},
    {"a cut sequence", "ab\xC3", "", 2, "not UTF-8 text"},
    {"an overlong form", "\xC0\xAF", "", 0, "not UTF-8 text"},
};

TEST(CodePage, Table)
{
    for (const TEXTCASE& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes, reason;
        size_t at = 99;
        const bool converted = ShowTextFromUtf8(c.utf8, &bytes, &at, &reason);
        EXPECT_EQ(converted, c.reason == nullptr) << reason;
        if (c.reason == nullptr) {
            EXPECT_EQ(bytes, c.show);
            EXPECT_EQ(Utf8FromShowText(c.show), c.utf8);
        } else {
            EXPECT_EQ(at, c.badAt);
            EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
        }
    }
}

// Every byte of a show's text comes back from UTF-8 as it was.
TEST(CodePage, EveryByteComesBack)
{
    std::string all;
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    std::string back, reason;
    size_t at = 0;
    ASSERT_TRUE(ShowTextFromUtf8(Utf8FromShowText(all), &back, &at, &reason)) << reason;
    EXPECT_EQ(back, all);
}

}  // namespace
