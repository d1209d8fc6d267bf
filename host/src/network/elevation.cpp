#include "network/elevation.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "network/process_runner.h"

namespace zelmo::network {

namespace {

constexpr const char* helper_file_name = "zelmo-net-helper";

std::string helper_beside_program() {
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::string("/usr/bin/") + helper_file_name;
    return (self.parent_path() / helper_file_name).string();
}

}  // namespace

elevation_options default_elevation() {
    elevation_options options;
    options.helper_path = helper_beside_program();
    options.in_place = ::geteuid() == 0;
    return options;
}

status run_elevated(const elevation_options& options, const std::vector<std::string>& helper_args) {
    if (options.in_place) {
        auto run = run_for_output(options.helper_path, helper_args);
        if (run) return ok_v;
        // A failed change must never read as nothing: the helper always explains itself, so an empty text
        // means it died before it could.
        if (run.error_message().empty()) return fail(change_failed_text);
        return fail(run.error_message());
    }

    std::vector<std::string> args;
    args.reserve(helper_args.size() + 1);
    args.push_back(options.helper_path);
    args.insert(args.end(), helper_args.begin(), helper_args.end());
    auto run = run_process(options.pkexec_path, args);
    if (!run) return fail(elevation_unavailable_text);
    switch (run->exit_code) {
    case 0: return ok_v;
    case pkexec_dismissed_exit: return fail(elevation_declined_text);
    case pkexec_failed_exit: return fail(elevation_unavailable_text);
    default: return fail(change_failed_text);
    }
}

}  // namespace zelmo::network
