#pragma once
// Where the window's page may go: nothing leaves our own origin. An outside web, mail or phone address that the
// user followed as a link, or one meant for a new window, is handed to the link opener (the system's browser, mail
// or phone program) instead; any other load that would leave (a script's assignment, a frame's source, a file or
// data address) just does not happen, except that a data address the user followed as a link is saved as a
// download (a link with `download`).
#include <string_view>

namespace zelmo::shell {

struct navigation_verdict {
    bool load = false;          // let the web view load it
    bool open_outside = false;  // hand it to the link opener
    bool download = false;      // save it through the download's save dialog
};

// `origin` is our own, e.g. "zelmo://localhost".
navigation_verdict decide_navigation(std::string_view origin, std::string_view target, bool new_window,
                                     bool followed_link);

}  // namespace zelmo::shell
