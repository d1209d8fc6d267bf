#pragma once
// Small GTK and WebKitGTK details kept in one place.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <array>
#include <cstdint>
#include <string>

namespace zelmo::window::compat {

// Paints the window and the web view in the page's dark colour before the page has painted.
void set_background(GtkWidget* window, WebKitWebView* view, const std::array<std::uint8_t, 4>& rgba);

// Remembers the last primary press inside the web view, which a drag started from the page needs.
void track_presses(GtkWidget* view);
// Starts moving the window from the last press (a frameless window has no title bar of the system's).
void begin_move(GtkWidget* window, GtkWidget* view);

// The window icon: a white three-bladed propeller with a dark outline, 32 x 32 RGBA.
GdkPixbuf* propeller_icon();

// A text from a JavaScript value of a finished evaluation (JSON.stringify applied by the caller's script).
std::string value_text(JSCValue* value);

}  // namespace zelmo::window::compat
