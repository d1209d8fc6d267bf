#pragma once
// Keeps the user's keys and pointer presses in the order they were given. WebKitGTK hands key events to the web
// process one at a time, each once the page has handled the one before, but sends a pointer press at once: behind
// a busy page a click overtakes the keys typed before it, moves the focus, and those keys land in the field clicked.
// So a press waits while keys handed to the page before it are still on their way, and so does every key, press,
// release and pointer move that comes after it; once the page has seen those keys, they go on in their order.
// Without keys on their way a press goes at once.
//
// How far the page is: counters of the trusted key events and pointer presses it has seen, kept in the shell's
// isolated world of the top frame (input_count_script) and asked for while input is on its way. Input the counters
// cannot see (in a sub-frame, or lost with a document that went) would hold a press for good, so nothing waits
// longer than a while after the last key or press and the last movement of the page's counters.
//
// World: the GTK main loop.
#include <webkit2/webkit2.h>

#include <string_view>

namespace zelmo::window {

// Isolated world, top frame, at document start: the counters.
extern const std::string_view input_count_script;

// Puts the order keeper on `view` (for as long as the view lives); the caller adds input_count_script to the view's
// isolated world `world`.
void keep_input_order(WebKitWebView* view, const char* world);

}  // namespace zelmo::window
