#pragma once
// The shell's small services of this layer: process restart, link opener, file writes, dialogs and the page's
// event subscriptions (the updater and SQL services register themselves beside them), registered in the order
// the program installs them, with the permission table as the gate in front of every "plugin:" call.
//
// World: main thread, before a transport starts.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/permissions.h"
#include "shell/plugin_registry.h"
#include "shell/services/dialogs.h"
#include "shell/services/file_writes.h"
#include "shell/services/link_opener.h"
#include "shell/services/process_restart.h"
#include "shell/services/window_operations.h"

namespace zelmo::shell {

// What the services keep for the life of the process.
struct shell_service_state {
    event_listeners listeners;
    file_scope files;
    system_launcher links;
    system_process_launcher processes;
};

struct shell_service_setup {
    std::vector<std::string> original_args;  // passed on unchanged by a restart
    std::function<void()> quit;              // ends the event loop (and with it the process)
    std::function<bool(std::string_view origin)> is_local_origin;
};

void register_shell_services(plugin_registry& registry, shell_service_state& state, dialog_backend& dialogs,
                             shell_service_setup setup, const shell_grants& grants = program_grants());

}  // namespace zelmo::shell
