#include "platform/WholeText.h"

namespace davlo {

std::string WholeTextOfLines(std::string_view lines) {
    std::string whole;
    whole.reserve(lines.size() + lines.size() / 8 + 2);
    std::size_t begin = 0;
    while (begin < lines.size()) {
        std::size_t end = lines.find('\n', begin);
        if (end == std::string_view::npos) end = lines.size();
        whole.append(lines.substr(begin, end - begin));
        whole.append("\r\n");
        begin = end + 1;
    }
    return whole;
}

}  // namespace davlo
