#include "shell/window/main_frame_guard.h"

#include "shell/window/app_scheme.h"

namespace zelmo::window {
namespace {

// The response of the main frame's document, before it replaces the page: shown only when it is one of ours.
gboolean refuse_other_pages(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
    if (type != WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    if (!webkit_response_policy_decision_is_main_frame_main_resource(response) ||
        !webkit_response_policy_decision_is_mime_type_supported(response))
        return FALSE;  // a sub-frame's document, or a download
    const char* uri = webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response));
    if (uri && is_app_page_url(uri)) return FALSE;
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

// A blank page has no response to refuse: once it has replaced the page, the page comes back from the history.
void leave_blank_pages(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
    if (event != WEBKIT_LOAD_COMMITTED) return;
    const char* uri = webkit_web_view_get_uri(view);
    if (uri && !is_app_page_url(uri) && webkit_web_view_can_go_back(view)) webkit_web_view_go_back(view);
}

}  // namespace

void guard_main_frame(WebKitWebView* view) {
    g_signal_connect(view, "decide-policy", G_CALLBACK(refuse_other_pages), nullptr);
    g_signal_connect(view, "load-changed", G_CALLBACK(leave_blank_pages), nullptr);
}

}  // namespace zelmo::window
