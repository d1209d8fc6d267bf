#pragma once
// The relay's messages to the host (see page_scripts.h), each one text "<kind>\n<origin>\n<body>", where origin
// is the frame's own origin as the relay read it. The body is not read here, so the host can weigh a call before it
// reads any of it.
//   call        the page's call text {id, cmd, args}
//   call-start  the start of a call longer than the host reads, which the relay does not send whole
//   dialog      {kind, message} of a dialog the page is about to ask for
#include <optional>
#include <string_view>

namespace zelmo::window {

struct page_message {
    enum class kind { call, call_start, dialog };
    kind what;
    std::string_view origin;
    std::string_view body;
};

// The message in `raw`, viewing into it; none when it is not one of the relay's.
std::optional<page_message> read_page_message(std::string_view raw);

}  // namespace zelmo::window
