// The window by keyboard alone, with real key presses of the display (xdotool) into WebKitGTK: signing in (Tab to the
// fields, type, Enter), Tab reaching the frame's links and buttons with a visible focus ring, the focus kept on the
// page, the skip link, a tab moved by keys, the map search's suggestions by arrow keys, and overlays opened by Enter
// on their control and closed by Escape with the focus given back. Runs beside the stand-in (ctest
// window.keyboard).
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "window/page_driver.h"
#include "window/window_harness.h"
#include "window/window_under_test.h"

// GDK's X11 window id (gdk/gdkx.h itself brings X11's macros, which clash with GoogleTest's names).
extern "C" unsigned long gdk_x11_window_get_xid(GdkWindow* window);

namespace zelmo::window {
namespace {

using json = nlohmann::ordered_json;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

using test::test_data_dir;
using test::window_under_test;
using testing::pump_for;
using testing::run_beside_main_loop;

// How many keys the page has let go of so far (counted at the window, before any page handler).
int keys_released(window_under_test& window) {
    return window
        .eval(
            "if (window.__keysReleased === undefined) { window.__keysReleased = 0; "
            "addEventListener('keyup', () => { window.__keysReleased += 1; }, true); } "
            "return window.__keysReleased;")
        .get<int>();
}

// Sends real key presses through the display, one xdotool step at a time (a longer burst loses keys on a busy
// machine), and waits until the page has had the last of the `count` keys.
void send_keys(window_under_test& window, const std::string& command, std::size_t count) {
    const int before = keys_released(window);
    run_beside_main_loop(command);
    window.wait_for("window.__keysReleased >= " + std::to_string(before + static_cast<int>(count)), true, 5s);
}
void press(window_under_test& window, const std::string& keys) {
    const auto count = 1 + static_cast<std::size_t>(std::count(keys.begin(), keys.end(), ' '));
    send_keys(window, "xdotool key --delay 80 " + keys, count);
}
void type(window_under_test& window, const std::string& text) {
    send_keys(window, "xdotool type --delay 60 '" + text + "'", text.size());
}

// The id, tag, name and focus ring of the element in focus ("none" when it shows none).
json focused(window_under_test& window) {
    return window.eval(R"JS(
        const e = document.activeElement;
        if (!e || e === document.body) return null;
        const s = getComputedStyle(e);
        const ring = s.outlineStyle !== 'none' && parseFloat(s.outlineWidth) > 0 ? 'outline'
          : s.boxShadow !== 'none' ? 'shadow' : 'none';
        return { id: e.id, tag: e.tagName, name: (e.getAttribute('aria-label') ?? e.textContent ?? '').trim().slice(0, 40),
                 ring, visible: e.matches(':focus-visible') };)JS");
}

// Presses Tab until the element `selector` names has the focus; false after `limit` presses.
bool tab_to(window_under_test& window, const std::string& selector, int limit = 12) {
    const std::string check = "document.activeElement?.matches(" + json(selector).dump() + ") === true";
    for (int i = 0; i < limit; ++i) {
        if (window.eval("return " + check + ";") == true) return true;
        press(window, "Tab");
    }
    return window.eval("return " + check + ";") == true;
}

// The window in front of the display with the keyboard's focus, on the sign-in page.
void give_keyboard(window_under_test& window) {
    GtkWidget* top = GTK_WIDGET(window.transport->gtk_window());
    gtk_window_present(GTK_WINDOW(top));
    const auto id = gdk_x11_window_get_xid(gtk_widget_get_window(top));
    run_beside_main_loop("xdotool windowactivate --sync " + std::to_string(id) + " windowfocus --sync " +
                         std::to_string(id));
    pump_for(300ms);
}

class KeyboardWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("ZELMO_STANDIN_RUNNING")) GTEST_SKIP() << "runs beside the stand-in (ctest window.keyboard)";
        dir = test_data_dir("keyboard");
        fs::remove_all(dir);
        window = std::make_unique<window_under_test>(dir);
        ASSERT_TRUE(
            window->wait_for("document.getElementById('startup-screen') === null && "
                             "document.querySelector('#login-email') !== null && "
                             "!document.querySelector('#login-email').disabled",
                             true, 90s));
        give_keyboard(*window);
    }
    void TearDown() override {
        window.reset();
        fs::remove_all(dir);
    }

    // Signs in by the keyboard alone: Tab to each field, type, Enter.
    void sign_in_by_keyboard() {
        ASSERT_TRUE(tab_to(*window, "#login-email")) << focused(*window).dump();
        type(*window, "ola.nordmann@zelmo.no");
        ASSERT_TRUE(tab_to(*window, "#login-password")) << focused(*window).dump();
        type(*window, "zelmo-demo");
        press(*window, "Return");
        ASSERT_TRUE(window->wait_for("!location.hash.startsWith('#/login')", true, 30s))
            << window
                   ->eval(
                       "return [document.getElementById('login-email').value, "
                       "document.getElementById('login-password').value.length];")
                   .dump();
    }

    std::string dir;
    std::unique_ptr<window_under_test> window;
};

TEST_F(KeyboardWindow, SignsInByKeyboardAndTabReachesLinksAndButtonsWithAVisibleRing) {
    sign_in_by_keyboard();
    ASSERT_TRUE(window->wait_for("document.querySelector('[role=\"tabpanel\"]:not([hidden]) h1') !== null", true, 30s));
    // From the top of the document: WebKit's Tab reaches links and buttons too, not only fields, each with its ring.
    window->eval(
        "document.body.tabIndex = -1; document.body.focus(); document.body.removeAttribute('tabindex'); "
        "return null;");
    std::vector<json> stops;
    for (int i = 0; i < 12; ++i) {
        press(*window, "Tab");
        stops.push_back(focused(*window));
    }
    const auto reached = [&](const std::string& tag) {
        return std::any_of(stops.begin(), stops.end(), [&](const json& s) { return s.is_object() && s["tag"] == tag; });
    };
    EXPECT_TRUE(reached("A")) << json(stops).dump();
    EXPECT_TRUE(reached("BUTTON")) << json(stops).dump();
    for (const auto& stop : stops) {
        ASSERT_TRUE(stop.is_object()) << "Tab left the page: " << json(stops).dump();
        EXPECT_TRUE(stop["visible"].get<bool>()) << stop.dump();
        EXPECT_NE(stop["ring"], "none") << stop.dump();
    }
}

// After signing in by Enter the focus is on the first page, not on the document's body; from the top of the document
// the first Tab reaches the skip link, whose Enter takes the focus to the page in front; a tab moves along the strip
// by Ctrl+Shift+arrow with the focus kept on it; the map search marks a suggestion by the arrow keys and keeps the
// focus in its field.
TEST_F(KeyboardWindow, FocusStaysOnThePageAndCompositeControlsTakeTheirKeys) {
    sign_in_by_keyboard();
    ASSERT_TRUE(window->wait_for("document.querySelector('[role=\"tabpanel\"]:not([hidden]) h1') !== null", true, 30s));
    EXPECT_TRUE(
        window->wait_for("document.activeElement?.closest('[role=\"tabpanel\"]:not([hidden])') != null", true, 10s))
        << focused(*window).dump();

    window->eval(
        "document.body.tabIndex = -1; document.body.focus(); document.body.removeAttribute('tabindex'); "
        "return null;");
    press(*window, "Tab");
    EXPECT_EQ(window->eval("return document.activeElement?.classList.contains('skip-link') === true;"), true)
        << focused(*window).dump();
    press(*window, "Return");
    EXPECT_EQ(window->eval("return document.activeElement?.matches('[role=\"tabpanel\"]:not([hidden])') === true;"),
              true)
        << focused(*window).dump();

    const auto titles = [&] {
        return window->eval(
            "return Array.from(document.querySelectorAll('[role=\"tab\"] .workspace-tab-title'), "
            "(e) => e.textContent);");
    };
    window->eval("location.hash = '#/kart'; return null;");
    ASSERT_TRUE(window->wait_for("document.querySelectorAll('[role=\"tab\"]').length === 2", true, 15s));
    window->eval("document.querySelector('[role=\"tab\"][aria-selected=\"true\"]').focus(); return null;");
    press(*window, "ctrl+shift+Left");
    EXPECT_TRUE(window->wait_for(
        "document.querySelector('[role=\"tab\"] .workspace-tab-title')?.textContent === 'Kart'", true, 5s))
        << titles().dump();
    EXPECT_EQ(window->eval("return document.activeElement?.getAttribute('aria-selected') === 'true';"), true)
        << focused(*window).dump();

    ASSERT_TRUE(window->wait_for(
        "document.querySelectorAll('[role=\"tabpanel\"]:not([hidden]) .zelmo-ship-marker').length > 0", true, 30s));
    window->eval("document.querySelector('.map-search-input').focus(); return null;");
    type(*window, "a");
    ASSERT_TRUE(window->wait_for("document.querySelector('.map-search-list [role=\"option\"]') !== null", true, 10s));
    press(*window, "Down");
    EXPECT_TRUE(
        window->wait_for("document.querySelector('.map-search-input').getAttribute('aria-activedescendant') === "
                         "document.querySelector('.map-search-list [aria-selected=\"true\"]')?.id",
                         true, 5s));
    press(*window, "Return");
    EXPECT_TRUE(window->wait_for("document.querySelector('.map-search-input').value === ''", true, 5s));
    EXPECT_EQ(window->eval("return document.activeElement?.classList.contains('map-search-input') === true;"), true)
        << focused(*window).dump();
}

// Each overlay: its route, its opener and the overlay. Opened by Enter on the opener, it takes the focus; Escape
// closes it and the opener has the focus again.
struct overlay_case {
    const char* route;
    const char* opener;
    const char* overlay;
};
const overlay_case overlays[] = {
    {"/hjem", ".version-open", "[role=\"dialog\"]"},
    {"/support/new/", ".choose-ship", ".chooser"},
    {"/service/leksikon", "button[title=\"Fullskjerm\"]", ".lx-fullscreen"},
};

TEST_F(KeyboardWindow, OverlaysOpenOnEnterCloseOnEscapeAndGiveTheFocusBack) {
    sign_in_by_keyboard();
    for (const auto& c : overlays) {
        SCOPED_TRACE(c.route);
        window->eval("location.hash = " + json(std::string("#") + c.route).dump() + "; return null;");
        const std::string opener = "document.querySelector(" + json(c.opener).dump() + ")";
        const std::string overlay = "document.querySelector(" + json(c.overlay).dump() + ")";
        ASSERT_TRUE(window->wait_for(opener + " !== null", true, 30s));
        pump_for(800ms);
        window->eval(opener + ".focus(); return null;");
        press(*window, "Return");
        ASSERT_TRUE(window->wait_for(overlay + " !== null", true, 15s));
        ASSERT_TRUE(window->wait_for(overlay + ".contains(document.activeElement)", true, 5s))
            << focused(*window).dump();
        press(*window, "Tab");
        press(*window, "Tab");
        EXPECT_EQ(window->eval("return " + overlay + ".contains(document.activeElement);"), true)
            << focused(*window).dump();
        press(*window, "Escape");
        ASSERT_TRUE(window->wait_for(overlay + " === null", true, 5s));
        EXPECT_TRUE(window->wait_for("document.activeElement === " + opener, true, 5s)) << focused(*window).dump();
    }
}

}  // namespace
}  // namespace zelmo::window
