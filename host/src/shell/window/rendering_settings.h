#pragma once
// How the web view draws the page: the one place for WebKitGTK's rendering settings.
//
// Accelerated compositing is off. With it on, WebKitGTK 2.50 composites every frame of the page on a compositor
// thread of the web process through OpenGL; on a machine without a usable GPU (a virtual display, a remote
// desktop, a virtual machine) that is Mesa's software renderer, the page's full-window animated sea chart keeps it
// busy, and that thread is where the web process was seen to crash. Off, there is no compositor thread: WebKit's
// own software painter draws the page into shared memory, the first frame comes sooner and the web process needs
// less memory. WebGL still works (its canvas is read back into the page each frame), which the 3D viewer needs.
#include <webkit2/webkit2.h>

namespace zelmo::window {

void apply_rendering_settings(WebKitSettings* settings);

}  // namespace zelmo::window
