#include <gtest/gtest.h>

#include "platform/WholeText.h"

namespace davlo {
namespace {

TEST(WholeText, EveryLineEndsInCrLfAndTheOpenLastLineIsNoLine) {
    const struct {
        const char* lines;
        const char* whole;
    } cases[] = {
        {"", ""},
        {"abc", "abc\r\n"},
        {"abc\n", "abc\r\n"},
        {"a\nb\n", "a\r\nb\r\n"},
        {"a\n\n", "a\r\n\r\n"},
        {"\n", "\r\n"},
        {"\tx\xC2\xA0y\n", "\tx\xC2\xA0y\r\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(WholeTextOfLines(c.lines), c.whole) << '"' << c.lines << '"';
}

}  // namespace
}  // namespace davlo
