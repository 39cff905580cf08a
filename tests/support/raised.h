#pragma once

#include "platform/error.h"

#include <optional>

namespace quelvar::test {

// The Error that code raises, or nothing when it raises none.
template<typename F> std::optional<platform::Error> raised(F &&code)
{
    try {
        code();
    } catch (const platform::Error &error) {
        return error;
    }
    return std::nullopt;
}

} // namespace quelvar::test
