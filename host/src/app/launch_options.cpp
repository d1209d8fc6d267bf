#include "app/launch_options.h"

#include <charconv>

namespace zelmo {

result<launch_options> parse_launch_options(const std::vector<std::string>& args) {
    launch_options options;
    options.original_args = args;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--serve") {
            options.serve = true;
        } else if (a == "--port" || a.starts_with("--port=")) {
            std::string value;
            if (a == "--port") {
                if (i + 1 >= args.size()) return fail("--port trenger et portnummer.");
                value = args[++i];
            } else {
                value = a.substr(7);
            }
            unsigned v = 0;
            auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
            if (ec != std::errc{} || p != value.data() + value.size() || value.empty() || v > 65535)
                return fail("Ugyldig port \"" + value + "\": bruk et tall fra 1 til 65535 (0 lar systemet velge).");
            options.port = static_cast<std::uint16_t>(v);
        }
    }
    return options;
}

}  // namespace zelmo
