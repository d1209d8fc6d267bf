#pragma once
// The seam's messages as both transports carry them, read and written in this one place.
//
// Page -> host: one call {id?, cmd, args?}. `id` is a whole number the reply repeats; a call without one is
// one-way (it runs, and its reply goes nowhere). `args` defaults to {}. Host -> page: a reply
// {id, ok: true, value} or {id, ok: false, error}, and an event {event, payload}.
//
// A message is read with its nesting capped (max_message_depth) before anything walks it, and with every object's
// member names checked for repeats: both are answered with a refusal text instead of running the call. A text that
// is not a call at all (not JSON, not an object, no "cmd" text, an "id" that is not a whole number) is dropped.
// Half of a surrogate pair written as an escape ("\ud83d", which JSON.stringify writes for a lone half) is no
// character; it is read as U+FFFD, as the page's own encoder does with such a half where it is not escaped.
//
// A message over max_call_bytes is not read as a whole: its start alone tells the id (call_id_at_start), and the
// call is answered with too_large_text().
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "shell/invoke.h"

namespace zelmo::shell {

// Containers inside containers, the message object itself being level 1. The page's calls use a handful.
inline constexpr std::size_t max_message_depth = 64;
// The longest call the host reads; past it the call is refused without running.
inline constexpr std::size_t max_call_bytes = 4 * 1024 * 1024;
// What may wait for delivery to one page, counted in messages and in bytes; past either the transport cuts the page
// off (it closes the connection, and the page fails every call still waiting). The largest reply is an SQL result
// of at most 32 MB and a page's real replies are far smaller, so a page that reads its socket never holds more than
// a few; one that stops reading while its calls go on is cut off at twice the largest reply.
inline constexpr std::size_t max_queued_messages = 4096;
inline constexpr std::size_t max_queued_bytes = 64 * 1024 * 1024;

// A JSON text read with the nesting cap and the repeated-member check. Either the value, or what was wrong.
struct bounded_json {
    nlohmann::ordered_json value;  // discarded when malformed; deeper levels are cut off when too_deep
    bool malformed = false;
    bool too_deep = false;
    std::optional<std::string> repeated;  // the first repeated member, as its path ("args.credentials.email")
};
bounded_json parse_bounded_json(std::string_view text);

struct seam_call {
    std::optional<std::uint64_t> id;
    std::string name;
    nlohmann::ordered_json args;
    std::optional<std::string> refusal;  // set: answer this text, do not run the call
};

// The call in one message text, or none when the text is not a call of our page.
std::optional<seam_call> read_seam_call(std::string_view text);

// The id of the call whose text begins with `start` ({"id": N, … as the page writes it), when it can be told.
std::optional<std::uint64_t> call_id_at_start(std::string_view start);
// The refusal of a message over max_call_bytes, of which `start` is the beginning (the first call_start_bytes).
inline constexpr std::size_t call_start_bytes = 256;
seam_call too_large_call(std::string_view start);

std::string too_deep_text();
std::string too_large_text();
// A reply or event as the seam writes it: JSON text; bytes that are not UTF-8 become U+FFFD.
std::string seam_text(const nlohmann::ordered_json& value);
std::string encode_reply(std::uint64_t id, result<nlohmann::ordered_json> outcome);
std::string encode_event(std::string_view event, const nlohmann::ordered_json& payload);

// The reply channel of a call: encodes the reply and hands the text to `send` (on the replying thread). A call
// without an id gets a channel that drops its reply.
reply_fn reply_channel(std::optional<std::uint64_t> id, std::function<void(std::string)> send);

}  // namespace zelmo::shell
