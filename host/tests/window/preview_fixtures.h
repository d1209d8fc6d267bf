#pragma once
// Documents a test holds as the page's previews and shows in a frame of the page: PDFs that run an action as they
// open (a script of the document's own, or a named action such as /Print).
#include <glib.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "window/window_under_test.h"

namespace zelmo::window::test {

// A one-page PDF whose opening runs `action` (its OpenAction, a PDF dictionary), with a correct cross-reference
// table.
inline std::string pdf_with_open_action(const std::string& action) {
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R /OpenAction 4 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>",
        action,
    };
    std::string out = "%PDF-1.7\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(out.size());
        out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const auto table = out.size();
    out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (auto offset : offsets) {
        char line[32];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        out += line;
    }
    out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(table) + "\n%%EOF\n";
    return out;
}

// A one-page PDF whose opening runs `script`.
inline std::string pdf_with_open_script(const std::string& script) {
    return pdf_with_open_action("<< /S /JavaScript /JS (" + script + ") >>");
}

// Holds `bytes` as a preview of the page; its address.
inline std::string hold_preview(window_under_test& window, const std::string& bytes, const std::string& media_type) {
    gchar* encoded = g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
    auto reply = window.page_call("plugin:preview|hold", {{"base64", encoded}, {"mimeType", media_type}});
    g_free(encoded);
    if (reply["ok"] != true) throw std::runtime_error("hold failed: " + reply.dump());
    return reply["value"].get<std::string>();
}

// Shows the preview at `url` in a frame over the page, as the page's document previews do.
inline void show_in_frame(window_under_test& window, const std::string& url) {
    window.eval("const f = document.createElement('iframe'); f.src = " + nlohmann::json(url).dump() +
                "; f.style.cssText = 'position:fixed;left:0;top:0;width:600px;height:600px;z-index:99999';"
                "document.body.appendChild(f); return null;");
}

}  // namespace zelmo::window::test
