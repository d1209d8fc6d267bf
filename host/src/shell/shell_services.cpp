#include "shell/shell_services.h"

namespace zelmo::shell {

void register_shell_services(plugin_registry& registry, shell_service_state& state, dialog_backend& dialogs,
                             shell_service_setup setup, const shell_grants& grants) {
    register_process_restart(registry, std::move(setup.original_args), state.processes, std::move(setup.quit));
    register_link_opener(registry, grants, state.links);
    register_file_write_services(registry, state.files);
    register_dialog_services(registry, dialogs, state.files);
    register_event_services(registry, state.listeners);
    install_permission_gate(registry, grants, std::move(setup.is_local_origin));
}

}  // namespace zelmo::shell
