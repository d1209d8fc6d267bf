// open_vnc_bridge and close_vnc_bridge through their command bodies, with the registry the app owns.
#include "vnc/vnc_commands.h"

#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <future>
#include <regex>
#include <set>
#include <thread>

#include "support/test_time.h"
#include "support/vnc_peers.h"

namespace zelmo::vnc {
namespace {

using namespace std::chrono_literals;
using json = nlohmann::ordered_json;

boost::asio::awaitable<void> run_open(const command_context& ctx, vnc_bridges& bridges, std::string ip,
                                      std::uint16_t port, std::promise<result<json>>& answer) {
    answer.set_value(co_await open_vnc_bridge(ctx, bridges, std::move(ip), port));
}

class VncCommands : public ::testing::Test {
protected:
    // Runs the command's task on the runtime, as the dispatcher does, and waits for its answer.
    result<json> open(const std::string& ip, std::uint16_t port, const command_context& ctx) {
        std::promise<result<json>> answer;
        boost::asio::co_spawn(rt_.executor(), run_open(ctx, bridges_, ip, port, answer), boost::asio::detached);
        return answer.get_future().get();
    }
    result<json> open_to_hmi() { return open("127.0.0.1", hmi_.port(), main_); }

    static std::uint16_t port_of(const json& info) {
        std::smatch m;
        auto url = info["url"].get<std::string>();
        EXPECT_TRUE(std::regex_match(url, m, std::regex(R"(ws://127\.0\.0\.1:(\d+)/([0-9a-f-]{36}))")));
        return static_cast<std::uint16_t>(std::stoi(m[1]));
    }
    static std::string path_of(const json& info) {
        auto url = info["url"].get<std::string>();
        return url.substr(url.rfind('/'));
    }

    test::recording_sink events_;
    test::scripted_hmi hmi_;
    vnc_bridges bridges_;
    runtime rt_{2, 1};
    command_context main_{rt_, events_, "main"};
    command_context other_{rt_, events_, "other"};
};

TEST_F(VncCommands, OpenAnswersAFreshIdAndAOneTimeTokenUrl) {
    auto a = open_to_hmi(), b = open_to_hmi();
    ASSERT_TRUE(a.ok() && b.ok());
    EXPECT_EQ(a->dump().substr(0, 7), R"({"id":")") << "fields in the order id, url";
    EXPECT_NE((*a)["id"], (*b)["id"]);
    EXPECT_NE(path_of(*a), path_of(*b));
    EXPECT_NE(port_of(*a), port_of(*b));
    EXPECT_NE(path_of(*a), "/" + (*a)["id"].get<std::string>()) << "the URL carries the token, never the id";

    test::ws_viewer by_id(port_of(*a), "/" + (*a)["id"].get<std::string>());
    EXPECT_EQ(by_id.response().result_int(), 403);
    test::ws_viewer by_token(port_of(*b), path_of(*b));
    EXPECT_TRUE(by_token.upgraded());
    EXPECT_NE(hmi_.accept(), nullptr);
}

TEST_F(VncCommands, OpenRefusesBadTargetsBeforeOpeningAnything) {
    auto bad = open(" hmi ", 5900, main_);
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error_message(), "Skriv inn en gyldig IP-adresse.");
    auto zero = open("192.168.250.3", 0, main_);
    ASSERT_FALSE(zero.ok());
    EXPECT_EQ(zero.error_message(), "Ugyldig VNC-adresse eller port.");
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(open_to_hmi().ok()) << "refused opens took no session";
}

TEST_F(VncCommands, AFifthLiveSessionIsRefusedUntilOneFinishes) {
    std::vector<json> live;
    for (int i = 0; i < 4; ++i) {
        auto info = i % 2 ? open("127.0.0.1", hmi_.port(), other_) : open_to_hmi();
        ASSERT_TRUE(info.ok());
        live.push_back(*info);
    }
    auto fifth = open_to_hmi();
    ASSERT_FALSE(fifth.ok());
    EXPECT_EQ(fifth.error_message(), "For mange aktive VNC-økter.") << "the limit counts every window's sessions";

    // A wrong path ends one session (with its event); the next open purges it and succeeds.
    test::ws_viewer wrong(port_of(live[0]), "/");
    ASSERT_EQ(wrong.response().result_int(), 403);
    ASSERT_EQ(events_.wait_for(1).size(), 1u);
    std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(open_to_hmi().ok());
    EXPECT_FALSE(open_to_hmi().ok());
}

TEST_F(VncCommands, CloseStopsOnlyTheOwnersSessionAndNeverFails) {
    auto info = open_to_hmi();
    ASSERT_TRUE(info.ok());
    auto id = (*info)["id"].get<std::string>();

    for (auto& [ctx, close_id] : std::vector<std::pair<command_context*, std::string>>{
             {&main_, "unknown"}, {&other_, id}, {&main_, std::string(id.size(), 'a')}}) {
        auto closed = close_vnc_bridge(*ctx, bridges_, close_id);
        ASSERT_TRUE(closed.ok());
        EXPECT_TRUE(closed->is_null());
    }
    test::ws_viewer viewer(port_of(*info), path_of(*info));
    ASSERT_TRUE(viewer.upgraded()) << "the session still waits for its viewer";
    auto hmi = hmi_.accept();
    ASSERT_NE(hmi, nullptr);
    auto closed = close_vnc_bridge(main_, bridges_, id);
    ASSERT_TRUE(closed.ok());
    EXPECT_TRUE(closed->is_null());
    EXPECT_TRUE(viewer.read().error) << "the viewer's WebSocket drops";
    EXPECT_TRUE(hmi->peer_closed());
    EXPECT_TRUE(close_vnc_bridge(main_, bridges_, id).ok()) << "closing twice is no failure";
    std::this_thread::sleep_for(test::scaled(100ms));
    EXPECT_TRUE(events_.events().empty()) << "a closed session sends no event";
}

TEST_F(VncCommands, ClosingAWaitingSessionGivesItsPortBack) {
    auto info = open_to_hmi();
    ASSERT_TRUE(info.ok());
    ASSERT_TRUE(close_vnc_bridge(main_, bridges_, (*info)["id"].get<std::string>()).ok());
    auto port = port_of(*info);
    test::poll_until([&] { return test::port_refuses(port); }, 1s);
    EXPECT_TRUE(test::port_refuses(port));
    EXPECT_TRUE(events_.events().empty());
}

}  // namespace
}  // namespace zelmo::vnc
