#pragma once
// Time limits of the tests on a busy machine. A test states what a wait needs on a quiet machine; scaled() gives
// that times ZELMO_TEST_TIME_SCALE (default 3, which holds beside a load of twice the cores; the build hands every
// CTest entry the value it was configured with). Times the product itself fixes stay as they are: only a test's own
// wait around them scales. The waiting helpers of host/tests (recording_sink, enip_responder, the window's
// pump_until and wait_for) scale their limits themselves; a test scales only the limits it waits on directly.
#include <chrono>
#include <cstdlib>
#include <thread>

namespace zelmo::test {

inline double time_scale() {
    static const double scale = [] {
        const char* text = std::getenv("ZELMO_TEST_TIME_SCALE");
        if (text == nullptr || *text == '\0') return 3.0;
        char* end = nullptr;
        const double value = std::strtod(text, &end);
        // A value that is not a positive number is a mistake in the caller's set-up: keep the default.
        return end != nullptr && *end == '\0' && value > 0 ? value : 3.0;
    }();
    return scale;
}

// A quiet machine's limit times the scale.
template <class Rep, class Period>
std::chrono::milliseconds scaled(std::chrono::duration<Rep, Period> quiet_limit) {
    const auto ms = std::chrono::duration<double, std::milli>(quiet_limit).count() * time_scale();
    return std::chrono::milliseconds(static_cast<std::chrono::milliseconds::rep>(ms + 0.5));
}

// Asks `done` every `every` until it holds or the scaled `quiet_limit` has passed; gives its last answer.
template <class Done>
bool poll_until(Done&& done, std::chrono::milliseconds quiet_limit,
                std::chrono::milliseconds every = std::chrono::milliseconds(10)) {
    const auto until = std::chrono::steady_clock::now() + scaled(quiet_limit);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= until) return done();
        std::this_thread::sleep_for(every);
    }
    return true;
}

}  // namespace zelmo::test
