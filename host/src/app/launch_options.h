#pragma once
// The few launch options of our own: "--serve" and "--port N". Every other argument is kept as it came (it is
// passed on unchanged on a restart) and otherwise ignored.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"

namespace zelmo {

struct launch_options {
    bool serve = false;
    std::optional<std::uint16_t> port;
    std::vector<std::string> original_args;  // argv[1..], unchanged
};

result<launch_options> parse_launch_options(const std::vector<std::string>& args);

}  // namespace zelmo
