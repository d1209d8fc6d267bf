#pragma once
// A person at the real window, for the by-hand window tools: go to a route, wait for the page, click with the real
// pointer, sign in and out through the page's own form. Log lines carry the minutes since the start.
#include <gtk/gtk.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "window/page_driver.h"

namespace zelmo::window::testing {

struct page_walker {
    window_transport& transport;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();

    void log(const std::string& text) const {
        auto s = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count();
        std::printf("[%3lld:%02lld] %s\n", static_cast<long long>(s / 60), static_cast<long long>(s % 60),
                    text.c_str());
        std::fflush(stdout);
    }

    nlohmann::ordered_json eval(const std::string& body) { return evaluate_json(transport, body, 30s); }
    bool wait_for(const std::string& expression, std::chrono::milliseconds limit = 20s) {
        return pump_until([&] { return eval("return Boolean(" + expression + ");") == true; }, limit);
    }

    void go(const std::string& route) {
        eval("location.hash = " + nlohmann::ordered_json("#" + route).dump() + "; return null;");
        pump_for(1200ms);
    }

    // The window's position on the screen, for the pointer.
    std::pair<int, int> view_origin() {
        gint x = 0, y = 0;
        gdk_window_get_origin(gtk_widget_get_window(GTK_WIDGET(web_view_of(transport))), &x, &y);
        return {x, y};
    }

    // A real click of the pointer on the element `element` (a script expression) names: some things, such as a
    // file chooser, open only on a person's gesture. False when there is no such element.
    bool click_element(const std::string& element) {
        auto box = eval(
            "const e = " + element +
            "; e?.scrollIntoView({ block: 'center' }); "
            "const r = e?.getBoundingClientRect(); return r ? [r.left + r.width / 2, r.top + r.height / 2] : null;");
        if (!box.is_array()) {
            log("no element " + element);
            return false;
        }
        auto [x, y] = view_origin();
        const std::string command = "xdotool mousemove " + std::to_string(x + box[0].get<int>()) + " " +
                                    std::to_string(y + box[1].get<int>()) + " click 1";
        if (std::system(command.c_str()) != 0) log("xdotool failed");
        return true;
    }

    // Signs in through the sign-in form, the fields filled by script (typing through the display drops
    // characters). True when the page left the sign-in route.
    bool sign_in(const std::string& email, const std::string& password) {
        go("/login");
        if (!wait_for("document.querySelector('#login-email') && !document.querySelector('#login-email').disabled")) {
            log("no sign-in form");
            return false;
        }
        eval(R"JS(
            const set = (id, value) => {
              const input = document.getElementById(id);
              input.value = value;
              input.dispatchEvent(new Event('input', { bubbles: true }));
            };
            set('login-email', )JS" +
             nlohmann::ordered_json(email).dump() + R"JS();
            set('login-password', )JS" +
             nlohmann::ordered_json(password).dump() + R"JS();
            document.querySelector('.login-submit').click();
            return null;)JS");
        const bool signed_in = wait_for("!location.hash.startsWith('#/login')");
        if (!signed_in) log("sign-in of " + email + " did not finish");
        pump_for(1000ms);
        return signed_in;
    }

    void sign_out() {
        go("/profil");
        eval(
            "[...document.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Logg ut')?.click(); return "
            "null;");
        wait_for("location.hash.startsWith('#/login')", 10s);
    }
};

}  // namespace zelmo::window::testing
