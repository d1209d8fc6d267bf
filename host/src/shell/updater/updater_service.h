#pragma once
// The shell's updater: "plugin:updater|check" asks the update endpoint whether a newer version is offered;
// "plugin:updater|download_and_install" downloads the offered installer with progress events ("updater-progress":
// {event: "Started" | "Progress" | "Finished", data}), checks its minisign signature against the configured key
// and only then puts it in place of the program file, starts it with the original arguments and ends this process.
//
// World: the handlers run on the main thread and move their network work to the runtime's blocking pool; the
// offered update is guarded by a mutex.
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/events.h"
#include "base/runtime.h"
#include "shell/app_config.h"
#include "shell/plugin_registry.h"
#include "shell/updater/update_reply.h"

namespace zelmo::shell::updater {

struct updater_options {
    std::string endpoint;
    std::string pubkey;
    std::string current_version;
    update_target target;
    std::string ca_file;                     // extra trust anchor for tests; empty in the product
    std::filesystem::path program_file;      // replaced by an install
    std::vector<std::string> original_args;  // passed on to the new version
    std::function<void()> exit_program;      // ends this process with status 0 once the new version runs
};

updater_options updater_options_from(const application_config& config, std::vector<std::string> original_args,
                                     std::function<void()> exit_program);

class updater_service {
public:
    static constexpr std::string_view progress_event = "updater-progress";

    updater_service(updater_options options, runtime& rt, event_sink& events);
    void register_in(plugin_registry& registry);

    // Blocking forms, used by the handlers on the pool (and by tests).
    result<std::optional<offered_update>> check();
    status download_and_install();

private:
    updater_options options_;
    runtime& rt_;
    event_sink& events_;
    std::mutex mutex_;
    std::optional<offered_update> offered_;  // guarded by mutex_
    std::string user_agent_;
};

}  // namespace zelmo::shell::updater
