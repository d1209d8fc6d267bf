#pragma once
// The wall clock as the page and the stored records count it.
#include <chrono>
#include <cstdint>

namespace zelmo {

// Milliseconds since 1970-01-01 UTC, 0 when the clock stands before it.
inline std::uint64_t wall_clock_ms() {
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    return ms < 0 ? 0 : static_cast<std::uint64_t>(ms);
}

}  // namespace zelmo
