#include "shell/serve_transport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <boost/asio/io_context.hpp>
#include <thread>

#include "shell/app_config.h"
#include "shell/core_services.h"
#include "support/fixture_table.h"
#include "support/loopback_client.h"

namespace zelmo::shell {
namespace {

using json = nlohmann::ordered_json;

class ServeTransport : public ::testing::Test {
protected:
    void SetUp() override {
        services_.add("plugin:test|count", [this](invoke_request& r) {
            ++calls_;
            r.reply(json(calls_.load()));
        });
        services_.add("plugin:test|record", [](invoke_request& r) {
            r.reply(json{{"name", "a"}, {"dataType", "REAL"}, {"value", "1.5"}, {"readAtMs", 1}, {"error", nullptr}});
        });
        register_app_services(services_, *assemble_config());
        transport_ = std::make_unique<serve_transport>(io_, files_, seam_, secret_);
        ASSERT_TRUE(transport_->listen(0).ok());
        port_ = transport_->port();
        thread_ = std::thread([this] { io_.run(); });
    }
    void TearDown() override {
        io_.stop();
        thread_.join();
    }

    std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::string key_message() const { return json{{"key", secret_}}.dump(); }
    static std::string call_message(const std::string& cmd) {
        return json{{"id", 7}, {"cmd", cmd}, {"args", json::object()}}.dump();
    }

    // Our page's way: its own Origin, the launch key first, then the call.
    test::ws_exchange call(const std::string& cmd) {
        return test::ws_send_and_receive(port_, std::string(serve_transport::seam_path), {{"Origin", origin()}},
                                         {key_message(), call_message(cmd)});
    }

    test::fixture_table table_{{{"/index.html", "<!doctype html>"}, {"/assets/app.js", "export {}"}}};
    embedded_files files_{table_.data()};
    plugin_registry services_;
    seam seam_{services_, nullptr};
    std::string secret_ = make_launch_secret();
    boost::asio::io_context io_;
    std::unique_ptr<serve_transport> transport_;
    std::thread thread_;
    std::uint16_t port_ = 0;
    std::atomic<int> calls_{0};
};

TEST_F(ServeTransport, StartUrlCarriesTheSecretOnlyInItsFragment) {
    EXPECT_EQ(transport_->start_url(), origin() + "/#key=" + secret_);
    // No address of the server takes the secret or sets a cookie: the page alone holds it.
    for (const std::string& target : {std::string("/"), "/?key=" + secret_, "/__zelmo/start?key=" + secret_}) {
        auto reply = test::http_get(port_, target);
        EXPECT_EQ(reply.headers.count("set-cookie"), 0u) << target;
    }
}

TEST_F(ServeTransport, ServesThePageWithItsPolicy) {
    auto page = test::http_get(port_, "/");
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.body, "<!doctype html>");
    EXPECT_EQ(page.headers["content-type"], "text/html; charset=utf-8");
    EXPECT_NE(page.headers["content-security-policy"].find("script-src 'self' 'sha256-"), std::string::npos);
    EXPECT_NE(page.headers["content-security-policy"].find("frame-ancestors 'none'"), std::string::npos);
    auto script = test::http_get(port_, "/assets/app.js?v=1");
    EXPECT_EQ(script.body, "export {}");
    EXPECT_EQ(script.headers.count("content-security-policy"), 0u);
}

TEST_F(ServeTransport, ForeignHostGetsNothing) {
    auto reply = test::http_get(port_, "/", {{"Host", "evil.example:" + std::to_string(port_)}});
    EXPECT_EQ(reply.status, 403);
    EXPECT_EQ(reply.body.find("doctype"), std::string::npos);
}

TEST_F(ServeTransport, SeamRefusesCallsThatAreNotOurPage) {
    const std::string port = std::to_string(port_);
    const std::string path(serve_transport::seam_path);
    struct handshake_row {
        const char* what;
        std::map<std::string, std::string> headers;
    };
    const handshake_row refused_at_handshake[] = {
        {"foreign origin", {{"Origin", "http://evil.example"}}},
        {"other loopback port", {{"Origin", "http://127.0.0.1:" + std::to_string(port_ + 1)}}},
        {"no origin", {}},
        {"foreign host", {{"Origin", origin()}, {"Host", "evil.example:" + port}}},
    };
    for (const auto& r : refused_at_handshake) {
        auto result = test::ws_send_and_receive(port_, path, r.headers, {key_message(), call_message("plugin:test|count")});
        EXPECT_FALSE(result.upgraded) << r.what;
        EXPECT_EQ(result.handshake_status, 403) << r.what;
    }
    struct key_row {
        const char* what;
        std::vector<std::string> messages;
        int close_code = serve_transport::stale_key_close_code;
    };
    const key_row refused_key[] = {
        {"no key, a call first", {call_message("plugin:test|count")}},
        {"stale key", {json{{"key", std::string(64, 'a')}}.dump(), call_message("plugin:test|count")}},
        {"key of another length", {json{{"key", secret_.substr(1)}}.dump(), call_message("plugin:test|count")}},
        {"key as a number", {R"({"key":1})", call_message("plugin:test|count")}},
        {"key with a call in one message", {json{{"key", secret_}, {"id", 7}, {"cmd", "plugin:test|count"}}.dump()}},
        {"oversized first message", {json{{"key", secret_ + std::string(300, ' ')}}.dump()}, 1009},
    };
    for (const auto& r : refused_key) {
        auto result = test::ws_send_and_receive(port_, path, {{"Origin", origin()}}, r.messages);
        EXPECT_TRUE(result.upgraded) << r.what;
        EXPECT_FALSE(result.reply) << r.what;
        EXPECT_EQ(result.close_code, r.close_code) << r.what;
    }
    EXPECT_EQ(calls_.load(), 0) << "a refused call ran a service";
}

TEST_F(ServeTransport, OurPageReadsTheVersionThroughTheSeam) {
    auto result = call("plugin:app|version");
    ASSERT_TRUE(result.upgraded);
    ASSERT_TRUE(result.reply);
    EXPECT_EQ(json::parse(*result.reply), (json{{"id", 7}, {"ok", true}, {"value", "1.8.0"}}));

    auto unknown = call("no_such_command");
    ASSERT_TRUE(unknown.reply);
    auto reply = json::parse(*unknown.reply);
    EXPECT_EQ(reply["ok"], false);
    EXPECT_NE(reply["error"].get<std::string>().find("no_such_command"), std::string::npos);
}

TEST_F(ServeTransport, RecordsKeepTheirFieldOrderOnTheWire) {
    auto result = call("plugin:test|record");
    ASSERT_TRUE(result.reply);
    EXPECT_NE(result.reply->find(R"({"name":"a","dataType":"REAL","value":"1.5","readAtMs":1,"error":null})"),
              std::string::npos)
        << *result.reply;
}

TEST_F(ServeTransport, PortInUseIsAReadableFailure) {
    boost::asio::io_context other;
    serve_transport second(other, files_, seam_, secret_);
    auto status = second.listen(port_);
    ASSERT_FALSE(status.ok());
    EXPECT_NE(status.error_message().find("allerede i bruk"), std::string::npos);
}

}  // namespace
}  // namespace zelmo::shell
