// Any byte string as a variable name: no crash, and every accepted name gives a well-formed Read Tag request.
#include <cstdlib>
#include <string_view>

#include "plc/request_path.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view name(reinterpret_cast<const char*>(data), size);
    auto request = zelmo::plc::build_read_request(name);
    if (!request) {
        if (request.error_message().empty()) std::abort();
        return 0;
    }
    const auto& r = *request;
    const std::size_t path_bytes = 2 * std::size_t{r[1]};
    if (name.empty() || name.size() > 240) std::abort();
    if (r[0] != 0x4C || r.size() != path_bytes + 4 || path_bytes > 510) std::abort();
    if (r[r.size() - 2] != 0x01 || r[r.size() - 1] != 0x00) std::abort();
    // Walk the path: only symbol and 32-bit element segments, each word aligned, filling it exactly.
    std::size_t at = 2;
    while (at < 2 + path_bytes) {
        if (r[at] == 0x91) {
            at += 2 + r[at + 1] + (r[at + 1] % 2);
        } else if (r[at] == 0x2A && r[at + 1] == 0x00) {
            at += 6;
        } else {
            std::abort();
        }
    }
    if (at != 2 + path_bytes) std::abort();
    return 0;
}
