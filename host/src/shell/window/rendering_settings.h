#pragma once
// How the web view draws the page: the one place for WebKitGTK's rendering settings.
//
// Accelerated compositing is off. With it on, WebKitGTK 2.50 composites every frame on its own compositor thread
// through OpenGL; on machines without a usable GPU (a virtual display, a remote desktop, a virtual machine) that
// is Mesa's software renderer, and the page's full-window animated sea chart kept that thread busy until the web
// process crashed (several times in a quarter of an hour under Xvfb). Off, the page is painted by WebKit's own
// software painter into shared memory: the first frame comes in under half a second instead of about two, the
// web process uses about a quarter less memory, and WebGL still works (its canvas is copied into the page each
// frame), which the 3D viewer needs.
#include <webkit2/webkit2.h>

namespace zelmo::window {

void apply_rendering_settings(WebKitSettings* settings);

}  // namespace zelmo::window
