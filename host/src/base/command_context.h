#pragma once
// What a command body gets from the request besides its keyed arguments: the runtime to run on, the channel
// for events to the page and the calling window. State that a module keeps between calls (the VNC bridges) is
// handed to its commands by the app, which owns it.
#include <string>

#include "base/events.h"
#include "base/runtime.h"

namespace zelmo {

struct command_context {
    runtime& rt;
    event_sink& events;
    std::string window_label;  // always "main" in this program
};

}  // namespace zelmo
