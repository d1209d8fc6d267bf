// The seam's wire format as both transports read it: which texts are calls, the nesting cap (issue 15: 50,000
// levels of "values" overflowed the main thread's stack), repeated members (two "email"s in "credentials" were
// taken, last wins), half surrogate pairs and calls too large to read, and the window's capped mailbox.
#include "shell/seam_wire.h"

#include <gtest/gtest.h>

#include "shell/window/main_loop_mailbox.h"

namespace zelmo::shell {
namespace {

using json = nlohmann::ordered_json;
using namespace std::string_view_literals;

std::string nested_values(std::size_t levels) {
    return R"({"id":3,"cmd":"plugin:sql|execute","args":{"db":"sqlite:a.db","query":"SELECT $1","values":)" +
           std::string(levels, '[') + std::string(levels, ']') + "}}";
}

TEST(seam_wire, reads_calls_and_drops_what_is_not_one) {
    auto call = read_seam_call(R"({"id":7,"cmd":"plugin:app|version"})");
    ASSERT_TRUE(call);
    EXPECT_EQ(call->id, 7u);
    EXPECT_EQ(call->name, "plugin:app|version");
    EXPECT_EQ(call->args, json::object());
    EXPECT_FALSE(call->refusal);

    auto one_way = read_seam_call(R"({"cmd":"plugin:window|start_dragging","args":{}})");
    ASSERT_TRUE(one_way);
    EXPECT_FALSE(one_way->id);

    for (std::string_view dropped :
         {std::string_view("not json"), std::string_view("[]"), std::string_view(R"({"id":1})"),
          std::string_view(R"({"id":1,"cmd":5})"), std::string_view(R"({"id":-1,"cmd":"x"})"),
          std::string_view(R"({"id":"1","cmd":"x"})"), std::string_view(R"({"id":1.5,"cmd":"x"})"),
          "{\"id\":1,\"cmd\":\"x\"}\0{\"id\":2}"sv}) {
        EXPECT_FALSE(read_seam_call(dropped)) << dropped;
    }
}

TEST(seam_wire, nesting_is_capped_before_anything_walks_the_message) {
    // The message is level 1 and args level 2, so 62 lists inside "values" reach the cap exactly.
    auto at_cap = read_seam_call(nested_values(max_message_depth - 2));
    ASSERT_TRUE(at_cap);
    EXPECT_FALSE(at_cap->refusal);

    for (std::size_t levels : {max_message_depth - 1, std::size_t{50'000}}) {
        SCOPED_TRACE(levels);
        auto deep = read_seam_call(nested_values(levels));
        ASSERT_TRUE(deep);
        EXPECT_EQ(deep->id, 3u) << "the refusal reaches the caller";
        EXPECT_EQ(deep->refusal, "Meldingen er nestet for dypt (mer enn 64 nivåer).");
        EXPECT_LE(deep->args.dump().size(), 200u) << "the deep part is cut off while reading";
    }
}

TEST(seam_wire, a_repeated_member_refuses_the_call_and_names_the_argument) {
    struct repeated_case {
        const char* message;
        const char* refusal;  // nullptr: accepted
    } cases[] = {
        {R"({"id":1,"cmd":"save_login_credentials","args":{"credentials":{"email":"a@b.no","email":"c@d.no","password":"p"}}})",
         "Ugyldig argument «credentials» for kommandoen save_login_credentials: medlemmet email finnes mer enn én "
         "gang."},
        {R"({"id":1,"cmd":"plugin:sql|load","args":{"db":"sqlite:a.db","db":"sqlite:b.db"}})",
         "Ugyldig argument «db» for kommandoen plugin:sql|load: argumentet finnes mer enn én gang."},
        {R"({"id":1,"cmd":"x","cmd":"y"})", "Meldingen har medlemmet «cmd» mer enn én gang."},
        {R"({"id":1,"cmd":"x","args":{"a":{"k":1,"n":{"k":2}},"b":{"k":3},"c":[{"k":1},{"k":2}]}})", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        auto call = read_seam_call(c.message);
        ASSERT_TRUE(call);
        EXPECT_EQ(call->id, 1u);
        if (c.refusal)
            EXPECT_EQ(call->refusal, c.refusal);
        else
            EXPECT_FALSE(call->refusal);
    }
}

// Issue 38: a call holding half of a surrogate pair as an escape (JSON.stringify writes "\ud83d" for a lone half)
// was no JSON to the reader, so it was dropped and the page waited for ever. The half is read as U+FFFD.
TEST(seam_wire, half_a_surrogate_pair_is_read_as_a_replacement_character) {
    const std::string fffd = "\xEF\xBF\xBD";
    struct surrogate_case {
        const char* value;  // as written inside the call's string
        std::string read;
    } cases[] = {
        {R"(\ud83d)", fffd},
        {R"(a\udc00b)", "a" + fffd + "b"},
        {R"(\ud83d\ud83d\ude00)", fffd + "\xF0\x9F\x98\x80"},  // a lone high half, then a whole pair
        {R"(\ud83d\u0041)", fffd + "A"},
        {R"(\\ud83d)", "\\ud83d"},  // an escaped backslash and plain letters: nothing to repair
        {R"(\ud83d\")", fffd + "\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        auto call = read_seam_call(std::string(R"({"id":12,"cmd":"plugin:sql|execute","args":{"v":")") + c.value +
                                   R"(","w":"\ud800"}})");
        ASSERT_TRUE(call) << "the call is read, not dropped";
        EXPECT_EQ(call->id, 12u);
        EXPECT_FALSE(call->refusal);
        EXPECT_EQ(call->args["v"], c.read);
        EXPECT_EQ(call->args["w"], fffd);
    }
    EXPECT_FALSE(read_seam_call(R"({"id":12,"cmd":"x","args":{"v":"\ud83d"})")) << "still no JSON: dropped";
}

// Issue 42: a call over the size the host reads was dropped unanswered. Its start tells the id the refusal goes to.
TEST(seam_wire, a_call_too_large_to_read_is_refused_to_the_id_at_its_start) {
    struct start_case {
        std::string_view start;
        std::optional<std::uint64_t> id;
    } cases[] = {
        {R"({"id":41,"cmd":"plugin:fs|write_file","args":{"base64":"AAAA)", 41},
        {"{ \"id\" :\n 7 }", 7},
        {R"({"cmd":"x","id":3,"args":{)", std::nullopt},  // not first: only a full read would tell
        {R"({"id":"3","cmd":"x")", std::nullopt},
        {R"({"id":3.5,"cmd":"x")", std::nullopt},
        {R"({"id":123)", std::nullopt},  // cut inside the number
        {R"({"id":99999999999999999999,)", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        auto call = too_large_call(c.start);
        EXPECT_EQ(call.id, c.id);
        EXPECT_EQ(call.refusal, "Meldingen er for stor (mer enn 4 MB).");
    }
}

TEST(seam_wire, replies_and_events_are_written_once_for_both_transports) {
    EXPECT_EQ(encode_reply(4, json{{"b", 1}, {"a", 2}}), R"({"id":4,"ok":true,"value":{"b":1,"a":2}})");
    EXPECT_EQ(encode_reply(5, fail("Nei.")), R"({"id":5,"ok":false,"error":"Nei."})");
    EXPECT_EQ(encode_event("network-ping-batch", json::array({1})), R"({"event":"network-ping-batch","payload":[1]})");

    std::vector<std::string> sent;
    reply_channel(9, [&](std::string text) { sent.push_back(std::move(text)); })(json(true));
    reply_channel(std::nullopt, [&](std::string text) { sent.push_back(std::move(text)); })(json(true));
    EXPECT_EQ(sent, std::vector<std::string>{R"({"id":9,"ok":true,"value":true})"}) << "a call without id is one-way";
}

TEST(main_loop_mailbox, page_messages_past_the_cap_are_dropped_and_the_page_starts_over) {
    auto box = window::main_loop_mailbox::make(3);
    std::vector<std::string> ran;
    box->on_overflow([&] { ran.push_back("overflow"); });
    box->post_message([&] { ran.push_back("m1"); });
    box->post([&] { ran.push_back("work"); });
    for (int i = 2; i <= 6; ++i) box->post_message([&ran, i] { ran.push_back("m" + std::to_string(i)); });
    while (g_main_context_iteration(nullptr, FALSE)) {}
    EXPECT_EQ(ran, (std::vector<std::string>{"work", "overflow"})) << "other work is never dropped";

    ran.clear();
    box->post_message([&] { ran.push_back("after"); });
    while (g_main_context_iteration(nullptr, FALSE)) {}
    EXPECT_EQ(ran, std::vector<std::string>{"after"});
    box->close();
}

}  // namespace
}  // namespace zelmo::shell
