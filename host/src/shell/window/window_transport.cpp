#include "shell/window/window_transport.h"

#include <iostream>

#include "shell/navigation_policy.h"
#include "shell/permissions.h"
#include "shell/private_folder.h"
#include "shell/seam_wire.h"
#include "shell/window/app_scheme.h"
#include "shell/window/close_offer.h"
#include "shell/window/downloads.h"
#include "shell/window/gtk_compat.h"
#include "shell/window/input_order.h"
#include "shell/window/loopback_filter.h"
#include "shell/window/main_frame_guard.h"
#include "shell/window/main_loop_mailbox.h"
#include "shell/window/memory_pressure.h"
#include "shell/window/page_messages.h"
#include "shell/window/page_scripts.h"
#include "shell/window/pdf_viewer.h"
#include "shell/window/rendering_settings.h"
#include "shell/window/script_dialogs.h"

namespace zelmo::window {

using json = nlohmann::ordered_json;

struct window_state {
    const shell::application_config& config;
    const shell::embedded_files& files;
    const shell::seam& seam;
    shell::event_listeners& listeners;
    std::string data_dir;
    shell::dialog_backend* dialogs = nullptr;
    script_dialogs page_dialogs{config.product_name, [this] { return dialogs; }};
    shell::preview_files previews{std::string(app_origin)};

    GtkWidget* window = nullptr;
    WebKitWebView* view = nullptr;
    bool maximized = false;
    bool loaded_once = false;
    bool reloaded_after_crash = false;  // the next finished load shows the restored notice
    bool closing = false;               // the window closes without its page, whose web process was ended
    int status = 0;
    int last_width = 0, last_height = 0;
    std::shared_ptr<main_loop_mailbox> mailbox = main_loop_mailbox::make();
    close_offer close_offers{[this] { close_hung_page(); }};

    static std::string delivery_script(const std::string& message_text) {
        json literal = message_text;
        return "window.__zelmoSeamDeliver && window.__zelmoSeamDeliver(" + literal.dump(-1, ' ', true) + ")";
    }

    void deliver(const std::string& message_text) {
        if (!view) return;
        std::string script = delivery_script(message_text);
        webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
    }

    // A reply channel usable from any thread.
    shell::reply_fn reply_channel(std::optional<std::uint64_t> id) {
        std::weak_ptr<main_loop_mailbox> weak = mailbox;
        return shell::reply_channel(id, [this, weak](std::string text) {
            if (auto box = weak.lock()) box->post_message([this, text = std::move(text)] { deliver(text); });
        });
    }

    void open_outside(const std::string& uri) {
        shell::invoke_request request{"plugin:opener|open_url", json{{"url", uri}}, "main", std::string(app_origin),
                                      [](result<json>) {}};
        seam.invoke(std::move(request));
    }

    void on_message(std::string_view raw) {
        auto message = read_page_message(raw);
        if (!message) return;
        // The relay runs only in the top frame; the page it reports must be ours, and so must the frame's
        // current document: one of the app's pages, never a preview.
        const char* current = webkit_web_view_get_uri(view);
        const bool from_app = message->origin == app_origin && current && is_app_page_url(current);
        if (message->what == page_message::kind::dialog) {
            if (from_app) announce_dialog(message->body);
            return;
        }
        // Weighed before any of it is read: a call too large is refused by its start alone.
        const bool too_large = message->what == page_message::kind::call_start ||
                               message->body.size() > window_transport::max_message_bytes;
        auto call = too_large ? shell::too_large_call(message->body.substr(0, shell::call_start_bytes))
                              : shell::read_seam_call(message->body);
        if (!call) return;
        shell::invoke_request request;
        request.name = std::move(call->name);
        request.args = std::move(call->args);
        request.window_label = "main";
        request.origin = std::string(message->origin);
        request.reply = reply_channel(call->id);
        if (!from_app) return request.reply(fail(shell::acl_refusal_text(request.name)));
        if (call->refusal) return request.reply(fail(*call->refusal));
        seam.invoke(std::move(request));
    }

    // {kind, message} of a dialog the page is about to ask for.
    void announce_dialog(std::string_view text) {
        auto dialog = shell::parse_bounded_json(text);
        if (dialog.malformed || dialog.too_deep || !dialog.value.is_object()) return;
        const auto& kind = dialog.value["kind"];
        const auto& message = dialog.value["message"];
        if (kind.is_string() && message.is_string())
            page_dialogs.announce(kind.get_ref<const std::string&>(), message.get<std::string>());
    }

    void close_requested() {
        if (view && listeners.any(shell::close_requested_event)) {
            close_offers.offer(view, delivery_script(shell::encode_event(shell::close_requested_event, nullptr)));
            return;
        }
        destroy_window();
    }

    void close_hung_page() {
        closing = true;
        if (view) webkit_web_view_terminate_web_process(view);
        destroy_window();
    }

    void emit(const std::string& event, const json& payload) { deliver(shell::encode_event(event, payload)); }

    void destroy_window() {
        if (window) gtk_widget_destroy(window);  // "destroy" ends the main loop
    }
};

namespace {

void on_script_message(WebKitUserContentManager*, WebKitJavascriptResult* js, gpointer data) {
    static_cast<window_state*>(data)->on_message(compat::value_text(webkit_javascript_result_get_js_value(js)));
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
    auto* s = static_cast<window_state*>(data);
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
        return FALSE;
    auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    std::string target = uri ? uri : "";
    // WebKitGTK does not tell main-frame from sub-frame navigations here, so frames are held to our origin too.
    const bool followed_link =
        webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED &&
        webkit_navigation_action_is_user_gesture(action);
    auto verdict = shell::decide_navigation(app_origin, target, type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION,
                                            followed_link);
    if (verdict.load) return FALSE;
    if (verdict.download) {
        webkit_policy_decision_download(decision);
        return TRUE;
    }
    webkit_policy_decision_ignore(decision);
    if (verdict.open_outside) s->open_outside(target);
    return TRUE;
}

gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
    static_cast<window_state*>(data)->close_requested();
    return TRUE;  // close_requested() destroys the window itself when nobody asks the page
}

void on_destroy(GtkWidget*, gpointer data) {
    auto* s = static_cast<window_state*>(data);
    s->window = nullptr;
    s->view = nullptr;
    if (gtk_main_level() > 0) gtk_main_quit();
}

gboolean on_configure(GtkWidget* window, GdkEventConfigure*, gpointer data) {
    auto* s = static_cast<window_state*>(data);
    int width = 0, height = 0;
    gtk_window_get_size(GTK_WINDOW(window), &width, &height);
    if (width != s->last_width || height != s->last_height) {
        s->last_width = width;
        s->last_height = height;
        s->emit(std::string(shell::resized_event), json{{"width", width}, {"height", height}});
    }
    return FALSE;
}

gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
    static_cast<window_state*>(data)->maximized = (event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
    return FALSE;
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    auto* s = static_cast<window_state*>(data);
    // Dialogs announced by the page before (one dropped while it unloaded) are no notice for the next page.
    if (event == WEBKIT_LOAD_COMMITTED || event == WEBKIT_LOAD_FINISHED) s->page_dialogs.forget_announcements();
    if (event != WEBKIT_LOAD_FINISHED) return;
    s->loaded_once = true;
    if (!s->reloaded_after_crash) return;
    s->reloaded_after_crash = false;
    std::string script = std::string(restored_notice_script) + "(" + json(restored_notice_text).dump() + ")";
    webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer data) {
    auto* s = static_cast<window_state*>(data);
    if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
        g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE))
        return FALSE;
    if (!s->loaded_once) {
        std::cerr << "zelmo-intern: siden kunne ikke lastes (" << (uri ? uri : "") << "): " << error->message << "\n";
        s->status = 1;
        s->destroy_window();
    }
    return FALSE;
}

void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data) {
    auto* s = static_cast<window_state*>(data);
    if (s->closing) return;
    std::cerr << "zelmo-intern: nettleserprosessen stoppet (" << static_cast<int>(reason) << ")\n";
    if (!s->loaded_once) {
        s->status = 1;
        s->destroy_window();
    } else if (s->view) {
        // The same address, route included (the page routes by the fragment); sign-in and tabs come back from
        // the page's local storage, and a short notice says why anything typed is gone.
        s->reloaded_after_crash = true;
        webkit_web_view_reload(s->view);
    }
}

gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data) {
    return static_cast<window_state*>(data)->page_dialogs.handle(dialog);
}

void add_script(WebKitUserContentManager* content, std::string_view source, const char* world,
                WebKitUserContentInjectedFrames frames = WEBKIT_USER_CONTENT_INJECT_TOP_FRAME) {
    std::string text(source);
    WebKitUserScript* script =
        world ? webkit_user_script_new_for_world(text.c_str(), frames, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
                                                 world, nullptr, nullptr)
              : webkit_user_script_new(text.c_str(), frames, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr,
                                       nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
}

}  // namespace

window_transport::window_transport(const shell::application_config& config, const shell::embedded_files& files,
                                   const shell::seam& seam, shell::event_listeners& listeners, std::string data_dir)
    : state_(new window_state{config, files, seam, listeners, std::move(data_dir)}) {}

window_transport::~window_transport() {
    state_->mailbox->close();
    if (state_->window) {
        g_signal_handlers_disconnect_by_data(state_->window, state_.get());
        gtk_widget_destroy(state_->window);
    }
}

std::string default_data_dir(const shell::application_config& config) {
    return std::string(g_get_user_data_dir()) + "/" + config.identifier + "/webview";
}

status window_transport::open() {
    if (!gtk_init_check(nullptr, nullptr)) return fail("Kan ikke åpne vinduet: ingen skjerm er tilgjengelig.");
    auto& s = *state_;
    const auto& settings = s.config.window;
    s.mailbox->on_overflow([&s] {
        if (s.view) webkit_web_view_reload(s.view);
    });

    // The data folder holds the page's local storage, the sign-in's token among it, and the cache folder what the
    // page showed; WebKit makes its folders and files with the umask: both are this user's alone first, also when
    // an earlier start left them open.
    std::string cache_dir = std::string(g_get_user_cache_dir()) + "/" + s.config.identifier + "/webview";
    for (const auto& folder : {s.data_dir, cache_dir})
        if (auto made = shell::make_private_folder(folder); !made)
            return fail("Kan ikke åpne vinduet: " + made.error_message());
    WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
        "base-data-directory", s.data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr);
    WebKitWebContext* context = new_web_context(data);
    g_object_unref(data);
    register_app_scheme(context, s.files, s.previews);

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    if (!webkit_user_content_manager_register_script_message_handler_in_world(content, handler_name, isolated_world))
        return fail("Kan ikke åpne vinduet: meldingskanalen til siden kunne ikke settes opp.");
    g_signal_connect(content, "script-message-received::zelmo", G_CALLBACK(on_script_message), &s);
    add_script(content, relay_script, isolated_world);
    add_script(content, page_bridge_script, nullptr);
    add_script(content, drag_region_script, nullptr);
    add_script(content, frame_guard_script, isolated_world, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES);
    add_script(content, input_count_script, isolated_world);
    add_script(content, pdf_viewer_script, nullptr, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES);
    if (auto filtered = add_loopback_filter(content, cache_dir + "/filters", s.files.content_policy()); !filtered)
        return filtered;

    s.view = WEBKIT_WEB_VIEW(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, nullptr));
    route_downloads(context, s.view, [&s] { return s.dialogs; });
    g_object_unref(context);
    g_object_unref(content);
    WebKitSettings* web_settings = webkit_web_view_get_settings(s.view);
    webkit_settings_set_javascript_can_open_windows_automatically(web_settings, FALSE);
    webkit_settings_set_enable_developer_extras(web_settings, FALSE);
    apply_rendering_settings(web_settings);
    g_signal_connect(s.view, "decide-policy", G_CALLBACK(on_decide_policy), &s);
    guard_main_frame(s.view);
    g_signal_connect(s.view, "load-changed", G_CALLBACK(on_load_changed), &s);
    g_signal_connect(s.view, "load-failed", G_CALLBACK(on_load_failed), &s);
    g_signal_connect(s.view, "script-dialog", G_CALLBACK(on_script_dialog), &s);
    g_signal_connect(s.view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), &s);
    drop_print_requests(s.view);
    compat::track_presses(GTK_WIDGET(s.view));
    keep_input_order(s.view, isolated_world);

    s.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(s.window), settings.title.c_str());
    gtk_window_set_default_size(GTK_WINDOW(s.window), settings.width, settings.height);
    gtk_window_set_decorated(GTK_WINDOW(s.window), settings.decorations);
    gtk_window_set_resizable(GTK_WINDOW(s.window), settings.resizable);
    GdkPixbuf* icon = compat::propeller_icon();
    gtk_window_set_icon(GTK_WINDOW(s.window), icon);
    g_object_unref(icon);
    compat::set_background(s.window, s.view, settings.background_rgba);
    if (settings.maximized) gtk_window_maximize(GTK_WINDOW(s.window));
    gtk_container_add(GTK_CONTAINER(s.window), GTK_WIDGET(s.view));
    g_signal_connect(s.window, "delete-event", G_CALLBACK(on_delete), &s);
    g_signal_connect(s.window, "destroy", G_CALLBACK(on_destroy), &s);
    g_signal_connect(s.window, "configure-event", G_CALLBACK(on_configure), &s);
    g_signal_connect(s.window, "window-state-event", G_CALLBACK(on_window_state), &s);

    std::string start = std::string(app_origin) + "/" + settings.url;
    webkit_web_view_load_uri(s.view, start.c_str());
    gtk_widget_show_all(s.window);
    gtk_widget_grab_focus(GTK_WIDGET(s.view));
    return ok_v;
}

int window_transport::run() {
    if (state_->window) gtk_main();
    return state_->status;
}

std::string window_transport::too_large_text() { return shell::too_large_text(); }  // serve mode's text too

void window_transport::set_dialogs(shell::dialog_backend& dialogs) { state_->dialogs = &dialogs; }

void window_transport::quit() { state_->destroy_window(); }

void window_transport::emit(std::string_view event, nlohmann::ordered_json payload) {
    auto* s = state_.get();
    state_->mailbox->post_message([s, text = shell::encode_event(event, payload)] { s->deliver(text); });
}

void window_transport::post(std::function<void()> work) { state_->mailbox->post(std::move(work)); }

bool window_transport::is_maximized() { return state_->maximized; }

void window_transport::minimize() {
    if (state_->window) gtk_window_iconify(GTK_WINDOW(state_->window));
}

void window_transport::toggle_maximize() {
    if (!state_->window) return;
    if (state_->maximized)
        gtk_window_unmaximize(GTK_WINDOW(state_->window));
    else
        gtk_window_maximize(GTK_WINDOW(state_->window));
}

void window_transport::start_dragging() {
    if (state_->window) compat::begin_move(state_->window, GTK_WIDGET(state_->view));
}

void window_transport::request_close() { state_->close_requested(); }

void window_transport::destroy() {
    // After the reply has gone out: the page's promise settles before the window goes.
    auto* s = state_.get();
    state_->mailbox->post([s] { s->destroy_window(); });
}

void window_transport::evaluate(const std::string& script, std::function<void(result<std::string>)> done) {
    if (!state_->view) return done(fail("no window"));
    std::string body = "const value = await (async () => {" + script +
                       "})(); return JSON.stringify(value === undefined ? null : value);";
    auto* boxed = new std::function<void(result<std::string>)>(std::move(done));
    webkit_web_view_call_async_javascript_function(
        state_->view, body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
        +[](GObject* source, GAsyncResult* res, gpointer data) {
            std::unique_ptr<std::function<void(result<std::string>)>> done(
                static_cast<std::function<void(result<std::string>)>*>(data));
            GError* error = nullptr;
            JSCValue* value =
                webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), res, &error);
            if (!value) {
                std::string message = error ? error->message : "script failed";
                if (error) g_error_free(error);
                return (*done)(fail(message));
            }
            std::string text = compat::value_text(value);
            g_object_unref(value);
            (*done)(text);
        },
        boxed);
}

void* window_transport::gtk_window() const { return state_->window; }

shell::preview_files& window_transport::previews() { return state_->previews; }

}  // namespace zelmo::window
