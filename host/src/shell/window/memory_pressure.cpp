#include "shell/window/memory_pressure.h"

namespace zelmo::window {

namespace {
constexpr guint memory_limit_mb = 1024;
constexpr double trim_caches_share = 0.125;  // of the limit: caches are trimmed past 128 MB
constexpr double poll_seconds = 10;
}  // namespace

WebKitWebContext* new_web_context(WebKitWebsiteDataManager* data) {
    WebKitMemoryPressureSettings* settings = webkit_memory_pressure_settings_new();
    webkit_memory_pressure_settings_set_memory_limit(settings, memory_limit_mb);
    webkit_memory_pressure_settings_set_conservative_threshold(settings, trim_caches_share);
    webkit_memory_pressure_settings_set_poll_interval(settings, poll_seconds);
    auto* context = WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data,
                                                    "memory-pressure-settings", settings, nullptr));
    webkit_memory_pressure_settings_free(settings);
    return context;
}

}  // namespace zelmo::window
