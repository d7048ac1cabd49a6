#pragma once

// The conversions between the program's UTF-8 texts and the UTF-16 texts of Win32. Invalid input is
// replaced, never rejected. Only the Win32 binding and its tests use them.

#include <string>

namespace davlo {

std::wstring Wide(const std::string& utf8);
std::string Utf8(const std::wstring& wide);

}  // namespace davlo
