#include "shell/window/gtk_compat.h"

#include <cmath>
#include <vector>

namespace zelmo::window::compat {
namespace {

struct last_press {
    int button = 0;
    int x_root = 0, y_root = 0;
    guint32 time = 0;
};

gboolean on_press(GtkWidget* view, GdkEventButton* event, gpointer) {
    if (event->type == GDK_BUTTON_PRESS && event->button == 1) {
        auto* press = static_cast<last_press*>(g_object_get_data(G_OBJECT(view), "zelmo-last-press"));
        if (press)
            *press = last_press{1, static_cast<int>(event->x_root), static_cast<int>(event->y_root), event->time};
    }
    return FALSE;  // the page still gets the press
}

}  // namespace

void set_background(GtkWidget* window, WebKitWebView* view, const std::array<std::uint8_t, 4>& rgba) {
    GdkRGBA colour{rgba[0] / 255.0, rgba[1] / 255.0, rgba[2] / 255.0, rgba[3] / 255.0};
    webkit_web_view_set_background_color(view, &colour);
    auto css = "window { background-color: rgba(" + std::to_string(rgba[0]) + "," + std::to_string(rgba[1]) + "," +
               std::to_string(rgba[2]) + "," + std::to_string(rgba[3] / 255.0) + "); }";
    GtkCssProvider* provider = gtk_css_provider_new();
    gtk_css_provider_load_from_data(provider, css.c_str(), -1, nullptr);
    gtk_style_context_add_provider(gtk_widget_get_style_context(window), GTK_STYLE_PROVIDER(provider),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(provider);
}

void track_presses(GtkWidget* view) {
    g_object_set_data_full(G_OBJECT(view), "zelmo-last-press", new last_press{},
                           [](gpointer p) { delete static_cast<last_press*>(p); });
    gtk_widget_add_events(view, GDK_BUTTON_PRESS_MASK);
    g_signal_connect(view, "button-press-event", G_CALLBACK(on_press), nullptr);
}

void begin_move(GtkWidget* window, GtkWidget* view) {
    auto* press = static_cast<last_press*>(g_object_get_data(G_OBJECT(view), "zelmo-last-press"));
    if (!press || press->button != 1) return;
    gtk_window_begin_move_drag(GTK_WINDOW(window), press->button, press->x_root, press->y_root, press->time);
}

GdkPixbuf* propeller_icon() {
    constexpr int size = 32;
    constexpr double centre = 15.5, pi = 3.14159265358979323846;
    // Inside test of the shape in polar form: a hub and three rounded blades 120 degrees apart.
    auto inside = [&](double x, double y, double grow) {
        double dx = x - centre, dy = y - centre, r = std::hypot(dx, dy);
        if (r <= 4.0 + grow) return true;
        if (r > 14.0 + grow) return false;
        double angle = std::atan2(dy, dx);
        for (int blade = 0; blade < 3; ++blade) {
            double d = std::remainder(angle - (blade * 2 * pi / 3 - pi / 2), 2 * pi);
            double half_width = 0.55 * std::sin(pi * std::min(r, 14.0) / 15.0) + grow / std::max(r, 1.0);
            if (std::abs(d) <= half_width) return true;
        }
        return false;
    };
    std::vector<guint8> pixels(size * size * 4, 0);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            guint8* p = &pixels[(y * size + x) * 4];
            if (inside(x, y, 0)) {
                p[0] = p[1] = p[2] = 255;
                p[3] = 255;
            } else if (inside(x, y, 1.2)) {
                p[0] = 15, p[1] = 23, p[2] = 42, p[3] = 255;
            }
        }
    GBytes* bytes = g_bytes_new(pixels.data(), pixels.size());
    GdkPixbuf* icon = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, size, size, size * 4);
    g_bytes_unref(bytes);
    return icon;
}

std::string value_text(JSCValue* value) {
    if (!value || jsc_value_is_undefined(value)) return "null";
    gchar* text = jsc_value_to_string(value);
    std::string out = text ? text : "null";
    g_free(text);
    return out;
}

}  // namespace zelmo::window::compat
