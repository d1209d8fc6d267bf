// The host command contract: exact name matching, the strict argument reader in reading order, which thread
// each kind runs on, and replies in the order async calls finish. The bodies are recording fakes plugged in
// through command_bodies, so these tests hold whatever the real bodies do.
#include <gtest/gtest.h>

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>

#include "app/dispatcher.h"
#include "app/event_relay.h"
#include "network/network_commands.h"
#include "shell/seam.h"
#include "support/memory_credential_store.h"
#include "support/recording_sink.h"
#include "support/test_time.h"

namespace zelmo {
namespace {

using json = nlohmann::ordered_json;
using namespace std::chrono_literals;

// What a fake body saw: its command and its converted arguments as JSON, and the thread it ran on.
struct body_call {
    std::string command;
    json args;
    std::thread::id thread;
};

class dispatcher_test : public ::testing::Test {
protected:
    runtime rt{2, 2};
    null_event_sink events;
    vnc::vnc_bridges bridges;
    testing::memory_credential_store store;
    std::mutex mutex;
    std::vector<body_call> calls;  // guarded by mutex
    dispatcher commands{rt, events, bridges, store, recording_bodies()};

    ~dispatcher_test() override { rt.stop(); }

    void record(std::string command, json args) {
        std::lock_guard lock(mutex);
        calls.push_back({std::move(command), std::move(args), std::this_thread::get_id()});
    }

    std::vector<body_call> recorded() {
        std::lock_guard lock(mutex);
        return calls;
    }

    command_bodies recording_bodies() {
        command_bodies b;
        auto done = [](std::string name) -> result<json> { return json{{"ran", name}}; };
        b.list_network_adapters = [=, this](const command_context&) -> asio::awaitable<result<json>> {
            record("list_network_adapters", json::object());
            co_return done("list_network_adapters");
        };
        b.set_network_adapter_ipv4 = [=, this](const command_context&,
                                               network::adapter_ipv4_args c) -> asio::awaitable<result<json>> {
            record("set_network_adapter_ipv4",
                   {{"index", c.index}, {"dhcp", c.dhcp}, {"ip", c.ip}, {"prefix", c.prefix}, {"gateway", c.gateway}});
            co_return done("set_network_adapter_ipv4");
        };
        b.set_network_adapter_enabled = [=, this](const command_context&, std::uint32_t index,
                                                  bool enabled) -> asio::awaitable<result<json>> {
            record("set_network_adapter_enabled", {{"index", index}, {"enabled", enabled}});
            co_return done("set_network_adapter_enabled");
        };
        // Waits `port` milliseconds before it answers, so tests can make one call finish after another.
        b.check_network_port = [=, this](const command_context&, std::string ip,
                                         std::uint16_t port) -> asio::awaitable<result<json>> {
            record("check_network_port", {{"ip", ip}, {"port", port}});
            asio::steady_timer timer(co_await asio::this_coro::executor, std::chrono::milliseconds(port));
            co_await timer.async_wait(asio::use_awaitable);
            co_return json{{"ip", ip}, {"port", port}};
        };
        b.inspect_network_host = [=, this](const command_context&, std::string ip, std::vector<std::uint16_t> ports,
                                           std::uint64_t timeout) -> asio::awaitable<result<json>> {
            record("inspect_network_host", {{"ip", ip}, {"ports", ports}, {"timeoutMs", timeout}});
            co_return done("inspect_network_host");
        };
        b.start_network_monitor = [=, this](const command_context&, network::monitor_args plan) -> result<json> {
            record("start_network_monitor", {{"targetIps", plan.target_ips},
                                             {"priorityIps", plan.priority_ips},
                                             {"timeoutMs", plan.timeout_ms},
                                             {"onlineIntervalMs", plan.online_interval_ms},
                                             {"offlineIntervalMs", plan.offline_interval_ms}});
            return json(nullptr);
        };
        b.read_omron_variables = [=, this](const command_context&, std::string ip, std::vector<std::string> names,
                                           std::optional<std::uint64_t> timeout) -> asio::awaitable<result<json>> {
            record("read_omron_variables",
                   {{"ip", ip}, {"names", names}, {"timeoutMs", timeout ? json(*timeout) : json("none")}});
            co_return done("read_omron_variables");
        };
        b.open_vnc_bridge = [=, this](const command_context& ctx, vnc::vnc_bridges&, std::string ip,
                                      std::uint16_t port) -> asio::awaitable<result<json>> {
            record("open_vnc_bridge", {{"ip", ip}, {"port", port}, {"window", ctx.window_label}});
            co_return done("open_vnc_bridge");
        };
        b.close_vnc_bridge = [=, this](const command_context& ctx, vnc::vnc_bridges&, std::string id) -> result<json> {
            record("close_vnc_bridge", {{"id", id}, {"window", ctx.window_label}});
            return json(nullptr);
        };
        return b;
    }

    // Dispatches one call and waits for its reply; none when the dispatcher did not take the name.
    std::optional<result<json>> call(const std::string& name, json args) {
        auto promise = std::make_shared<std::promise<result<json>>>();
        auto reply = promise->get_future();
        shell::invoke_request request{name, std::move(args), "main", "http://127.0.0.1",
                                      [promise](result<json> r) { promise->set_value(std::move(r)); }};
        if (!commands.dispatch(request)) return std::nullopt;
        if (reply.wait_for(test::scaled(10s)) != std::future_status::ready) {
            ADD_FAILURE() << name << " was never answered";
            return std::nullopt;
        }
        return reply.get();
    }
};

TEST_F(dispatcher_test, names_match_byte_for_byte_and_the_seam_names_the_text_as_sent) {
    shell::plugin_registry services;
    shell::seam seam(services, &commands);
    for (std::string name : {"Check_network_port", "check_network_port ", " check_network_port", "check", "",
                             "stop_network_monitor\n", "STOP_NETWORK_MONITOR", "load_login_credentials2"}) {
        shell::invoke_request request{name, json::object(), "main", "", [](result<json>) {}};
        EXPECT_FALSE(commands.dispatch(request)) << "«" << name << "»";

        std::promise<result<json>> answered;
        seam.invoke({name, json::object(), "main", "", [&](result<json> r) { answered.set_value(std::move(r)); }});
        auto r = answered.get_future().get();
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error_message(), "Kommandoen " + name + " finnes ikke.");
    }
    EXPECT_TRUE(recorded().empty());
}

struct argument_case {
    const char* label;
    const char* command;
    const char* args;        // JSON
    const char* failed_key;  // nullptr: the body runs
    const char* body_saw;    // JSON the body must have seen, when it runs
};

TEST_F(dispatcher_test, arguments_are_read_strictly_and_the_first_failure_names_its_key) {
    const argument_case cases[] = {
        {"port above u16", "check_network_port", R"({"ip":"10.0.0.1","port":70000})", "port", nullptr},
        {"negative port", "check_network_port", R"({"ip":"10.0.0.1","port":-1})", "port", nullptr},
        {"port with a fraction", "check_network_port", R"({"ip":"10.0.0.1","port":502.5})", "port", nullptr},
        {"port 1.0", "check_network_port", R"({"ip":"10.0.0.1","port":1.0})", "port", nullptr},
        {"port with an exponent", "check_network_port", R"({"ip":"10.0.0.1","port":1e3})", "port", nullptr},
        {"port as text", "check_network_port", R"({"ip":"10.0.0.1","port":"502"})", "port", nullptr},
        {"port null", "check_network_port", R"({"ip":"10.0.0.1","port":null})", "port", nullptr},
        {"port 0 reaches the body", "check_network_port", R"({"ip":"10.0.0.1","port":0})", nullptr,
         R"({"ip":"10.0.0.1","port":0})"},
        {"no keys: ip first", "check_network_port", R"({})", "ip", nullptr},
        {"bad ip and bad port: ip first", "check_network_port", R"({"ip":5,"port":-1})", "ip", nullptr},
        {"arguments not an object", "check_network_port", R"(["10.0.0.1",502])", "ip", nullptr},
        {"ip is not trimmed or checked here", "check_network_port", R"({"ip":"  x ","port":5,"extra":[1]})", nullptr,
         R"({"ip":"  x ","port":5})"},
        {"prefix 33 reaches the body", "set_network_adapter_ipv4",
         R"({"index":7,"dhcp":false,"ip":"10.0.0.2","prefix":33,"gateway":""})", nullptr,
         R"({"index":7,"dhcp":false,"ip":"10.0.0.2","prefix":33,"gateway":""})"},
        {"prefix 256", "set_network_adapter_ipv4",
         R"({"index":7,"dhcp":false,"ip":"10.0.0.2","prefix":256,"gateway":""})", "prefix", nullptr},
        {"dhcp as 1", "set_network_adapter_ipv4", R"({"index":7,"dhcp":1,"ip":"10.0.0.2","prefix":24,"gateway":""})",
         "dhcp", nullptr},
        {"u32 largest", "set_network_adapter_enabled", R"({"index":4294967295,"enabled":true})", nullptr,
         R"({"index":4294967295,"enabled":true})"},
        {"u32 past largest", "set_network_adapter_enabled", R"({"index":4294967296,"enabled":true})", "index", nullptr},
        {"u64 largest", "inspect_network_host", R"({"ip":"10.0.0.1","ports":[],"timeoutMs":18446744073709551615})",
         nullptr, R"({"ip":"10.0.0.1","ports":[],"timeoutMs":18446744073709551615})"},
        {"u64 past largest", "inspect_network_host",
         R"({"ip":"10.0.0.1","ports":[80],"timeoutMs":18446744073709551616})", "timeoutMs", nullptr},
        {"a port in the list past u16", "inspect_network_host", R"({"ip":"10.0.0.1","ports":[80,65536],"timeoutMs":1})",
         "ports", nullptr},
        {"timeoutMs absent", "read_omron_variables", R"({"ip":"10.0.0.1","names":["A"]})", nullptr,
         R"({"ip":"10.0.0.1","names":["A"],"timeoutMs":"none"})"},
        {"timeoutMs null", "read_omron_variables", R"({"ip":"10.0.0.1","names":[],"timeoutMs":null})", nullptr,
         R"({"ip":"10.0.0.1","names":[],"timeoutMs":"none"})"},
        {"timeoutMs given", "read_omron_variables", R"({"ip":"10.0.0.1","names":["A","B"],"timeoutMs":5000})", nullptr,
         R"({"ip":"10.0.0.1","names":["A","B"],"timeoutMs":5000})"},
        {"timeoutMs as text", "read_omron_variables", R"({"ip":"10.0.0.1","names":["A"],"timeoutMs":"5000"})",
         "timeoutMs", nullptr},
        {"a name that is not text", "read_omron_variables", R"({"ip":"10.0.0.1","names":["A",1]})", "names", nullptr},
        {"snake case key is not recognised", "start_network_monitor",
         R"({"target_ips":[],"priorityIps":[],"timeoutMs":1,"onlineIntervalMs":1,"offlineIntervalMs":1})", "targetIps",
         nullptr},
        {"monitor reads all five", "start_network_monitor",
         R"({"targetIps":["192.168.250.1"],"priorityIps":[],"timeoutMs":1,"onlineIntervalMs":2,"offlineIntervalMs":3})",
         nullptr,
         R"({"targetIps":["192.168.250.1"],"priorityIps":[],"timeoutMs":1,"onlineIntervalMs":2,"offlineIntervalMs":3})"},
        {"vnc port as text", "open_vnc_bridge", R"({"ip":"10.0.0.1","port":"5900"})", "port", nullptr},
        {"vnc bridge gets the calling window", "open_vnc_bridge", R"({"ip":"10.0.0.1","port":5900})", nullptr,
         R"({"ip":"10.0.0.1","port":5900,"window":"main"})"},
        {"bridge id as a number", "close_vnc_bridge", R"({"id":5})", "id", nullptr},
        {"unknown bridge id reaches the body", "close_vnc_bridge", R"({"id":"nope"})", nullptr,
         R"({"id":"nope","window":"main"})"},
        {"adapter list ignores its arguments", "list_network_adapters", R"("not even an object")", nullptr, R"({})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto before = recorded().size();
        auto r = call(c.command, json::parse(c.args));
        ASSERT_TRUE(r.has_value());
        auto after = recorded();
        if (c.failed_key) {
            ASSERT_FALSE(r->ok());
            const std::string prefix =
                "Ugyldig argument «" + std::string(c.failed_key) + "» for kommandoen " + c.command + ": ";
            EXPECT_EQ(r->error_message().substr(0, prefix.size()), prefix) << r->error_message();
            EXPECT_EQ(after.size(), before) << "the body ran";
        } else {
            ASSERT_TRUE(r->ok()) << r->error_message();
            ASSERT_EQ(after.size(), before + 1);
            EXPECT_EQ(after.back().command, c.command);
            EXPECT_EQ(after.back().args, json::parse(c.body_saw));
        }
    }
}

TEST_F(dispatcher_test, invalid_argument_texts_give_the_readers_reason) {
    auto r = call("check_network_port", {{"ip", "10.0.0.1"}, {"port", 70000}});
    EXPECT_EQ(r->error_message(),
              "Ugyldig argument «port» for kommandoen check_network_port: fant tallet 70000, "
              "ventet et heltall fra 0 til 65535.");
    r = call("check_network_port", json::object());
    EXPECT_EQ(r->error_message(), "Ugyldig argument «ip» for kommandoen check_network_port: nøkkelen mangler.");
    r = call("check_network_port", {{"ip", "10.0.0.1"}, {"port", "502"}});
    EXPECT_EQ(r->error_message(),
              "Ugyldig argument «port» for kommandoen check_network_port: fant teksten \"502\", "
              "ventet et heltall fra 0 til 65535.");
}

TEST_F(dispatcher_test, credentials_as_object_or_two_element_array) {
    struct credentials_case {
        const char* args;
        bool accepted;
        const char* stored_email;
    } cases[] = {
        {R"({"credentials":["a@b.no","pw"]})", true, "a@b.no"},
        {R"({"credentials":{"email":"o@b.no","password":"pw","remember":true}})", true, "o@b.no"},
        {R"({"credentials":["a@b.no"]})", false, nullptr},
        {R"({"credentials":["a@b.no","pw","x"]})", false, nullptr},
        {R"({"credentials":{"email":"a@b.no"}})", false, nullptr},
        {R"({"credentials":{"email":1,"password":"pw"}})", false, nullptr},
        {R"({"credentials":["a@b.no",2]})", false, nullptr},
        {R"({"credentials":"a@b.no"})", false, nullptr},
        {R"({"email":"a@b.no","password":"pw"})", false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        store.entries.clear();
        auto r = call("save_login_credentials", json::parse(c.args));
        if (!c.accepted) {
            ASSERT_FALSE(r->ok());
            EXPECT_TRUE(r->error_message().starts_with(
                "Ugyldig argument «credentials» for kommandoen save_login_credentials: "))
                << r->error_message();
            EXPECT_TRUE(store.entries.empty());
            continue;
        }
        ASSERT_TRUE(r->ok()) << r->error_message();
        EXPECT_EQ(r->value(), json(nullptr));
        auto loaded = call("load_login_credentials", json::object());
        ASSERT_TRUE(loaded->ok());
        EXPECT_EQ(loaded->value(), (json{{"email", c.stored_email}, {"password", "pw"}}));
    }
    EXPECT_EQ(call("forget_login_credentials", {{"anything", 1}})->value(), json(nullptr));
    EXPECT_EQ(call("load_login_credentials", json::array())->value(), json(nullptr));
}

TEST_F(dispatcher_test, stop_network_monitor_advances_the_generation_each_time) {
    const auto start = network::monitor_generation.load();
    EXPECT_EQ(call("stop_network_monitor", {{"targetIps", "x"}})->value(), json(nullptr));
    EXPECT_EQ(call("stop_network_monitor", nullptr)->value(), json(nullptr));
    EXPECT_EQ(network::monitor_generation.load(), start + 2);
}

TEST_F(dispatcher_test, quick_commands_run_on_the_calling_thread_and_async_ones_on_the_runtime) {
    ASSERT_TRUE(call("close_vnc_bridge", {{"id", "a"}})->ok());
    ASSERT_TRUE(call("check_network_port", {{"ip", "10.0.0.1"}, {"port", 0}})->ok());
    auto seen = recorded();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].thread, std::this_thread::get_id());
    EXPECT_NE(seen[1].thread, std::this_thread::get_id());
}

TEST_F(dispatcher_test, async_replies_come_in_the_order_the_calls_finish) {
    std::mutex order_mutex;
    std::vector<int> order;
    std::promise<void> both;
    int answered = 0;
    auto reply_for = [&](int which) {
        return [&, which](result<json> r) {
            EXPECT_TRUE(r.ok());
            std::lock_guard lock(order_mutex);
            order.push_back(which);
            if (++answered == 2) both.set_value();
        };
    };
    // The body waits `port` ms: the first call is slow, the second answers at once.
    shell::invoke_request slow{"check_network_port", {{"ip", "10.0.0.1"}, {"port", 300}}, "main", "", reply_for(1)};
    shell::invoke_request fast{"check_network_port", {{"ip", "10.0.0.1"}, {"port", 0}}, "main", "", reply_for(2)};
    ASSERT_TRUE(commands.dispatch(slow));
    ASSERT_TRUE(commands.dispatch(fast));
    ASSERT_EQ(both.get_future().wait_for(test::scaled(10s)), std::future_status::ready);
    EXPECT_EQ(order, (std::vector<int>{2, 1}));
}

TEST_F(dispatcher_test, a_body_that_throws_still_answers_its_call) {
    command_bodies b = recording_bodies();
    b.check_network_port = [](const command_context&, std::string, std::uint16_t) -> asio::awaitable<result<json>> {
        throw std::runtime_error("boom");
        co_return json(nullptr);
    };
    b.close_vnc_bridge = [](const command_context&, vnc::vnc_bridges&, std::string) -> result<json> {
        throw std::runtime_error("bang");
    };
    dispatcher throwing(rt, events, bridges, store, b);
    std::promise<result<json>> a, q;
    shell::invoke_request async_call{"check_network_port", {{"ip", "x"}, {"port", 1}}, "main", "", [&](result<json> r) {
                                         a.set_value(std::move(r));
                                     }};
    shell::invoke_request quick_call{
        "close_vnc_bridge", {{"id", "x"}}, "main", "", [&](result<json> r) { q.set_value(std::move(r)); }};
    ASSERT_TRUE(throwing.dispatch(async_call));
    ASSERT_TRUE(throwing.dispatch(quick_call));
    EXPECT_EQ(a.get_future().get().error_message(), "Kommandoen check_network_port mislyktes: boom");
    EXPECT_EQ(q.get_future().get().error_message(), "Kommandoen close_vnc_bridge mislyktes: bang");
}

}  // namespace
}  // namespace zelmo

namespace zelmo {
namespace {

TEST(dispatcher_events, a_body_emits_through_the_relay_in_order_from_a_runtime_thread) {
    runtime rt{2, 1};
    event_relay relay;
    test::recording_sink page;
    vnc::vnc_bridges bridges;
    testing::memory_credential_store store;
    command_bodies bodies = command_bodies::real();
    bodies.open_vnc_bridge = [](const command_context& ctx, vnc::vnc_bridges&, std::string,
                                std::uint16_t) -> asio::awaitable<result<json>> {
        for (int i = 0; i < 200; ++i)
            ctx.events.emit("vnc-bridge-error", {{"id", std::to_string(i)}, {"message", "x"}});
        co_return json{{"id", "b"}, {"url", "ws://127.0.0.1:1/"}};
    };
    dispatcher commands(rt, relay, bridges, store, bodies);

    auto emit_once = [&] {
        std::promise<void> done;
        shell::invoke_request r{"open_vnc_bridge", {{"ip", "10.0.0.1"}, {"port", 5900}}, "main", "", [&](result<json>) {
                                    done.set_value();
                                }};
        ASSERT_TRUE(commands.dispatch(r));
        ASSERT_EQ(done.get_future().wait_for(test::scaled(10s)), std::future_status::ready);
    };
    emit_once();  // nothing connected yet: dropped
    relay.connect(page);
    emit_once();
    relay.disconnect();
    emit_once();
    rt.stop();

    auto seen = page.events();
    ASSERT_EQ(seen.size(), 200u);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(seen[i].payload["id"], std::to_string(i));
}

}  // namespace
}  // namespace zelmo
