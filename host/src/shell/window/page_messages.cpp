#include "shell/window/page_messages.h"

namespace zelmo::window {

std::optional<page_message> read_page_message(std::string_view raw) {
    const auto kind_end = raw.find('\n');
    if (kind_end == std::string_view::npos) return std::nullopt;
    const auto origin_end = raw.find('\n', kind_end + 1);
    if (origin_end == std::string_view::npos) return std::nullopt;
    const auto kind = raw.substr(0, kind_end);
    page_message message{page_message::kind::call, raw.substr(kind_end + 1, origin_end - kind_end - 1),
                         raw.substr(origin_end + 1)};
    if (kind == "call-start")
        message.what = page_message::kind::call_start;
    else if (kind == "dialog")
        message.what = page_message::kind::dialog;
    else if (kind != "call")
        return std::nullopt;
    return message;
}

}  // namespace zelmo::window
