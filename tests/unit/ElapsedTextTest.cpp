#include <gtest/gtest.h>

#include <cstdint>

#include "stopwatch/ElapsedText.h"

namespace davlo {
namespace {

TEST(ElapsedText, WritesHoursMinutesSecondsAndTruncatedHundredths) {
    const struct {
        std::int64_t spanMs;
        const char* text;
    } cases[] = {
        {0, "00:00:00.00"},          {9, "00:00:00.00"},          {10, "00:00:00.01"},
        {19, "00:00:00.01"},         {999, "00:00:00.99"},        {1000, "00:00:01.00"},
        {61'234, "00:01:01.23"},     {3'599'999, "00:59:59.99"},  {3'600'000, "01:00:00.00"},
        {86'399'999, "23:59:59.99"}, {86'400'000, "00:00:00.00"},  // Whole days are dropped.
        {90'061'010, "01:01:01.01"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ElapsedText(c.spanMs), c.text) << c.spanMs << " ms";
    }
}

TEST(ElapsedText, SpanOfTwoReadingsIsTheirExactDifference) {
    EXPECT_EQ(SpanMs(1000.0, 2500.0), 1500);
    EXPECT_EQ(ElapsedText(SpanMs(1000.0, 2500.0)), "00:00:01.50");
    // Readings of a long-running machine are still held exactly.
    EXPECT_EQ(SpanMs(9'007'199'254'000.0, 9'007'199'254'740.0), 740);
}

}  // namespace
}  // namespace davlo
