#pragma once
// What a command body gets from the request besides its keyed arguments: the runtime to run on, the channel
// for events to the page, the calling window and the managed state.
#include <string>

#include "base/events.h"
#include "base/runtime.h"

namespace zelmo {

namespace vnc {
class vnc_bridges;
}

struct command_context {
    runtime& rt;
    event_sink& events;
    std::string window_label;  // always "main" in this program
    vnc::vnc_bridges& bridges;
};

}  // namespace zelmo
