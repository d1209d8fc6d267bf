// Keys and clicks reach the page in the order the user gave them, also when the page is slow to handle keys: real
// X events (xdotool) into two fields of the sign-in page, a page script making every key press take its time.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <string>

#include "window/page_driver.h"
#include "window/window_under_test.h"

namespace zelmo::window {
namespace {

using json = nlohmann::ordered_json;
using test::WindowTransport;
using namespace std::chrono_literals;

struct typing_case {
    const char* name;
    int key_busy_ms;     // how long the page's own key handler keeps the page busy for each key press
    bool left_alone;     // the first field is read-only: the page leaves its keys alone and WebKit hands them back
    const char* first;   // typed into the first field
    const char* clicks;  // how the second field is clicked: "click 1" or a double click
    const char* second;  // typed right after the click
    int double_clicks;   // what the second field then counts
};

class KeysAndClicks : public WindowTransport, public ::testing::WithParamInterface<typing_case> {};

// The screen point of the view's point [x, y].
std::string on_screen(test::window_under_test& window, const json& point) {
    gint left = 0, top = 0;
    gdk_window_get_origin(gtk_widget_get_window(GTK_WIDGET(testing::web_view_of(*window.transport))), &left, &top);
    return std::to_string(left + point[0].get<int>()) + " " + std::to_string(top + point[1].get<int>());
}

// Two fields, left and right, on top of the page; the screen point of each field's middle.
json add_fields(test::window_under_test& window, const typing_case& c) {
    return window.eval(R"JS(
        const make = (id, left) => {
          const field = document.createElement('input');
          field.readOnly = id === 'order-first' && readOnly;
          field.id = id;
          field.style.cssText = `position:fixed;top:200px;left:${left}px;width:200px;height:30px;z-index:99999`;
          document.body.appendChild(field);
          const r = field.getBoundingClientRect();
          return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)];
        };
        const busy = )JS" +
                       std::to_string(c.key_busy_ms) + ", readOnly = " + (c.left_alone ? "true" : "false") + R"JS(;
        window.addEventListener('keydown', () => {
          const end = performance.now() + busy;
          while (performance.now() < end) {}
        }, true);
        const points = [make('order-first', 100), make('order-second', 500)];
        window.__doubleClicks = 0;
        document.getElementById('order-second').addEventListener('dblclick', () => { window.__doubleClicks += 1; });
        return points;)JS");
}

TEST_P(KeysAndClicks, EachCharacterLandsInTheFieldItWasTypedInto) {
    const auto& c = GetParam();
    auto points = add_fields(*window, c);
    auto at = [&](int i) { return on_screen(*window, points[i]); };
    ASSERT_EQ(std::system(("xdotool mousemove --sync " + at(0) + " click 1").c_str()), 0);
    ASSERT_TRUE(window->wait_for("document.activeElement?.id", "order-first", 10s));
    // One burst while the main loop waits: the keys of the first text are still in line for the busy page when the
    // click comes. One xdotool a step: "type" takes the rest of its command line as the text.
    const std::string burst = std::string("xdotool type --delay 8 '") + c.first + "' && xdotool mousemove " + at(1) +
                              " " + c.clicks + " && xdotool type --delay 8 '" + c.second + "'";
    ASSERT_EQ(std::system(burst.c_str()), 0);
    const std::string first = c.left_alone ? "" : c.first, both = first + c.second;
    const std::string values =
        "[document.getElementById('order-first').value, document.getElementById('order-second').value]";
    ASSERT_TRUE(window->wait_for(values + ".join('').length", static_cast<int>(both.size()), 30s))
        << window->eval("return " + values + ";");
    EXPECT_EQ(window->eval("return document.getElementById('order-first').value;"), first);
    EXPECT_EQ(window->eval("return document.getElementById('order-second').value;"), std::string(c.second));
    EXPECT_EQ(window->eval("return window.__doubleClicks;"), c.double_clicks);
}

INSTANTIATE_TEST_SUITE_P(WindowInputOrder, KeysAndClicks,
                         ::testing::Values(typing_case{"QuickPage", 0, false, "quick brown", "click 1", "fox", 0},
                                           typing_case{"SlowKeys", 40, false, "slow keys first", "click 1", "then", 0},
                                           typing_case{"SlowKeysLeftAlone", 40, true, "not taken", "click 1", "taken",
                                                       0},
                                           typing_case{"SlowKeysDoubleClick", 40, false, "double",
                                                       "click --repeat 2 --delay 60 1", "after", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// Keys typed into a field inside a frame, then a click on a field of the page and keys typed there: each character
// stays in the field it was typed into. The frame is slow with each key, so the click comes while they are still on
// their way.
TEST_F(WindowTransport, KeysTypedInAFrameStayThereWhenAFieldOfThePageIsClicked) {
    // [frame's field, page's field], each its view point.
    auto points = window->eval(R"JS(
        const frame = document.createElement('iframe');
        frame.id = 'order-frame';
        frame.style.cssText = 'position:fixed;top:150px;left:100px;width:300px;height:120px;z-index:99999;border:0';
        frame.srcdoc = '<input id="in-frame" style="position:absolute;top:40px;left:20px;width:200px;height:30px">';
        document.body.appendChild(frame);
        await new Promise((resolve) => frame.addEventListener('load', resolve, { once: true }));
        frame.contentWindow.addEventListener('keydown', () => {
          const end = performance.now() + 250;
          while (performance.now() < end) {}
        }, true);
        const page = document.createElement('input');
        page.id = 'order-page';
        page.style.cssText = 'position:fixed;top:200px;left:500px;width:200px;height:30px;z-index:99999';
        document.body.appendChild(page);
        const middle = (r, dx = 0, dy = 0) => [Math.round(dx + r.left + r.width / 2), Math.round(dy + r.top + r.height / 2)];
        const f = frame.getBoundingClientRect();
        return [middle(frame.contentDocument.getElementById('in-frame').getBoundingClientRect(), f.left, f.top),
                middle(page.getBoundingClientRect())];)JS");
    const std::string frame_field = "document.getElementById('order-frame').contentDocument.getElementById('in-frame')";
    const std::string values = "[" + frame_field + ".value, document.getElementById('order-page').value]";
    ASSERT_EQ(std::system(("xdotool mousemove --sync " + on_screen(*window, points[0]) + " click 1").c_str()), 0);
    ASSERT_TRUE(window->wait_for(frame_field + " === " + frame_field + ".ownerDocument.activeElement", true, 10s));
    // One burst while the main loop waits, as above.
    ASSERT_EQ(std::system(("xdotool type --delay 8 'firsttext' && xdotool mousemove " + on_screen(*window, points[1]) +
                           " click 1 && xdotool type --delay 8 'second'")
                              .c_str()),
              0);
    ASSERT_TRUE(window->wait_for(values + ".join('').length", 15, 30s)) << window->eval("return " + values + ";");
    EXPECT_EQ(window->eval("return " + values + ";"), json::array({"firsttext", "second"}));
}

}  // namespace
}  // namespace zelmo::window
