// Orders texts ignoring letter case (Unicode case folding), so that names
// differing only in case are one key.
#pragma once

#include <string>
#include <string_view>

#include "support/vuapal/Utf8Compare.h"

namespace atat {

inline int compareCaseInsensitive(std::string_view a, std::string_view b) noexcept {
    return utf8_compareCaseInsensitive(a.data(), a.data() + a.size(), b.data(),
                                       b.data() + b.size());
}

struct CaseInsensitiveLess {
    bool operator()(const std::string& a, const std::string& b) const noexcept {
        return compareCaseInsensitive(a, b) < 0;
    }
};

}  // namespace atat
