#pragma once
// Keeps the user's keys and pointer presses in the order they were given. WebKitGTK hands key events to the web
// process one at a time, each once the page has handled the one before, and pointer events the same way in a line
// of their own: behind a busy page a click overtakes the keys typed before it and moves the focus, so those keys
// land in the field clicked; and a key typed after a click that still waits in the pointer's line (behind a pointer
// move the page has not finished with) reaches the page first and lands in the field the click was meant to leave.
// So a press or release waits while keys handed to WebKit before it are still on their way to the page, a key
// waits while a press or release is, and while anything waits every key, press, release and pointer move after it
// waits too; they go on in their order as the page sees what was before them.
//
// How far the page is: a script in the shell's isolated world of every frame (a preview, a form in a frame) tells
// the host of each trusted key event and pointer press its document sees. Input no frame counts (a press on a
// scroll bar, a key for a document that went) must not hold the rest for good: while input waits, the page is asked
// a question, and an answer comes only after the page has handled all the input WebKit sent it before the question;
// once a few answers in a row came with nothing counted in between, what is left on its way will not be counted.
// No clock decides: a slow page is waited for however slow it is.
//
// World: the GTK main loop.
#include <webkit2/webkit2.h>

namespace zelmo::window {

// Puts the order keeper on `view` (for as long as the view lives): its counting script and message handlers go into
// the view's isolated world `world`. False when the handlers cannot be set up.
bool keep_input_order(WebKitWebView* view, const char* world);

}  // namespace zelmo::window
