#include "shell/seam.h"

namespace zelmo::shell {

void seam::invoke(invoke_request request) const {
    if (request.name.starts_with(plugin_prefix)) {
        services_.handle(request);
        return;
    }
    if (commands_ && commands_->dispatch(request)) return;
    request.reply(fail(command_not_found_text(request.name)));
}

}  // namespace zelmo::shell
