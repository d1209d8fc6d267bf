// Loaded into the soak run's web process only (window_soak): on the message "collect" it makes the script engine
// collect everything it can now and gives the freed pages of both allocators back to the system, then answers. The
// soak reads the web process's memory after that, so a reading is what the page still holds, not how long ago the
// engine last collected (which moves the resident size by a third within minutes).
#include <JavaScriptCore/JSBase.h>
#include <JavaScriptCore/JSStringRef.h>
#include <JavaScriptCore/JSValueRef.h>
#include <malloc.h>
#include <webkit2/webkit-web-extension.h>

#include <cstring>
#include <string>

extern "C" {
// Exported by JavaScriptCore for tools and tests (JSBasePrivate.h, and the allocator's own scavenger).
void JSSynchronousGarbageCollectForDebugging(JSContextRef);
JSObjectRef JSGetMemoryUsageStatistics(JSContextRef);
void pas_scavenger_run_synchronously_now(void);
}

namespace {

gboolean on_message(WebKitWebPage* page, WebKitUserMessage* message, gpointer) {
    if (std::strcmp(webkit_user_message_get_name(message), "collect") != 0) return FALSE;
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    JSGlobalContextRef context = webkit_frame_get_javascript_global_context(webkit_web_page_get_main_frame(page));
    G_GNUC_END_IGNORE_DEPRECATIONS
    JSSynchronousGarbageCollectForDebugging(context);
    pas_scavenger_run_synchronously_now();
    malloc_trim(0);
    // The answer carries the script engine's own figures after the collection (sizes, counts of objects by kind).
    JSStringRef text = JSValueCreateJSONString(context, JSGetMemoryUsageStatistics(context), 0, nullptr);
    std::string statistics(JSStringGetMaximumUTF8CStringSize(text), '\0');
    statistics.resize(JSStringGetUTF8CString(text, statistics.data(), statistics.size()) - 1);
    JSStringRelease(text);
    // And the system allocator's bytes in use and free, which tell a heap that holds more from one that is only
    // spread out (the web process's own allocator hands to it when Malloc=1 is set).
    const struct mallinfo2 heap = mallinfo2();
    if (statistics.starts_with("{"))
        statistics.replace(0, 1,
                           "{\"mallocInUse\":" + std::to_string(heap.uordblks + heap.hblkhd) +
                               ",\"mallocFree\":" + std::to_string(heap.fordblks) + ",");
    webkit_user_message_send_reply(message,
                                   webkit_user_message_new("collected", g_variant_new_string(statistics.c_str())));
    return TRUE;
}

void on_page_created(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
    g_signal_connect(page, "user-message-received", G_CALLBACK(on_message), nullptr);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* extension) {
    g_signal_connect(extension, "page-created", G_CALLBACK(on_page_created), nullptr);
}
