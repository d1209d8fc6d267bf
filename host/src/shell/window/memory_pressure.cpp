#include "shell/window/memory_pressure.h"

namespace zelmo::window {

namespace {
constexpr guint memory_limit_mb = 384;  // conservative release from 127 MB on, strict from 192 MB
}

WebKitWebContext* new_web_context(WebKitWebsiteDataManager* data) {
    WebKitMemoryPressureSettings* settings = webkit_memory_pressure_settings_new();
    webkit_memory_pressure_settings_set_memory_limit(settings, memory_limit_mb);
    auto* context = WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data,
                                                    "memory-pressure-settings", settings, nullptr));
    webkit_memory_pressure_settings_free(settings);
    return context;
}

}  // namespace zelmo::window
