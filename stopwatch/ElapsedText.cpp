#include "stopwatch/ElapsedText.h"

#include <cmath>

namespace davlo {
namespace {

constexpr std::int64_t kSecondsPerDay = 24 * 3600;

void AppendTwoDigits(std::string& text, std::int64_t value) {
    text.push_back(static_cast<char>('0' + value / 10));
    text.push_back(static_cast<char>('0' + value % 10));
}

}  // namespace

std::int64_t SpanMs(ClockMs earlierMs, ClockMs laterMs) { return std::llround(laterMs - earlierMs); }

std::string ElapsedText(std::int64_t spanMs) {
    const std::int64_t seconds = spanMs / 1000;
    // The seconds are read as a time of day, so a negative span counts back from midnight.
    std::int64_t secondOfDay = seconds % kSecondsPerDay;
    if (secondOfDay < 0) secondOfDay += kSecondsPerDay;
    std::int64_t hundredths = (spanMs / 10) % 100;
    if (hundredths < 0) hundredths = -hundredths;

    std::string text;
    text.reserve(11);
    AppendTwoDigits(text, secondOfDay / 3600);
    text.push_back(':');
    AppendTwoDigits(text, secondOfDay / 60 % 60);
    text.push_back(':');
    AppendTwoDigits(text, secondOfDay % 60);
    text.push_back('.');
    AppendTwoDigits(text, hundredths);
    return text;
}

}  // namespace davlo
