#pragma once
// HTTPS GET through libcurl for the updater: the endpoint's JSON reply and the installer download.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"

namespace zelmo::shell::updater {

struct fetch_options {
    std::string accept;
    std::string user_agent;
    std::string ca_file;  // extra trust anchor (tests); empty: the system's
    long connect_timeout_s = 20;
    long low_speed_timeout_s = 60;  // abort when under 1 byte/s for this long
    std::size_t max_body = 512ull * 1024 * 1024;
};

struct fetch_reply {
    long status = 0;
    std::vector<std::uint8_t> body;
};

// Called once the length is known (nullopt when the server gives none), then for each received chunk.
struct fetch_progress {
    std::function<void(std::optional<std::uint64_t>)> started;
    std::function<void(std::size_t)> chunk;
};

// Only https URLs are fetched; redirects must stay on https.
result<fetch_reply> https_get(const std::string& url, const fetch_options& options,
                              const fetch_progress* progress = nullptr);

}  // namespace zelmo::shell::updater
