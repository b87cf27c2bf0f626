// The customer variant of a build: the number that the last two characters of its build
// constant ("KUNDE04") form; 0 when they are not two digits. Each program keeps its own constant.
#pragma once

#include <string_view>

namespace formats {

constexpr int variant_of(std::string_view constant) {
    if (constant.size() < 2) return 0;
    const char a = constant[constant.size() - 2], b = constant[constant.size() - 1];
    if (a < '0' || a > '9' || b < '0' || b > '9') return 0;
    return (a - '0') * 10 + (b - '0');
}

}  // namespace formats
