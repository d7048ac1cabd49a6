#pragma once

// The one rule by which a multi-line box's content becomes its whole text: every line followed by CR LF,
// the last one included, and the empty text for an empty box. A box always ends in an open line, so a
// trailing empty line is the box's end and not a line of its own.

#include <string>
#include <string_view>

namespace davlo {

// lines: the box's lines joined by '\n', exactly as the box holds them.
std::string WholeTextOfLines(std::string_view lines);

}  // namespace davlo
