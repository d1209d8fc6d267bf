// What a document shown in the page may try against the window: a PDF whose opening script never ends, one that
// asks to print as it opens, a page that hangs when the user closes the window, and a dialog the page asked for
// while it unloaded, whose notice must not outlive the page.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>
#include <vector>

#include "window/page_driver.h"
#include "window/preview_fixtures.h"
#include "window/window_harness.h"
#include "window/window_under_test.h"

extern "C" unsigned long gdk_x11_window_get_xid(GdkWindow* window);

namespace zelmo::window {
namespace {

using json = nlohmann::ordered_json;
using namespace std::chrono_literals;

using test::hold_preview;
using test::pdf_with_open_action;
using test::pdf_with_open_script;
using test::show_in_frame;
using test::WindowTransport;
using testing::pump_for;
using testing::pump_until;
using testing::run_beside_main_loop;

// While it lives: counts the web view's print requests, and closes every other window that shows beside the main
// one (a print dialog runs a main loop of its own, which would hold the test), keeping their titles.
class other_windows {
public:
    explicit other_windows(GtkWidget* main) : main_(main) {
        hook_ =
            g_signal_add_emission_hook(g_signal_lookup("print", WEBKIT_TYPE_WEB_VIEW), 0, &count_print, this, nullptr);
        timer_ = g_timeout_add(50, &close_others, this);
    }
    ~other_windows() {
        g_signal_remove_emission_hook(g_signal_lookup("print", WEBKIT_TYPE_WEB_VIEW), hook_);
        g_source_remove(timer_);
    }
    other_windows(const other_windows&) = delete;
    other_windows& operator=(const other_windows&) = delete;

    int print_requests = 0;
    std::vector<std::string> shown;

private:
    static gboolean count_print(GSignalInvocationHint*, guint, const GValue*, gpointer data) {
        static_cast<other_windows*>(data)->print_requests += 1;
        return TRUE;
    }
    static gboolean close_others(gpointer data) {
        auto* self = static_cast<other_windows*>(data);
        GList* all = gtk_window_list_toplevels();
        for (GList* w = all; w; w = w->next) {
            GtkWidget* widget = GTK_WIDGET(w->data);
            if (widget == self->main_ || !gtk_widget_get_visible(widget)) continue;
            const char* title = gtk_window_get_title(GTK_WINDOW(widget));
            self->shown.push_back(title ? title : "(uten tittel)");
            if (GTK_IS_DIALOG(widget))
                gtk_dialog_response(GTK_DIALOG(widget), GTK_RESPONSE_CANCEL);
            else
                gtk_widget_hide(widget);
        }
        g_list_free(all);
        return G_SOURCE_CONTINUE;
    }

    GtkWidget* main_;
    gulong hook_ = 0;
    guint timer_ = 0;
};

// Alt+F4 pressed on the display: the window manager asks the window to close.
void press_alt_f4(test::window_under_test& window) {
    GtkWidget* top = GTK_WIDGET(window.transport->gtk_window());
    gtk_window_present(GTK_WINDOW(top));
    const auto id = std::to_string(gdk_x11_window_get_xid(gtk_widget_get_window(top)));
    run_beside_main_loop("xdotool windowactivate --sync " + id + " key --clearmodifiers alt+F4");
}

bool window_closes(test::window_under_test& window) {
    return pump_until([&] { return window.transport->gtk_window() == nullptr; }, 90s);
}

// A PDF whose opening script loops for ever (after asking to print, which tells when the viewer has reached the
// document's opening): the page goes on answering, and Alt+F4 asks the page, which may keep the window open.
TEST_F(WindowTransport, ALoopingPdfLeavesThePageAnsweringAndAltF4AsksThePage) {
    count_close_requests(*window);
    other_windows others(GTK_WIDGET(window->transport->gtk_window()));
    show_in_frame(*window,
                  hold_preview(*window, pdf_with_open_script("this.print(); while (true) {}"), "application/pdf"));
    ASSERT_TRUE(pump_until([&] { return others.print_requests > 0; }, 90s)) << "the viewer never opened the PDF";
    EXPECT_EQ(window->eval("return document.querySelector('.login-view') !== null;"), true);
    EXPECT_EQ(window->page_call("plugin:app|version")["value"], "1.8.0");

    press_alt_f4(*window);
    ASSERT_TRUE(window->wait_for("window.__closeRequests", 1, 60s));
    EXPECT_NE(window->transport->gtk_window(), nullptr);  // the page's own question may keep it open
    window->eval(
        "window.webkit.messageHandlers.zelmo.postMessage("
        "JSON.stringify({ id: 1, cmd: 'plugin:window|destroy', args: {} })); return null;");
    EXPECT_TRUE(window_closes(*window));
    EXPECT_TRUE(others.shown.empty()) << others.shown.front();
}

// A page that no longer runs any script (caught in a loop) cannot hold the window: Alt+F4 closes it after a while.
TEST_F(WindowTransport, AltF4ClosesTheWindowOfAPageThatHangs) {
    count_close_requests(*window);
    webkit_web_view_evaluate_javascript(testing::web_view_of(*window->transport), "while (true) {}", -1, nullptr,
                                        nullptr, nullptr, nullptr, nullptr);
    press_alt_f4(*window);
    EXPECT_TRUE(window_closes(*window));
}

// A PDF that asks to print as it opens, by its own script or by the named action: no print dialog shows, and the
// page goes on.
TEST_F(WindowTransport, APdfsPrintRequestOpensNothing) {
    other_windows others(GTK_WIDGET(window->transport->gtk_window()));
    for (const std::string action :
         {std::string("<< /S /JavaScript /JS (this.print\\(true\\);) >>"), std::string("<< /S /Named /N /Print >>")}) {
        SCOPED_TRACE(action);
        const int before = others.print_requests;
        show_in_frame(*window, hold_preview(*window, pdf_with_open_action(action), "application/pdf"));
        ASSERT_TRUE(pump_until([&] { return others.print_requests > before; }, 90s));
        EXPECT_EQ(window->page_call("plugin:app|version")["value"], "1.8.0");
    }
    EXPECT_TRUE(others.shown.empty()) << others.shown.front();
}

// The page asked for an alert while it unloaded (the web view drops it); after the reload, a dialog from a frame
// with the same text is not taken for the page's own.
TEST_F(WindowTransport, ADialogDroppedAsThePageUnloadsLetsNothingThroughLater) {
    window->eval(
        "window.__before = true; addEventListener('pagehide', () => alert('Logg inn på nytt.')); "
        "return null;");
    webkit_web_view_reload(testing::web_view_of(*window->transport));
    ASSERT_TRUE(
        window->wait_for("window.__before === undefined && document.querySelector('.login-view') !== null", true, 60s));
    window->eval(
        "const f = document.createElement('iframe'); document.body.appendChild(f); "
        "f.contentWindow.alert('Logg inn på nytt.'); return null;");
    EXPECT_TRUE(window->dialogs.shown.empty()) << window->dialogs.shown.front().message;
    window->eval("alert('Logg inn på nytt.'); return null;");
    ASSERT_EQ(window->dialogs.shown.size(), 1u);
    EXPECT_EQ(window->dialogs.shown[0].message, "Logg inn på nytt.");
}

}  // namespace
}  // namespace zelmo::window
